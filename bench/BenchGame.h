// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// A main window built in this process, headless, with the generated art, and scenes of
// flying objects put straight into its lists.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "app/GameSession.h"
#include "game/uMainform.h"

// Runs the game from a fresh scratch folder that links to the build's art/.
class HeadlessGame {
public:
    explicit HeadlessGame(uint32_t seed = 1234);
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // False when start-up failed (art missing, say); Error() says why.
    bool Ready() const { return ready_; }
    const char* Error() const { return error_; }

    TForm1& Form() { return session_->Form(); }
    CDXSurface& Back() { return *Form().Display->BackBuffer(); }

    // One turn of the frame loop's work, without its timer: state routine, panel, HUD,
    // flip and the score roll-up.
    void Frame();

private:
    std::filesystem::path previousDir_;
    std::filesystem::path dir_;
    std::unique_ptr<GameSession> session_;
    bool ready_ = false;
    const char* error_ = "";
};

// How busy a play frame is.
struct SceneSize {
    int enemies = 0;
    int shots = 0;
    int puffsPerShot = 0;
    int explosions = 0;
    bool banner = false;
};

inline constexpr SceneSize kTypicalScene{3, 3, 24, 2, false};
inline constexpr SceneSize kHeavyScene{40, 30, 24, 40, true};

// Puts the game in play with this many objects, placed so that no shot hits an enemy
// and no enemy reaches the satellite in the next frame. The heat gauge stands in its
// yellow range.
void SetUpPlayScene(TForm1& form, const SceneSize& size);

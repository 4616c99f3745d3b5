// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The high score in ./Korvald.ini: read once before the banner; saved once a new best
// has settled after a game, and at every close.
#include <cstdio>

#include "uMainform.h"
#include "vcl/IniFile.h"

void TForm1::ReadHighScore()
{
    const TIniFile settings(kSettingsFile);
    settings.RemoveStaleTemporaries();
    Play.HighScore = settings.ReadInteger("Settings", "Hi", 0);
    savedHighScore_ = Play.HighScore;
}

void TForm1::SaveHighScore()
{
    // The file keeps the larger of its own value and ours: another game may have saved
    // a better score meanwhile.
    const std::string error =
        TIniFile(kSettingsFile).WriteLargerInteger("Settings", "Hi", Play.HighScore);
    savedHighScore_ = Play.HighScore;
    // A failure is said once, not at every save that meets it again.
    if (!error.empty() && error != lastSaveError_)
        std::fprintf(stderr, "korvald: %s\n", error.c_str());
    lastSaveError_ = error;
}

void TForm1::SaveSettledHighScore()
{
    // A new best is settled once the shown score has rolled up to the score of a game
    // that is over (or left with ESCAPE): saved then, once.
    const bool inGame = Play.GameState == gsPlaying || Play.GameState == gsNewGame;
    if (Play.HighScore > savedHighScore_ && !inGame && Play.DisplayedScore >= Play.Score)
        SaveHighScore();
}

void TForm1::FormCloseQuery(bool& canClose)
{
    (void)canClose;  // the window always closes
    SaveHighScore();
    closeQueried_ = true;
}

void TForm1::SaveAfterClose()
{
    // The loop runs one more frame after the close query, and its roll-up may still
    // raise the high score: that rise is kept too.
    if (closeQueried_ && Play.HighScore > savedHighScore_) SaveHighScore();
}

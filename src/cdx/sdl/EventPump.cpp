// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/sdl/EventPump.h"

#include <SDL.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>

#include "cdx/CDXInput.h"
#include "cdx/LiveKeyTable.h"
#include "cdx/OnScreenNote.h"
#include "cdx/Platform.h"
#include "cdx/PlatformBackend.h"
#include "cdx/Screenshot.h"
#include "cdx/sdl/SdlWindow.h"

namespace cdx {

namespace {

// Marks input that maps to no key code; SetKey drops it before it reaches the table.
constexpr int kNoKey = -1;

// Open controllers by instance id, the same id that button and removal events carry. Each entry
// owns one SDL reference, given back in CloseController or CloseControllers.
std::map<SDL_JoystickID, SDL_GameController*>& Controllers()
{
    static std::map<SDL_JoystickID, SDL_GameController*> controllers;
    return controllers;
}

int KeyCodeFor(SDL_Keycode sym)
{
    switch (sym) {
        case SDLK_SPACE:
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return kKeySpace;
        case SDLK_ESCAPE:
            return kKeyEscape;
        default:
            return kNoKey;
    }
}

int MouseCodeFor(Uint8 button)
{
    switch (button) {
        case SDL_BUTTON_LEFT:
            return kKeySpace;
        case SDL_BUTTON_RIGHT:
            return kKeyEscape;
        default:
            return kNoKey;
    }
}

int ControllerCodeFor(Uint8 button)
{
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_X:
        case SDL_CONTROLLER_BUTTON_Y:
            return kKeySpace;
        case SDL_CONTROLLER_BUTTON_BACK:
        case SDL_CONTROLLER_BUTTON_START:
            return kKeyEscape;
        default:
            return kNoKey;
    }
}

// Single way from keyboard, mouse and controller events into a press or release in the live key
// table. The source must be built alike for both, because Release finds only an entry equal to the
// one Press stored.
void SetKey(int code, bool down, KeySourceId source)
{
    if (code == kNoKey) return;
    if (down) {
        LiveKeyTableInstance().Press(code, source);
    } else {
        LiveKeyTableInstance().Release(code, source);
    }
}

void TakeScreenshot()
{
    const CDXSurface* picture = ShownPicture();
    if (picture == nullptr) {
        std::fprintf(stderr, "korvald: screenshot failed: nothing has been shown yet\n");
        return;
    }
    std::string savedTo;
    const std::string error =
        SaveScreenshot(*picture, Config().screenshotDir, std::time(nullptr), &savedTo);
    if (!error.empty()) {
        std::fprintf(stderr, "korvald: screenshot failed: %s\n", error.c_str());
        ShowNote("Screenshot failed: " + error);
    } else {
        // The whole path: the launcher runs the game from a data folder the player may
        // not know.
        std::error_code ignored;
        // With an error_code, absolute reports failure by an empty path instead of throwing; the
        // next line then falls back to the path as saved.
        const std::filesystem::path where = std::filesystem::absolute(savedTo, ignored);
        const std::string shown = where.empty() ? savedTo : where.lexically_normal().string();
        std::fprintf(stderr, "korvald: screenshot saved to %s\n", shown.c_str());
        ShowNote("Screenshot saved to " + shown);
    }
}

// The player's settings keys; true when `sym` is one of them.
bool HandleSettingsKey(SDL_Keycode sym)
{
    switch (sym) {
        case SDLK_F9:
            ShowNote(CycleScaling());
            return true;
        case SDLK_m:
        case SDLK_n:
            // The key counts as handled even with no command set, so the caller stops there either
            // way.
            if (Config().onPlayerCommand) {
                ShowNote(Config().onPlayerCommand(sym == SDLK_m ? PlayerCommand::ToggleMusic
                                                                : PlayerCommand::ToggleEffects));
            }
            return true;
        default:
            return false;
    }
}

bool IsEnter(SDL_Keycode sym) { return sym == SDLK_RETURN || sym == SDLK_KP_ENTER; }

// Sorts one key event in order: full screen, screenshot, settings, then game keys. What an earlier
// step takes returns before SetKey, so it cannot also press a game key.
void HandleKey(const SDL_KeyboardEvent& key)
{
    const SDL_Keycode sym = key.keysym.sym;
    const bool down = key.type == SDL_KEYDOWN;
    // Window commands, which the game never sees.
    if (down && (sym == SDLK_F11 || (IsEnter(sym) && (key.keysym.mod & KMOD_ALT) != 0))) {
        // Auto-repeat is swallowed, not passed on: a held Alt+Enter would otherwise flip the
        // window repeatedly or reach SetKey as SPACE.
        if (key.repeat == 0) ToggleFullscreen();
        return;
    }
    if (sym == SDLK_F12) {
        if (down && key.repeat == 0) TakeScreenshot();
        return;
    }
    // Only a fresh press without Ctrl, Alt or GUI is a settings key. Repeats and releases of these
    // keys fall through to SetKey, which drops them because KeyCodeFor gives kNoKey.
    if (down && key.repeat == 0 && (key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0 &&
        HandleSettingsKey(sym)) {
        return;
    }
    // The keycode serves as the button, so Space and Enter are two sources of kKeySpace: with both
    // held, letting go of Enter leaves the count at 1 and the key down. Repeats are harmless, as
    // Press ignores a source it already holds.
    SetKey(KeyCodeFor(sym), down, {SourceKind::Keyboard, 0, sym});
}

void OpenController(int deviceIndex)
{
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // emplace leaves an existing entry alone, so a controller announced twice keeps one reference
    // in the map.
    auto [it, added] = Controllers().emplace(id, controller);
    if (!added) SDL_GameControllerClose(controller);  // already open: drop the extra reference
}

void CloseController(SDL_JoystickID id)
{
    // An id that was never opened is fine here; its buttons are released below all the same.
    auto it = Controllers().find(id);
    if (it != Controllers().end()) {
        SDL_GameControllerClose(it->second);
        Controllers().erase(it);
    }
    // Its buttons will send no release any more.
    LiveKeyTableInstance().ReleaseDevice(SourceKind::Controller, id);
}

// Returns true when the event asks the window to close.
bool HandleEvent(const SDL_Event& event)
{
    switch (event.type) {
        case SDL_QUIT:
            return true;
        case SDL_WINDOWEVENT:
            // SDL makes the window's pixels anew at the next draw after a change of size.
            KeepShownPicture();
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    WindowResized();
                    break;
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:  // another screen, maybe another density
                    UpdateScaling();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Releases that happen elsewhere never reach us.
                    LiveKeyTableInstance().ReleaseAll();
                    break;
                default:
                    break;
            }
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            HandleKey(event.key);
            return false;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            SetKey(MouseCodeFor(event.button.button), event.type == SDL_MOUSEBUTTONDOWN,
                   {SourceKind::Mouse, event.button.which, event.button.button});
            return false;
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device `which` is an index into the current device list; for a removed
            // one it is the instance id, the key of Controllers().
            OpenController(event.cdevice.which);
            return false;
        case SDL_CONTROLLERDEVICEREMOVED:
            CloseController(event.cdevice.which);
            return false;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            SetKey(ControllerCodeFor(event.cbutton.button), event.type == SDL_CONTROLLERBUTTONDOWN,
                   {SourceKind::Controller, event.cbutton.which, event.cbutton.button});
            return false;
        case SDL_RENDER_DEVICE_RESET:
            RecreateTexture();
            return false;
        default:
            return false;
    }
}

}  // namespace

bool backend::LiveStep()
{
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return false;
    // A click on the close box sends both a window close and a quit: one request.
    bool closeRequested = false;
    // The queue is drained even after a close request, and |= still calls HandleEvent for each
    // event, so key releases queued behind it are not lost.
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) closeRequested |= HandleEvent(event);
    return closeRequested;
}

void CloseControllers()
{
    // Cleared right after closing, so no entry points to a closed controller and a later call
    // finds nothing to close twice.
    for (auto& [id, controller] : Controllers()) SDL_GameControllerClose(controller);
    Controllers().clear();
}

}  // namespace cdx

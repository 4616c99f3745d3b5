#pragma once
// What the command line chose for the kit: where pictures go, where keys come from,
// which clock paces frames. Set once by the program entry before the main form exists.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDXSurface;

namespace cdx {

enum class DisplayMode { Fullscreen, Window, Headless };

// Physical key state, asked once per key per poll.
class KeySource {
public:
    virtual ~KeySource() = default;
    virtual bool IsDown(int code) = 0;
};

// Window events the message step hands on.
enum class PlatformEvent { CloseRequested };

struct PlatformConfig {
    DisplayMode mode = DisplayMode::Fullscreen;
    // Keys for CDXInput. When null, the live keyboard (and mapped devices) of the window.
    std::shared_ptr<KeySource> keys;
    // Events from a script (the system's close command at a given frame), asked once
    // per message step in every mode.
    std::function<std::vector<PlatformEvent>()> scriptedEvents;
    // Where F12 screenshots go (a folder); the working directory when empty.
    std::string screenshotDir;
};

PlatformConfig& Config();
bool Headless();

// Microseconds on the platform clock: SDL's performance counter, or virtual time.
int64_t NowMicros();
// Headless only: moves virtual time on.
void AdvanceVirtualTime(int64_t micros);
// Waits on the real clock without spinning a core. Headless runs on virtual time, which
// only the message step moves on, so there the waits return at once.
void WaitMicros(int64_t micros);
void SleepMs(int ms);

// Message step: handles pending window events (keys, mouse, gamepad, resize, the
// full-screen toggle, F12 screenshots) and returns the ones the application acts on,
// followed by the scripted ones. When headless, moves virtual time on by one frame
// (20 ms) and returns only the scripted events.
std::vector<PlatformEvent> PumpEvents();

// The live key table the window's events keep up to date (SPACE and ESCAPE, plus the
// devices mapped onto them).
KeySource& LiveKeys();

// Saves a surface as PNG. Empty string on success, else a one-line reason.
std::string SavePng(const CDXSurface& surface, const std::string& path);

// Closes the window and SDL, if open.
void ShutdownDisplay();

}  // namespace cdx

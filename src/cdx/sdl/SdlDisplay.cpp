// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The one SDL window with its renderer and streaming texture (or, where pictures are
// drawn on the CPU anyway, its own pixels), and the picture it shows last (for
// screenshots and the fade).
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "cdx/CDXSurface.h"
#include "cdx/DrawnBands.h"
#include "cdx/OnScreenNote.h"
#include "cdx/sdl/BoxProcess.h"
#include "cdx/sdl/LibraryMessages.h"
#include "cdx/sdl/LostDisplay.h"
#include "cdx/sdl/PictureScaler.h"
#include "cdx/sdl/PngReader.h"
#include "cdx/sdl/SdlWindow.h"

namespace cdx {

namespace {

struct WindowState {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    // No renderer: the picture is scaled into the window's own pixels by us.
    bool ownPixels = false;
    PictureScaler scaler;
    int width = 0;
    int height = 0;
    std::unique_ptr<CDXSurface> shown;
    // Where the window's own pixels hold the shown picture as it is (1:1, no note over
    // it), `shown` is copied out of them only when it is asked for or before they can
    // change: a copy a frame less. Null when `shown` itself is up to date.
    SDL_Surface* shownInWindow = nullptr;
    ScreenRect shownAt;
    // The picture the window's pixels hold as it was last presented (unscaled, no note
    // over it, the pixels not made anew since): its next present copies only what changed.
    const CDXSurface* holdsLast = nullptr;
    // The picture `shown` was last copied from, as it was then: its next copy takes only
    // what changed.
    const CDXSurface* shownHolds = nullptr;
    DrawnBands differs;  // where the picture differed from the kept copy, this present
    std::vector<SDL_Rect> changedRects;
    // The shown picture with a note over it, made only while a note shows.
    std::unique_ptr<CDXSurface> composed;
    bool presented = false;
    DisplayChoices choices;  // outlives the window
    bool choicesMade = false;
    bool modeSwitched = false;  // by the player's keys
};

constexpr const char* kWindowIconFile = "art/korvald_icon_64.png";

WindowState& State()
{
    static WindowState state;
    return state;
}

std::string SdlFailure(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// The window's size in Window mode: the largest whole multiple of the picture that fits
// the usable part of the desktop, at least 1. Sizes are in the desktop's points, so on a
// screen of high pixel density the renderer's output holds more pixels than this.
void WindowedSize(int display, int width, int height, int& outWidth, int& outHeight)
{
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0) {
        scale = std::max(1, std::min(usable.w / width, usable.h / height));
    }
    outWidth = width * scale;
    outHeight = height * scale;
}

// The player's own size when it fits the usable desktop and is not below the minimum.
bool RememberedSizeFits(int display, const DisplayChoices& choices, int width, int height)
{
    int minWidth = 0;
    int minHeight = 0;
    MinimumWindowSize(width, height, minWidth, minHeight);
    if (choices.windowWidth < minWidth || choices.windowHeight < minHeight) return false;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return true;
    return choices.windowWidth <= usable.w && choices.windowHeight <= usable.h;
}

void ChooseWindowSize(int display, const DisplayChoices& choices, int width, int height,
                      int& outWidth, int& outHeight)
{
    if (RememberedSizeFits(display, choices, width, height)) {
        outWidth = choices.windowWidth;
        outHeight = choices.windowHeight;
    } else {
        WindowedSize(display, width, height, outWidth, outHeight);
    }
}

// The game's icon on the window; a window without one works as well.
void SetWindowIcon(SDL_Window* window)
{
    std::string error;
    const auto icon = ReadPngRgba(kWindowIconFile, error);
    if (!icon) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(icon->rgba.data()), icon->width, icon->height, 32, icon->width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

const char* ScalingName(Scaling scaling)
{
    switch (scaling) {
        case Scaling::Sharp:
            return "sharp";
        case Scaling::Smooth:
            return "smooth";
        case Scaling::Auto:
            break;
    }
    return "automatic";
}

// SDL falls back on drivers that show nothing when no display can be reached; a game
// running there would play unseen. They count only when asked for by name.
bool RealDisplay()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    const std::string name = driver;
    if (name != "offscreen" && name != "dummy") return true;
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    return requested != nullptr && name == requested;
}

// How the picture fills an output of outWidth x outHeight pixels.
struct ScalingChoice {
    bool whole = false;   // whole-number steps
    bool smooth = false;  // filtered, not nearest
};

ScalingChoice ChooseScaling(Scaling scaling, int outWidth, int outHeight, int width, int height)
{
    const int steps = std::min(outWidth / width, outHeight / height);
    ScalingChoice choice;
    switch (scaling) {
        case Scaling::Auto:
            // Sharp whole-number steps when the picture can at least double, or when a
            // single step leaves only a thin border; otherwise smooth scaling fills the
            // screen (a 1920 x 1080 desktop would show a 1x picture at 42 % of its width).
            choice.whole = steps >= 2 ||
                           (steps == 1 && outWidth * 4 < width * 5 && outHeight * 4 < height * 5);
            choice.smooth = !choice.whole;
            break;
        case Scaling::Sharp:
            // In a window smaller than the picture no whole step fits: it shrinks to fit,
            // still without smoothing.
            choice.whole = steps >= 1;
            break;
        case Scaling::Smooth:
            choice.smooth = true;
            break;
    }
    return choice;
}

// The window's own pixels in the layout of ours (0x00RRGGBB), which the scaler writes.
SDL_Surface* OwnPixels(SDL_Window* window)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->format->format != SDL_PIXELFORMAT_RGB888) return nullptr;
    return surface;
}

// Sends the window system the parts of the window's pixels that changed: all of them, a
// few rectangles, or nothing at all when the picture is the one shown already.
void ShowChangedPixels(WindowState& s, const SDL_Surface& surface,
                       std::span<const ScreenRect> changed)
{
    if (changed.size() == 1 && changed[0] == ScreenRect{0, 0, surface.w, surface.h}) {
        SDL_UpdateWindowSurface(s.window);
        return;
    }
    if (changed.empty()) return;
    s.changedRects.clear();
    for (const ScreenRect& r : changed) s.changedRects.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
    SDL_UpdateWindowSurfaceRects(s.window, s.changedRects.data(),
                                 static_cast<int>(s.changedRects.size()));
}

// Scales the picture into the window's pixels as SDL's software renderer would, in a
// fraction of its time, and shows them; with `changed`, only what changed since the
// picture shown last. Returns the window's pixels, null when it could not draw; `at`
// says where the picture lies in them.
SDL_Surface* PresentOwnPixels(WindowState& s, const CDXSurface& picture, ScreenRect& at,
                              const DrawnBands* changed)
{
    SDL_Surface* surface = OwnPixels(s.window);
    if (surface == nullptr) return nullptr;
    const ScalingChoice choice =
        ChooseScaling(s.choices.scaling, surface->w, surface->h, s.width, s.height);
    ScreenRect rect = PictureRect(surface->w, surface->h, s.width, s.height, choice.whole);
    if (rect.x < 0 || rect.y < 0 || rect.x + rect.w > surface->w || rect.y + rect.h > surface->h) {
        rect = PictureRect(surface->w, surface->h, s.width, s.height, false);
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return nullptr;
    const auto drawn =
        s.scaler.Draw({picture.Pixels().data(), s.width, s.height, s.width},
                      {static_cast<uint32_t*>(surface->pixels), surface->w, surface->h,
                       surface->pitch / static_cast<int>(sizeof(uint32_t))},
                      rect, choice.smooth ? ScaleFilter::Linear : ScaleFilter::Nearest, changed);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    ShowChangedPixels(s, *surface, drawn);
    at = rect;
    return surface;
}

// Copies into `to` the bands of `from` that `changed` marks and that differ between the
// two (of the same size); `differs` is left marking those.
void CopyWhatDiffers(const CDXSurface& from, CDXSurface& to, const DrawnBands& changed,
                     DrawnBands& differs)
{
    if (differs.Width() != from.Width() || differs.Height() != from.Height()) {
        differs = DrawnBands(from.Width(), from.Height());
    }
    differs.Clear();
    std::span<uint32_t> pixels = to.Pixels();
    const int band = changed.BandWidth();
    for (int y = 0; y < from.Height(); ++y) {
        const uint32_t* source = from.Row(y);
        uint32_t* target = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(to.Width());
        changed.ForEachSpan(y, [&](int left, int right) {
            // Most spans drawn on are drawn as they were: one compare tells.
            if (std::memcmp(target + left, source + left,
                            static_cast<size_t>(right - left) * sizeof(uint32_t)) == 0) {
                return;
            }
            for (int x = left; x < right; x += band) {
                const size_t bytes =
                    static_cast<size_t>(std::min(band, right - x)) * sizeof(uint32_t);
                if (std::memcmp(target + x, source + x, bytes) == 0) continue;
                std::memcpy(target + x, source + x, bytes);
                differs.Mark(x, y, x + 1, y + 1);
            }
        });
    }
}

// Copies the shown picture out of the window's pixels, when they hold it.
void CopyShownOutOfWindow(WindowState& s)
{
    SDL_Surface* surface = s.shownInWindow;
    s.shownInWindow = nullptr;
    if (surface == nullptr || !s.shown) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
    for (int y = 0; y < s.height; ++y) {
        const uint8_t* row = pixels + static_cast<ptrdiff_t>(s.shownAt.y + y) * surface->pitch;
        std::memcpy(s.shown->Row(y), row + static_cast<ptrdiff_t>(s.shownAt.x) * sizeof(uint32_t),
                    static_cast<size_t>(s.width) * sizeof(uint32_t));
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

// The window's pixels may be made anew (a window event, a change of full screen): the
// shown picture is copied out of them, and the next present shows all of it.
void ExpectNewPixels(WindowState& s)
{
    CopyShownOutOfWindow(s);
    s.holdsLast = nullptr;
}

bool MakeTexture(WindowState& s)
{
    // 0x00RRGGBB is SDL's RGB888 (top byte unused), the layout of most window surfaces,
    // so a software renderer copies rows instead of converting every pixel.
    s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  s.width, s.height);
    if (s.texture == nullptr) return false;
    // Our pixels carry no alpha (the top byte is 0): draw them as they are.
    SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_NONE);
    return true;
}

// Whether a GL renderer draws on the CPU (Mesa's llvmpipe and kin, as under Xvfb or in a
// virtual machine). Showing one picture that way costs a fifth of a core at 50 frames a
// second; scaling it into the window's own pixels costs far less.
bool RastersOnCpu(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;  // opengl, opengles2
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
    if (name == nullptr) return false;
    const std::string text = reinterpret_cast<const char*>(name);
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (text.find(cpu) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

std::string OpenWindow(DisplayMode mode, int width, int height)
{
    WindowState& s = State();
    if (s.window != nullptr) return "";
    const bool startVideo = SDL_WasInit(SDL_INIT_VIDEO) == 0;
    // The desktop matches the window to the game's menu entry and icon by this name.
    // SDL reads it from the environment as the video starts (a value set there wins).
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", KORVALD_APP_ID, 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", KORVALD_APP_ID, 0);
    RouteWindowLibraryMessages(Config().libraryMessages);
    if (startVideo && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return SdlFailure("cannot start SDL video");
    }
    WatchForLostDisplay();
    if (!RealDisplay()) {
        const std::string driver = SDL_GetCurrentVideoDriver();
        if (startVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return "no display found (SDL offers only its '" + driver + "' video driver)";
    }
    // Gamepads are a plus; the game runs without them.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

    s.choices = Config().display;
    s.choices.fullscreen = mode == DisplayMode::Fullscreen;
    // High-density screens get a drawable of their own pixel count; scaling works on the
    // renderer's output size, so the picture stays sharp there. Resizable from the start,
    // so that leaving full screen gives a window that can be resized and maximised.
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
    int windowWidth = width;
    int windowHeight = height;
    if (mode == DisplayMode::Fullscreen) {
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
            windowWidth = desktop.w;
            windowHeight = desktop.h;
        }
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    } else {
        ChooseWindowSize(0, s.choices, width, height, windowWidth, windowHeight);
    }
    s.window = SDL_CreateWindow("Korvald", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                windowWidth, windowHeight, flags);
    if (s.window == nullptr) return SdlFailure("cannot open a window");
    int minWidth = 0;
    int minHeight = 0;
    MinimumWindowSize(width, height, minWidth, minHeight);
    SDL_SetWindowMinimumSize(s.window, minWidth, minHeight);
    s.choicesMade = true;
    s.modeSwitched = false;

    s.renderer =
        SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (s.renderer != nullptr && RastersOnCpu(s.renderer)) {
        SDL_DestroyRenderer(s.renderer);
        s.renderer = nullptr;
        // The window's own framebuffer, not a GL texture behind it (the environment's
        // SDL_FRAMEBUFFER_ACCELERATION still wins).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // Drawing on the CPU: into the window's own pixels where they have our layout (SDL's
    // software renderer scales a full-screen picture at several times our cost).
    s.ownPixels = s.renderer == nullptr && OwnPixels(s.window) != nullptr;
    if (s.renderer == nullptr && !s.ownPixels) {
        s.renderer =
            SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
    }
    if (s.renderer == nullptr && !s.ownPixels) {
        s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (s.renderer == nullptr && !s.ownPixels) {
        const std::string reason = SdlFailure("cannot create a renderer");
        CloseWindow();
        return reason;
    }
    // After the renderer, which may have made the window anew for itself.
    SetWindowIcon(s.window);
    s.width = width;
    s.height = height;
    if (s.renderer != nullptr) SDL_RenderSetLogicalSize(s.renderer, width, height);
    if (s.renderer != nullptr && !MakeTexture(s)) {
        const std::string reason = SdlFailure("cannot create the screen texture");
        CloseWindow();
        return reason;
    }
    UpdateScaling();
    s.shown = std::make_unique<CDXSurface>(width, height);
    s.shownHolds = nullptr;
    s.presented = false;
    if (mode == DisplayMode::Fullscreen) SDL_ShowCursor(SDL_DISABLE);
    // Again: the window and the renderer may have put handlers of their own in.
    WatchForLostDisplay();
    return "";
}

bool WindowOpen() { return State().window != nullptr; }

void CloseWindow()
{
    WindowState& s = State();
    if (s.texture != nullptr) SDL_DestroyTexture(s.texture);
    if (s.renderer != nullptr) SDL_DestroyRenderer(s.renderer);
    if (s.window != nullptr) SDL_DestroyWindow(s.window);
    s.texture = nullptr;
    s.renderer = nullptr;
    s.window = nullptr;
    s.ownPixels = false;
    s.scaler.ForgetOutput();
    s.shownInWindow = nullptr;
    s.holdsLast = nullptr;
    s.shownHolds = nullptr;
    s.shown.reset();
    s.composed.reset();
    s.presented = false;
}

// Shows the picture (with the note over it while one shows) in the window's own pixels
// or through the texture; marks the window's pixels as holding it when they do.
void ShowOnWindow(WindowState& s, const CDXSurface& picture, const DrawnBands* changed)
{
    const CDXSurface* upload = &picture;
    if (const std::string note = CurrentNote(); !note.empty() && Config().drawNote) {
        if (!s.composed) s.composed = std::make_unique<CDXSurface>(s.width, s.height);
        std::memcpy(s.composed->Pixels().data(), picture.Pixels().data(),
                    picture.Pixels().size_bytes());
        Config().drawNote(*s.composed, note);
        upload = s.composed.get();
    }
    if (s.ownPixels) {
        const bool plain = upload == &picture;
        ScreenRect at;
        SDL_Surface* holds =
            PresentOwnPixels(s, *upload, at, plain && s.holdsLast == &picture ? changed : nullptr);
        s.holdsLast = holds != nullptr && plain ? &picture : nullptr;
        if (s.holdsLast != nullptr && at.w == s.width && at.h == s.height) {
            s.shownInWindow = holds;
            s.shownAt = at;
        }
        return;
    }
    SDL_UpdateTexture(s.texture, nullptr, upload->Pixels().data(),
                      s.width * static_cast<int>(sizeof(uint32_t)));
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
    SDL_RenderPresent(s.renderer);
}

void PresentPicture(const CDXSurface& picture, const DrawnBands* changed)
{
    WindowState& s = State();
    if ((s.renderer == nullptr && !s.ownPixels) || !s.shown || picture.Width() != s.width ||
        picture.Height() != s.height) {
        // Nothing shown: what changed since is not known.
        s.holdsLast = nullptr;
        s.shownHolds = nullptr;
        return;
    }
    s.presented = true;
    s.shownInWindow = nullptr;
    // Where the picture is kept for screenshots and the fade, the copy is brought up to
    // date first, and what really changed tells the window what to draw again: a frame
    // draws its text and panel again as they were.
    const bool keptBefore = changed != nullptr && s.shownHolds == &picture;
    if (keptBefore) {
        CopyWhatDiffers(picture, *s.shown, *changed, s.differs);
        changed = &s.differs;
    }
    if (s.renderer == nullptr || s.texture != nullptr || MakeTexture(s)) {
        ShowOnWindow(s, picture, changed);
    } else {
        s.holdsLast = nullptr;
    }
    // Kept for screenshots and the fade, unless the window's pixels hold it as it is.
    if (s.shownInWindow != nullptr) {
        s.shownHolds = nullptr;
        return;
    }
    if (!keptBefore) {
        std::memcpy(s.shown->Pixels().data(), picture.Pixels().data(),
                    picture.Pixels().size_bytes());
    }
    s.shownHolds = &picture;
}

bool PresentsOnlyWhatChanged() { return State().ownPixels; }

const CDXSurface* ShownPicture()
{
    WindowState& s = State();
    if (!s.presented) return nullptr;
    CopyShownOutOfWindow(s);
    return s.shown.get();
}

void KeepShownPicture() { ExpectNewPixels(State()); }

void ToggleFullscreen()
{
    WindowState& s = State();
    if (s.window == nullptr) return;
    ExpectNewPixels(s);
    s.modeSwitched = true;
    if ((SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN) != 0) {
        LeaveFullscreen();
    } else {
        // Where no window manager runs (a bare X server), nobody gives the window the
        // screen's size on the way to full screen, while SDL draws as if it had it: the
        // picture would land off centre. Cover the screen first; a window manager then
        // does the rest as usual.
        SDL_Rect screen;
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(s.window)), &screen) == 0) {
            SDL_SetWindowSize(s.window, screen.w, screen.h);
            SDL_SetWindowPosition(s.window, screen.x, screen.y);
        }
        SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_ShowCursor(SDL_DISABLE);
        s.choices.fullscreen = true;
    }
    UpdateScaling();
}

void LeaveFullscreen()
{
    WindowState& s = State();
    if (s.window == nullptr) return;
    ExpectNewPixels(s);
    if ((SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(s.window, 0);
        // Back to the player's window size, or else the one that suits the screen the
        // window is on now.
        const int display = std::max(0, SDL_GetWindowDisplayIndex(s.window));
        int w = 0;
        int h = 0;
        ChooseWindowSize(display, s.choices, s.width, s.height, w, h);
        // A window made full screen never passed its minimum size on to the window
        // system; it does now, so the window manager keeps the picture legible.
        int minWidth = 0;
        int minHeight = 0;
        MinimumWindowSize(s.width, s.height, minWidth, minHeight);
        SDL_SetWindowMinimumSize(s.window, minWidth, minHeight);
        SDL_SetWindowSize(s.window, w, h);
        s.choices.fullscreen = false;
        SDL_SetWindowPosition(s.window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                              SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    }
    SDL_ShowCursor(SDL_ENABLE);
}

void UpdateScaling()
{
    WindowState& s = State();
    s.scaler.ForgetOutput();
    if (s.renderer == nullptr) return;
    int outWidth = 0;
    int outHeight = 0;
    SDL_GetRendererOutputSize(s.renderer, &outWidth, &outHeight);
    const ScalingChoice choice =
        ChooseScaling(s.choices.scaling, outWidth, outHeight, s.width, s.height);
    SDL_RenderSetIntegerScale(s.renderer, choice.whole ? SDL_TRUE : SDL_FALSE);
    if (s.texture != nullptr) {
        SDL_SetTextureScaleMode(s.texture,
                                choice.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
}

std::string CycleScaling()
{
    WindowState& s = State();
    s.choices.scaling = s.choices.scaling == Scaling::Auto    ? Scaling::Sharp
                        : s.choices.scaling == Scaling::Sharp ? Scaling::Smooth
                                                              : Scaling::Auto;
    UpdateScaling();
    return std::string("Scaling: ") + ScalingName(s.choices.scaling);
}

void WindowResized()
{
    WindowState& s = State();
    // The window's pixels are made anew at the new size (the shown picture is already
    // out of them: the message step keeps it at every window event).
    s.scaler.ForgetOutput();
    if (s.window != nullptr) {
        // Only a window the player sized: not full screen, not maximised.
        const Uint32 flags = SDL_GetWindowFlags(s.window);
        if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) == 0) {
            SDL_GetWindowSize(s.window, &s.choices.windowWidth, &s.choices.windowHeight);
        }
    }
    UpdateScaling();
}

std::optional<DisplayChoices> CurrentDisplayChoices()
{
    const WindowState& s = State();
    if (!s.choicesMade) return std::nullopt;
    return s.choices;
}

bool PlayerSwitchedMode() { return State().modeSwitched; }

void MinimumWindowSize(int width, int height, int& outWidth, int& outHeight)
{
    outWidth = width * 3 / 4;
    outHeight = height * 3 / 4;
}

void RecreateTexture()
{
    WindowState& s = State();
    if (s.renderer == nullptr) return;
    if (s.texture != nullptr) SDL_DestroyTexture(s.texture);
    s.texture = nullptr;
    if (MakeTexture(s)) UpdateScaling();
}

SDL_Window* ActiveWindow() { return State().window; }

void ShowErrorBox(const char* text, bool overWindow)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    const BoxProcessGuard endsWithUs;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Korvald cannot start", text,
                             overWindow ? State().window : nullptr);
}

}  // namespace cdx

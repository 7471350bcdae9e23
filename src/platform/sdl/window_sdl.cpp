// The console's window over SDL2.
#include "platform/sdl/window_local.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/quiet_stderr_local.h"
#if defined(_WIN32)
#include "platform/windows/console_windows.h"
#endif

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(_WIN32) && !defined(__APPLE__) && __has_include(<X11/Xlib.h>)
#include <SDL_syswm.h>
#include <dlfcn.h>
#define TARVINOX_X11_WATCH 1
#endif

namespace ptc {

Placement placeFrame(int width, int height, int outW, int outH)
{
    Placement p{};
    if (outW >= width && outH >= height) {
        const int k = std::min(outW / width, outH / height);
        p.width = k * width;
        p.height = k * height;
    } else if (std::int64_t(outW) * height <= std::int64_t(outH) * width) {
        p.width = outW;
        p.height = int(std::int64_t(outW) * height / width);
    } else {
        p.height = outH;
        p.width = int(std::int64_t(outH) * width / height);
    }
    p.x = (outW - p.width) / 2;
    p.y = (outH - p.height) / 2;
    return p;
}

int windowScale(int width, int height, int desktopW, int desktopH)
{
    return std::max(std::min(desktopW / width, desktopH / height), 1);
}

int openingScale(int asked, int width, int height, int desktopW, int desktopH)
{
    const int fits = windowScale(width, height, desktopW, desktopH);
    return asked > 0 ? std::min(asked, fits) : fits;
}

namespace {

using platform::detail::QuietStderr;

// Starts SDL's video with the driver of this name alone; false when it does not start.
bool initVideoDriver(const char *name)
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, name);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return started;
}

// Set by SIGINT or SIGTERM while the window is open.
volatile std::sig_atomic_t interruptedBySignal = 0;

extern "C" void noteInterrupt(int) { interruptedBySignal = 1; }

// Catches one signal while the window lives; a signal that was ignored stays ignored (a
// background job's SIGINT).
class SignalCatch {
public:
    explicit SignalCatch(int signal) : signal_(signal), previous_(std::signal(signal, noteInterrupt))
    {
        if (previous_ == SIG_IGN)
            std::signal(signal_, SIG_IGN);
    }
    ~SignalCatch()
    {
        if (previous_ != SIG_ERR)
            std::signal(signal_, previous_);
    }
    SignalCatch(const SignalCatch &) = delete;
    SignalCatch &operator=(const SignalCatch &) = delete;

private:
    int signal_;
    void (*previous_)(int);
};

// The message when no desktop answers; where no display is named at all, it says what to set.
std::string noDisplayMessage()
{
#if !defined(_WIN32) && !defined(__APPLE__)
    const char *x11 = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0'))
        return "could not open display: neither DISPLAY nor WAYLAND_DISPLAY is set (run it on a desktop, "
               "or set DISPLAY to an X server or WAYLAND_DISPLAY to a Wayland compositor)";
#endif
    return "could not open display";
}

#if defined(TARVINOX_X11_WATCH)
// Under X11, another program can destroy the window (xdotool windowclose, a task manager's
// kill). Xlib then reports every later call on it as an error, and its default handler prints
// the error and exits. While the window lives, errors about it are noted here instead: the
// window is gone, and the demo ends as if it had been closed. Other errors go on to the
// handler that was there before. Xlib is the one SDL already loaded; it is not linked here.
class WindowGoneWatch {
public:
    explicit WindowGoneWatch(SDL_Window *window)
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
            return;
        xlib_ = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (!xlib_)
            return;
        setHandler_ = reinterpret_cast<SetHandler>(dlsym(xlib_, "XSetErrorHandler"));
        sync_ = reinterpret_cast<Sync>(dlsym(xlib_, "XSync"));
        if (!setHandler_ || !sync_)
            return;
        display_ = info.info.x11.display;
        window_ = info.info.x11.window;
        gone_ = 0;
        previous_ = setHandler_(onError);
        installed_ = true;
    }
    // Call after the window is destroyed and before the video quits: the errors its
    // destruction still brings are collected first.
    void end()
    {
        if (installed_) {
            sync_(display_, False);
            setHandler_(previous_);
            installed_ = false;
        }
    }
    ~WindowGoneWatch()
    {
        end();
        if (xlib_)
            dlclose(xlib_);
    }
    WindowGoneWatch(const WindowGoneWatch &) = delete;
    WindowGoneWatch &operator=(const WindowGoneWatch &) = delete;

    static bool gone() { return gone_ != 0; }

private:
    using Handler = int (*)(Display *, XErrorEvent *);
    using SetHandler = Handler (*)(Handler);
    using Sync = int (*)(Display *, Bool);

    static int onError(Display *display, XErrorEvent *error)
    {
        // BadWindow or BadDrawable about the window, or an extension's (GLX) error about it.
        const bool aboutWindow =
            error->resourceid == window_ &&
            (error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code >= 128);
        if (gone_ || aboutWindow) {
            gone_ = 1;
            return 0;
        }
        return previous_ ? previous_(display, error) : 0;
    }

    void *xlib_ = nullptr;
    SetHandler setHandler_ = nullptr;
    Sync sync_ = nullptr;
    Display *display_ = nullptr;
    bool installed_ = false;
    static inline Handler previous_ = nullptr;
    static inline ::Window window_ = 0;
    static inline volatile std::sig_atomic_t gone_ = 0;
};
#else
// Elsewhere no other program takes the window away without the close that SDL reports.
class WindowGoneWatch {
public:
    explicit WindowGoneWatch(SDL_Window *) {}
    void end() {}
    static bool gone() { return false; }
};
#endif

} // namespace

struct Console::Window::GoneWatch : WindowGoneWatch {
    using WindowGoneWatch::WindowGoneWatch;
};

struct Console::Window::Signals {
    SignalCatch interrupt{SIGINT};
    SignalCatch terminate{SIGTERM};
#if defined(_WIN32)
    // Windows tells a program to end through its console's control events.
    windows_console::ConsoleControlCatch control{noteInterrupt};
#endif
};

Console::Window *Console::Window::open_ = nullptr;

void windowTimerRead()
{
    if (Console::Window::open_)
        Console::Window::open_->timerRead();
}

Console::Window::Window(const std::string &title, int width, int height, WindowMode windowMode)
    : width_(width), height_(height)
{
    // SIGINT and SIGTERM latch like a key, and also end the title card's wait (interrupted()).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window is sized and drawn in the display's real pixels on a scaled desktop (Windows
    // would otherwise stretch it as a bitmap, blurring the pixels); other systems ignore it.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    {
        // Probing for a display makes the libraries talk (Wayland without a runtime folder).
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw DynamicError(noDisplayMessage());
        // When no display answers, SDL falls back to its invisible offscreen driver: a window
        // nobody can see is no display. That driver and the dummy one serve only when named
        // in SDL_VIDEODRIVER.
        const char *driver = SDL_GetCurrentVideoDriver();
        const char *named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        const bool invisible = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
        if (invisible && (named == nullptr || *named == '\0')) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            // SDL's own probing now and then passes over a display that answers when a process
            // opens windows one after another; the desktop drivers asked for by name are the
            // last word.
            if (!initVideoDriver("x11") && !initVideoDriver("wayland"))
                throw DynamicError(noDisplayMessage());
        }
    }

    SDL_Rect usable{0, 0, width, height};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
            usable = SDL_Rect{0, 0, mode.w, mode.h};
    }
    const int k = openingScale(windowMode.scale, width, height, usable.w, usable.h);
    if (!windowMode.fullscreen && windowMode.scale > k)
        std::fprintf(stderr,
                     "tarvinox: a window at %d times %dx%d (%dx%d) does not fit the desktop's %dx%d; it opens at "
                     "%d times (%dx%d)\n",
                     windowMode.scale, width, height, windowMode.scale * width, windowMode.scale * height, usable.w,
                     usable.h, k, k * width, k * height);
    std::fflush(stderr);

    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0"); // nearest neighbour
    if (windowMode.fullscreen) {
        // Fullscreen takes the desktop as it is (no mode change); present() places the picture.
        // The window is also made the display's size at its corner, so that it covers the
        // desktop where no window manager acts on the fullscreen request.
        SDL_Rect display{0, 0, k * width, k * height};
        SDL_GetDisplayBounds(0, &display);
        window_ = SDL_CreateWindow(title.c_str(), display.x, display.y, display.w, display.h,
                                   SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
    } else {
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, k * width, k * height,
                                   SDL_WINDOW_RESIZABLE);
    }
    if (window_) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_)
            renderer_ = SDL_CreateRenderer(window_, -1, 0);
    }
    if (renderer_)
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture_) {
        if (renderer_)
            SDL_DestroyRenderer(renderer_);
        if (window_)
            SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw DynamicError("could not open display");
    }

    // SDL cannot tell whether vsync really holds (under Xvfb or the dummy drivers it does not),
    // so presents are also paced to the display's rate.
    int rate = 0;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0)
        rate = mode.refresh_rate;
    if (rate <= 0)
        rate = 60;
    period_ =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / rate));

    if (windowMode.fullscreen)
        SDL_ShowCursor(SDL_DISABLE);

    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    signals_ = std::make_unique<Signals>();
    interruptedBySignal = 0;
    goneWatch_ = std::make_unique<GoneWatch>(window_);
    pumpEvents();
    open_ = this;
}

Console::Window::~Window()
{
    if (open_ == this)
        open_ = nullptr;
    signals_.reset();
    SDL_ShowCursor(SDL_ENABLE);
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    if (goneWatch_)
        goneWatch_->end();
    goneWatch_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Console::Window::interrupted() const { return interruptedBySignal != 0; }

void Console::Window::pumpEvents()
{
    if (interruptedBySignal)
        latched_ = true;
    if (WindowGoneWatch::gone() && !gone_) {
        // Ends as a closed window ends, with a word: nobody closed it from its title bar.
        gone_ = true;
        latched_ = true;
        std::fprintf(stderr, "tarvinox: the window was destroyed by another program; the demo ends\n");
        std::fflush(stderr);
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYDOWN || event.type == SDL_QUIT)
            latched_ = true;
        else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
            latched_ = true;
    }
}

void Console::Window::present(const std::uint32_t *pixels)
{
    readsSincePresent_ = 0;
    pumpEvents();
    SDL_UpdateTexture(texture_, nullptr, pixels, width_ * 4);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const Placement p = placeFrame(width_, height_, outW, outH);
    const SDL_Rect target{p.x, p.y, p.width, p.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
    pace();
}

void Console::Window::pace()
{
    using clock = std::chrono::steady_clock;
    const auto now = clock::now();
    if (next_ == clock::time_point{} || now > next_ + 4 * period_)
        next_ = now; // the first frame, or far behind: start the cadence afresh
    next_ += period_;
    // Deadlines step by whole periods, so the rate holds; waking a little early keeps a
    // working vsync from being pushed past its blank.
    const auto wake = next_ - std::chrono::milliseconds(1);
    if (wake > now)
        std::this_thread::sleep_until(wake);
}

bool Console::Window::key()
{
    pumpEvents();
    return latched_;
}

void Console::Window::timerRead()
{
    // The first read after a present belongs to a frame; the scenes read the clock once a frame.
    if (readsSincePresent_ < 1) {
        ++readsSincePresent_;
        return;
    }
    pumpEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

} // namespace ptc

// The calls that hand on to the class above.
#include "platform/ptc/console_window_calls.h"

#include "frontend/app.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "engine/headless.h"
#include "engine/image_io.h"
#include "engine/object_paths.h"
#include "frontend/audio.h"
#include "frontend/frame_stats.h"
#include "frontend/pointer_input.h"
#include "frontend/presenter.h"
#include "frontend/sdl_clipboard.h"
#include "frontend/window.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

#include "frontend/web_page.h"
#endif

namespace Frontend {
namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

constexpr double kFixedFrameSeconds = 1.0 / 60;
constexpr SDL_Keycode kOverlayKey = SDLK_F3;

// The game's window, runtime and renderer for one run.
struct Session {
    std::unique_ptr<Window> window;
    std::unique_ptr<Presenter> presenter;
    std::unique_ptr<Engine::Runtime> runtime;
    PointerTranslator pointer;
    bool quit = false;
    bool overlay = false;

    // Feeds window events to the runtime; true while the game should go on.
    void PumpEvents() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) quit = true;
            if (event.type == SDL_KEYDOWN && !event.key.repeat) {
                if (event.key.keysym.sym == kOverlayKey) overlay = !overlay;
                // Escape is the device's back action: it presses the Back or
                // Pause button on screen.
                if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK) {
                    runtime->QueueInput({Engine::InputEvent::Type::Back, Engine::Vec2(0)});
                }
                if (event.key.keysym.sym == SDLK_q && (event.key.keysym.mod & KMOD_CTRL))
                    quit = true;
            }
            if (auto input = pointer.Translate(event)) runtime->QueueInput(*input);
        }
    }

    void SyncScreenSize() {
        int width = 0, height = 0;
        window->Size(width, height);
        pointer.SetWindowSize(width, height);
        const Engine::Vec2 size(static_cast<float>(width), static_cast<float>(height));
        if (runtime->ScreenSize() != size) runtime->SetScreenSize(size);
        runtime->canvas.screenSize = size;
    }
};

int Start(Session& session, const Options& options, const Setup& setup) {
    WindowOptions windowOptions;
    windowOptions.preferGles = options.gles;
#ifdef __EMSCRIPTEN__
    windowOptions.preferGles = true;  // WebGL 2
#endif
    if (options.width > 0 && options.height > 0) {
        windowOptions.width = options.width;
        windowOptions.height = options.height;
    }
    windowOptions.fullscreen = options.fullscreen && options.mode == Options::Mode::Play;
    // Benchmarks measure the frame, not the display's refresh.
    windowOptions.vsync = options.mode == Options::Mode::Play;
    windowOptions.hidden = options.mode == Options::Mode::Screenshot;
    std::string error;
    session.window = Window::Open(windowOptions, &error);
    if (!session.window) {
        std::cerr << "ringfolio: " << error << "\n";
        if (!HasDisplay()) std::cerr << NoDisplayAdvice();
        return 1;
    }
    if (options.windowOpened) options.windowOpened();
    session.presenter = Presenter::Create(*session.window, &error);
    if (!session.presenter) {
        std::cerr << "ringfolio: renderer: " << error << "\n";
        return 1;
    }
    session.runtime = std::make_unique<Engine::Runtime>();
    // Pictures and timings need no sound: they open no device unless a
    // driver is asked for (a recording through SDL's disk driver, say).
    const char* askedDriver = std::getenv("SDL_AUDIODRIVER");
    if (options.mode == Options::Mode::Play || (askedDriver && *askedDriver)) {
        auto audio = std::make_unique<SdlAudioOutput>();
        session.runtime->log.Info(session.window->Description() + "; " + audio->Description());
        session.runtime->SetAudioOutput(std::move(audio));
    } else {
        session.runtime->log.Info(session.window->Description() + "; no sound");
    }
    // Only a player's own run opens the browser; pictures and timings never do.
    if (options.mode == Options::Mode::Play) {
        Engine::Log& log = session.runtime->log;
        session.runtime->urlOpener = [&log](const std::string& address) {
            if (SDL_OpenURL(address.c_str()) != 0) {
                log.Error("Could not open " + address + ": " + SDL_GetError());
            }
        };
#ifndef __EMSCRIPTEN__
        session.runtime->SetClipboard(MakeSdlClipboard(*session.runtime));
#endif
    }
    session.SyncScreenSize();
    session.overlay = options.overlay;
    // Before the setup, which may start keeping the level across runs.
    if (options.quality >= 0) session.runtime->quality.SetLevel(options.quality);
    setup(*session.runtime);
    return 0;
}

std::vector<std::string> OverlayLines(const RollingTimes& frame, const RollingTimes& update,
                                      const RollingTimes& draw, int drawCalls) {
    char text[3][96];
    const TimeSummary f = frame.Summary(), u = update.Summary(), d = draw.Summary();
    std::snprintf(text[0], sizeof text[0], "frame  %.2f ms (p99 %.2f)", f.median, f.p99);
    std::snprintf(text[1], sizeof text[1], "update %.2f ms (p99 %.2f)", u.median, u.p99);
    std::snprintf(text[2], sizeof text[2], "draw   %.2f ms (p99 %.2f), %d calls", d.median, d.p99,
                  drawCalls);
    return {text[0], text[1], text[2]};
}

// One frame: input, update, draw, and (unless told not to) show it; the
// overlay times what the frame before took.
struct FrameTimer {
    RollingTimes frame, update, draw;
    std::function<void(Engine::Runtime&)> beforeFrame;
    // The window opens on the first scene that stays: until a frame has been
    // shown, one whose scene the next frame replaces (the loading screen the
    // game starts on) is not drawn, rather than flashed for a frame.
    bool openOnAStayingScene = false;
    bool shown = false;

    void Step(Session& session, double deltaSeconds, bool present = true) {
        const auto start = Clock::now();
        session.PumpEvents();
        session.SyncScreenSize();
        if (beforeFrame) beforeFrame(*session.runtime);
        session.runtime->RunFrame(deltaSeconds);
        const auto updated = Clock::now();
        if (openOnAStayingScene && !shown && present && session.runtime->SceneReplacedByNextFrame()) {
            update.Add(Milliseconds(start, updated));
            return;
        }
        session.presenter->Render(
            *session.runtime,
            session.overlay ? OverlayLines(frame, update, draw, session.presenter->DrawCalls())
                            : std::vector<std::string>{});
        const auto drawn = Clock::now();
        if (present) {
            session.presenter->Present();
            shown = true;
        }
        update.Add(Milliseconds(start, updated));
        draw.Add(Milliseconds(updated, drawn));
        frame.Add(Milliseconds(start, Clock::now()));
    }
};

int Play(Session& session) {
    FrameTimer timer;
    timer.openOnAStayingScene = true;
    auto last = Clock::now();
    while (!session.quit) {
        const auto now = Clock::now();
        // A long stall (a dragged window, a debugger) must not fast-forward the game.
        const double delta = std::min(Milliseconds(last, now) / 1000, 0.1);
        last = now;
        timer.Step(session, delta);
        // Without vsync (virtual displays, some drivers) hold to about 60
        // frames a second rather than spin a core.
        if (SDL_GL_GetSwapInterval() == 0) {
            const double spent = Milliseconds(now, Clock::now());
            if (spent < kFixedFrameSeconds * 1000 - 1) {
                SDL_Delay(static_cast<Uint32>(kFixedFrameSeconds * 1000 - spent));
            }
        }
    }
    return 0;
}

int Screenshot(Session& session, const Options& options) {
    session.presenter->KeepFrames(true);
    FrameTimer timer;
    timer.beforeFrame = options.beforeFrame;
    std::vector<Engine::Vec2> releases;
    for (int i = 0; i < options.frames; ++i) {
        for (const Engine::Vec2& point : releases)
            session.runtime->QueueInput({Engine::InputEvent::Type::PointerUp, point});
        releases.clear();
        for (const Options::Tap& tap : options.taps) {
            if (tap.frame != i + 1) continue;
            // "x,y": a point of the screen, each from 0 to 1; else an object path.
            std::optional<Engine::Vec2> point;
            float x = 0, y = 0;
            char rest = 0;
            if (std::sscanf(tap.path.c_str(), "%f,%f%c", &x, &y, &rest) == 2 && x >= 0 && x <= 1 && y >= 0 &&
                y <= 1) {
                point = Engine::Vec2(x, y) * session.runtime->ScreenSize();
            } else if (Engine::GameObject* object =
                           Engine::FindInList(session.runtime->CurrentScene().Roots(), tap.path)) {
                point = Engine::PressPointOf(*session.runtime, *object);
            }
            if (!point) {
                std::cerr << "ringfolio: --tap: nothing to press at '" << tap.path << "' on frame "
                          << tap.frame << "\n";
                return 1;
            }
            session.runtime->QueueInput({Engine::InputEvent::Type::PointerDown, *point});
            releases.push_back(*point);
        }
        timer.Step(session, kFixedFrameSeconds, i + 1 < options.frames);
    }
    std::string error;
    if (!Engine::SavePng(options.screenshotPath, *session.presenter->ReadPixels(), &error)) {
        std::cerr << "ringfolio: " << error << "\n";
        return 1;
    }
    std::cout << "saved " << options.screenshotPath << " after " << options.frames << " frames\n";
    return 0;
}

// The benchmark's player: a pointer that wanders over the board, and every
// 45 frames a tap on the next collider in scene order (rings, then the
// markers they bring up), so ray casts, selection and moves all run.
class ScriptedPlayer {
public:
    void Step(Engine::Runtime& runtime, int frame) {
        using Type = Engine::InputEvent::Type;
        const Engine::Vec2 screen = runtime.ScreenSize();
        Engine::InputEvent event;
        const float t = static_cast<float>(frame) * 0.05f;
        event.position = {screen.x * (0.5f + 0.35f * std::sin(t)),
                          screen.y * (0.45f + 0.1f * std::cos(t))};
        if (frame % 45 == 20) {
            if (auto point = NextColliderPoint(runtime)) {
                tap_ = *point;
                event.type = Type::PointerDown;
                event.position = tap_;
            }
        } else if (frame % 45 == 23) {
            event.type = Type::PointerUp;
            event.position = tap_;
        }
        runtime.QueueInput(event);
    }

private:
    std::optional<Engine::Vec2> NextColliderPoint(Engine::Runtime& runtime) {
        Engine::Camera* camera = runtime.MainCamera();
        if (!camera) return std::nullopt;
        const auto colliders = runtime.CurrentScene().FindAll<Engine::Collider>();
        for (size_t tried = 0; tried < colliders.size(); ++tried) {
            const Engine::Collider* collider = colliders[next_++ % colliders.size()];
            const Engine::Vec3 world =
                collider->GetTransform().LocalToWorld() * glm::vec4(collider->center, 1);
            const Engine::Vec3 point = camera->WorldToScreenPoint(world, runtime.ScreenSize());
            const Engine::Vec2 screen = runtime.ScreenSize();
            if (point.z > 0 && point.x >= 0 && point.y >= 0 && point.x < screen.x &&
                point.y < screen.y) {
                return Engine::Vec2(point.x, point.y);
            }
        }
        return std::nullopt;
    }

    size_t next_ = 0;
    Engine::Vec2 tap_{0};
};

int Bench(Session& session, const Options& options) {
    const int frames = options.benchFrames;
    std::vector<double> emptyFrame, frame, update, draw;
    ScriptedPlayer player;
    for (int i = 0; i < frames; ++i) {
        const auto start = Clock::now();
        session.PumpEvents();
        session.presenter->RenderEmpty();
        session.window->Swap();
        session.presenter->Finish();
        emptyFrame.push_back(Milliseconds(start, Clock::now()));
    }
    for (int i = 0; i < frames && !session.quit; ++i) {
        const auto start = Clock::now();
        session.PumpEvents();
        session.SyncScreenSize();
        player.Step(*session.runtime, i);
        session.runtime->RunFrame(kFixedFrameSeconds);
        const auto updated = Clock::now();
        session.presenter->Render(*session.runtime);
        const auto drawn = Clock::now();
        session.presenter->Present();
        session.presenter->Finish();
        update.push_back(Milliseconds(start, updated));
        draw.push_back(Milliseconds(updated, drawn));
        frame.push_back(Milliseconds(start, Clock::now()));
    }
    const TimeSummary e = Summarise(emptyFrame), f = Summarise(frame), u = Summarise(update),
                      d = Summarise(draw);
    int width = 0, height = 0;
    session.window->DrawableSize(width, height);
    std::printf("bench: %d frames at %dx%d on %s\n", frames, width, height,
                session.window->Description().c_str());
    std::printf("%-14s %10s %10s\n", "ms", "median", "p99");
    std::printf("%-14s %10.3f %10.3f\n", "empty frame", e.median, e.p99);
    std::printf("%-14s %10.3f %10.3f\n", "scene frame", f.median, f.p99);
    std::printf("%-14s %10.3f %10.3f\n", "  update", u.median, u.p99);
    std::printf("%-14s %10.3f %10.3f\n", "  draw", d.median, d.p99);
    std::printf("scene / empty frame (median): %.2f\n", e.median > 0 ? f.median / e.median : 0.0);
    std::printf("draw calls: %d\n", session.presenter->DrawCalls());
    return 0;
}

// Milliseconds from the launcher's RINGFOLIO_LAUNCH_NS (CLOCK_REALTIME, in
// ns; the side-by-side benchmark sets it) or else from `fallback`.
double MillisecondsSinceLaunch(Clock::time_point fallback) {
    if (const char* launch = std::getenv("RINGFOLIO_LAUNCH_NS")) {
        const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        return static_cast<double>(now - std::atoll(launch)) / 1e6;
    }
    return Milliseconds(fallback, Clock::now());
}

// Start-up time: the first frame of the scene the player starts in (after
// any loading scene before it), shown and finished.
int FirstFrame(Session& session, const Options& options, Clock::time_point started) {
    FrameTimer timer;
    timer.openOnAStayingScene = true;  // as a player's window does
    constexpr int kMostFrames = 600;
    for (int frame = 0; frame < kMostFrames; ++frame) {
        timer.Step(session, kFixedFrameSeconds);
        if (!options.startedScene || options.startedScene(*session.runtime)) break;
    }
    session.presenter->Finish();
    std::printf("first frame: %.3f ms\n", MillisecondsSinceLaunch(started));
    return 0;
}

#ifdef __EMSCRIPTEN__
// The browser owns the loop: it calls this once per display frame.
struct PageLoop {
    Session session;
    FrameTimer timer;
    double lastMs = 0;
};

void PageFrame(void* argument) {
    auto& loop = *static_cast<PageLoop*>(argument);
    // The canvas's size is the page's to choose (CSS); the window follows it.
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    int width = 0, height = 0;
    loop.session.window->Size(width, height);
    if (cssWidth >= 1 && cssHeight >= 1 &&
        (static_cast<int>(cssWidth) != width || static_cast<int>(cssHeight) != height)) {
        loop.session.window->Resize(static_cast<int>(cssWidth), static_cast<int>(cssHeight));
    }
    const double now = emscripten_get_now();
    const double delta = loop.lastMs == 0 ? kFixedFrameSeconds
                                          : std::min((now - loop.lastMs) / 1000, 0.1);
    loop.lastMs = now;
    loop.session.runtime->canvas.safeInsets = WebPage::SafeInsets();
    loop.timer.Step(loop.session, delta);
    WebPage::AfterFrame(*loop.session.runtime);
}
#endif

}  // namespace

int Run(const Options& options, const Setup& setup) {
#ifdef __EMSCRIPTEN__
    // The page keeps running after this returns, so the loop's state lives on
    // the heap for as long as the page does.
    SDL_SetMainReady();
    auto* loop = new PageLoop();
    loop->timer.openOnAStayingScene = true;
    if (int result = Start(loop->session, options, setup); result != 0) return result;
    WebPage::Attach(*loop->session.runtime);
    emscripten_set_main_loop_arg(PageFrame, loop, 0, true);
    return 0;
#endif
    if (!HasDisplay() && !VideoDriverRequested()) {
        if (options.mode != Options::Mode::Screenshot) {
            std::cerr << NoDisplayAdvice();
            return 2;
        }
        // A picture needs no screen: render offscreen through EGL.
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    const auto started = Clock::now();
    SDL_SetMainReady();
    int result = 0;
    {
        Session session;
        result = Start(session, options, setup);
        if (result == 0) {
            switch (options.mode) {
                case Options::Mode::Play:
                    result = Play(session);
                    break;
                case Options::Mode::Screenshot:
                    result = Screenshot(session, options);
                    break;
                case Options::Mode::Bench:
                    result = Bench(session, options);
                    break;
                case Options::Mode::FirstFrame:
                    result = FirstFrame(session, options, started);
                    break;
            }
        }
        if (session.runtime && !session.runtime->Shutdown()) {
            std::fprintf(stderr, "ringfolio: ending with %zu changes to the progress unsaved (see the log)\n",
                         session.runtime->Prefs().UnsavedChanges());
            if (result == 0) result = 1;
        }
        // The runtime holds the audio device, so it goes before SDL shuts down.
        session.runtime.reset();
        session.presenter.reset();
        session.window.reset();
    }
    SDL_Quit();
    return result;
}

}  // namespace Frontend

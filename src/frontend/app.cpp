#include "frontend/app.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/headless.h"
#include "engine/core/image_io.h"
#include "engine/core/object_paths.h"
#include "frontend/audio.h"
#include "frontend/frame_stats.h"
#include "frontend/pointer_input.h"
#include "frontend/presenter.h"
#include "frontend/sdl_clipboard.h"
#include "frontend/window.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

#include "frontend/web_audio.h"
#include "frontend/web_page.h"
#endif

namespace Frontend {
namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// CPU time of the whole process, every thread (the rasteriser's among them), in ms.
double ProcessCpuMilliseconds() {
    return static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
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
    // Posted to wake a sleeping loop; nothing to draw by itself.
    Uint32 wakeEvent = static_cast<Uint32>(-1);
    bool sound = false;  // sound goes somewhere (play, or a driver asked for that is not dummy)
    // A player's device opens once the first frame shows: probing drivers
    // can take tens of milliseconds, and the window should not wait for it.
    bool audioAfterFirstFrame = false;

    void OpenAudio() {
        audioAfterFirstFrame = false;
#ifdef __EMSCRIPTEN__
        auto audio = std::make_unique<WebAudioOutput>();
        sound = audio->IsAudible();
#else
        auto audio = std::make_unique<SdlAudioOutput>();
        // SDL's dummy driver plays nothing, so nothing need keep time for it.
        const char* driver = SDL_GetCurrentAudioDriver();
        sound = driver != nullptr && std::string_view(driver) != "dummy";
#endif
        runtime->log.Info(window->Description() + "; " + audio->Description());
        runtime->SetAudioOutput(std::move(audio));
    }

    // Feeds window events to the runtime; true when there were any.
    bool PumpEvents() {
        SDL_Event event;
        bool any = false;
        while (SDL_PollEvent(&event)) {
            // A sound device coming or going changes nothing on screen.
            if (event.type != wakeEvent && event.type != SDL_AUDIODEVICEADDED &&
                event.type != SDL_AUDIODEVICEREMOVED)
                any = true;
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
        return any;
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
        std::fprintf(stderr, "ringfolio: %s\n", error.c_str());
        if (!HasDisplay()) std::fputs(NoDisplayAdvice().c_str(), stderr);
        return 1;
    }
#ifndef __EMSCRIPTEN__
    // A display that cannot be reached makes SDL fall back to offscreen; a
    // game played there would run for ever with no window.
    if (options.mode == Options::Mode::Play && OnOffscreenDriver()) {
        std::fputs(OffscreenPlayAdvice().c_str(), stderr);
        return 1;
    }
#endif
    if (options.windowOpened) options.windowOpened();
    session.presenter = Presenter::Create(*session.window, &error);
    if (!session.presenter) {
        std::fprintf(stderr, "ringfolio: renderer: %s\n", error.c_str());
        return 1;
    }
    session.runtime = std::make_unique<Engine::Runtime>();
    if (options.verbose) session.runtime->log.echoFrom = Engine::Log::Level::Info;
    // Pictures and timings need no sound: they open no device unless a
    // driver is asked for (a recording through SDL's disk driver, say).
    const char* askedDriver = std::getenv("SDL_AUDIODRIVER");
    // A start-up is timed as a player's, device and all.
    if (options.mode == Options::Mode::Play || options.mode == Options::Mode::FirstFrame) {
        session.audioAfterFirstFrame = true;
    } else if (askedDriver && *askedDriver) {
        session.OpenAudio();  // a recording starts with the first frame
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

    // Play in a window or page: frames that cannot differ from the last
    // one shown are not drawn (see Runtime::PlanFrames).
    bool onDemand = false;
    // After an on-demand step: unscaled seconds until the next is needed.
    double secondsToNext = 0;
    // Whether the last step drew its frame.
    bool drew = false;
    // The next update draws whatever changed (a page shown again, a GL
    // context back: what was on screen is gone).
    bool drawNext = false;

    // `render` false runs the frame's update only (a screenshot's frames
    // before the one it saves).
    void Step(Session& session, double deltaSeconds, bool present = true, bool render = true) {
        if (Update(session, deltaSeconds, present) && render) Draw(session, present);
    }

    // Input and the game's frame; false when the frame is not to be drawn.
    bool Update(Session& session, double deltaSeconds, bool present = true) {
        if (shown && session.audioAfterFirstFrame) session.OpenAudio();
#ifndef __EMSCRIPTEN__
        // Not on the page: a draw into the canvas between frames, even one
        // that covers no pixel, makes the browser show its cleared buffer.
        if (shown && !compiledAhead_) {
            session.presenter->CompileAhead();
            compiledAhead_ = true;
        }
#endif
        start_ = Clock::now();
        drew = false;
#ifndef __EMSCRIPTEN__
        // A first start's synced writes wait for the frame after the first shown.
        session.runtime->HoldCommits(openOnAStayingScene && !shown && present);
#endif
        const bool hadEvents = session.PumpEvents();
        session.SyncScreenSize();
        if (beforeFrame) beforeFrame(*session.runtime);
        session.runtime->RunFrame(deltaSeconds);
        updated_ = Clock::now();
        update.Add(Milliseconds(start_, updated_));
        // Nor is a scene loaded at the end of this frame, before its starts
        // have run: its balances and labels are not filled in yet.
        if (openOnAStayingScene && !shown && present &&
            (session.runtime->SceneReplacedByNextFrame() ||
             session.runtime->CurrentScene().HasPendingWork()))
            return false;
        if (onDemand) {
            const Engine::Runtime::FramePlan plan = session.runtime->PlanFrames();
            secondsToNext = plan.secondsToNext;
            // Timings change every frame; pictures still being made show
            // when they are taken in.
            if (session.overlay) secondsToNext = 0;
            TextureCache& textures = session.presenter->Textures();
            const bool making = textures.Waiting() > 0;
            // The sound device waits for the next step, which must come
            // (the music starts with it) though nothing else is due; so do
            // pictures made ahead, taken in by steps that draw nothing.
            if (making || textures.MakingAhead() > 0 || session.audioAfterFirstFrame)
                secondsToNext = std::min(secondsToNext, kFixedFrameSeconds);
            // Input, a resize or an uncovered window: draw, whatever changed.
            if (!plan.draw && !hadEvents && !making && !session.overlay && shown && !drawNext) {
                textures.TakeMadeAhead();
                return false;
            }
        }
        return true;
    }

    // Draws what the last update left (and, unless told not to, shows it).
    void Draw(Session& session, bool present = true) {
        const auto drawing = Clock::now();
        // The first frame shown is the whole screen: its pictures are made
        // for it rather than shown as stand-ins and swapped in later frames.
        const bool first = openOnAStayingScene && !shown && present;
        if (first) session.presenter->DrawOpeningFrame(true);
        session.presenter->Render(
            *session.runtime,
            session.overlay ? OverlayLines(frame, update, draw, session.presenter->DrawCalls())
                            : std::vector<std::string>{});
        const auto drawn = Clock::now();
        if (first) session.presenter->DrawOpeningFrame(false);
        drew = true;
        drawNext = false;
        if (present) {
            session.presenter->Present();
            shown = true;
        }
        draw.Add(Milliseconds(drawing, drawn));
        frame.Add(Milliseconds(start_, Clock::now()) - Milliseconds(updated_, drawing));
    }

private:
    Clock::time_point start_, updated_;
#ifndef __EMSCRIPTEN__
    bool compiledAhead_ = false;
#endif
};

// Sleeps on the window's events until `deadline` (forever when there is
// none), or until an event comes.
void SleepUntil(std::optional<Clock::time_point> deadline) {
    if (!deadline) {
        SDL_WaitEvent(nullptr);
        return;
    }
    const double ms = Milliseconds(Clock::now(), *deadline);
    if (ms <= 0) return;
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min(std::ceil(ms), 1e9)));
}

int Play(Session& session) {
    FrameTimer timer;
    timer.openOnAStayingScene = true;
    timer.onDemand = true;
    // A delivery posted from another thread (an outside service's answer, a
    // search's result) wakes the loop from its sleep.
    session.wakeEvent = SDL_RegisterEvents(1);
    if (session.wakeEvent != static_cast<Uint32>(-1)) {
        session.runtime->Deliveries().SetWake([type = session.wakeEvent] {
            SDL_Event event{};
            event.type = type;
            SDL_PushEvent(&event);
        });
    }
    // Without vsync (virtual displays, the offscreen driver, some drivers)
    // hold to about 60 frames a second rather than spin a core.
    const bool pace = SDL_GL_GetSwapInterval() == 0 || OnOffscreenDriver();
    auto last = Clock::now();
    bool slept = false;
    while (!session.quit) {
        const auto now = Clock::now();
        const double elapsed = Milliseconds(last, now) / 1000;
        last = now;
        // A long stall (a dragged window, a debugger) must not fast-forward
        // the game; time spent asleep passes without a frame, as the frames
        // that were not needed would have let it pass.
        double delta = std::min(elapsed, 0.1);
        if (slept) {
            delta = std::min(elapsed, kFixedFrameSeconds);
            session.runtime->SkipIdleTime(elapsed - delta);
        }
        timer.Step(session, delta);
        const double wait = timer.secondsToNext;
        const auto paced =
            now + std::chrono::microseconds(static_cast<int>(kFixedFrameSeconds * 1e6));
        slept = wait > 0;
        if (slept) {
            std::optional<Clock::time_point> deadline;
            if (std::isfinite(wait)) {
                deadline =
                    std::max(paced, now + std::chrono::microseconds(
                                              static_cast<std::int64_t>(std::ceil(wait * 1e6))));
            }
            SleepUntil(deadline);
        } else if (pace || !timer.drew) {
            // A frame not drawn has no swap to wait on either.
            const double spent = Milliseconds(now, Clock::now());
            if (spent < kFixedFrameSeconds * 1000 - 1) {
                SDL_Delay(static_cast<Uint32>(kFixedFrameSeconds * 1000 - spent));
            }
        }
    }
    session.runtime->Deliveries().SetWake(nullptr);
    return 0;
}

int Screenshot(Session& session, const Options& options) {
    session.presenter->KeepFrames(true);
    FrameTimer timer;
    timer.beforeFrame = options.beforeFrame;
    std::vector<Engine::Vec2> releases;
    // A run that records its sound (SDL's disk driver, say) keeps to real
    // time, so the recording holds what those frames played.
    const auto started = Clock::now();
    for (int i = 0; i < options.frames; ++i) {
        if (session.sound) {
            std::this_thread::sleep_until(
                started + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double>(i * kFixedFrameSeconds)));
        }
        for (const Engine::Vec2& point : releases)
            session.runtime->QueueInput({Engine::InputEvent::Type::PointerUp, point});
        releases.clear();
        for (const Options::Tap& tap : options.taps) {
            if (tap.frame != i + 1) continue;
            // "x,y": a point of the screen, each from 0 to 1; else an object path.
            std::optional<Engine::Vec2> point;
            float x = 0, y = 0;
            char rest = 0;
            if (std::sscanf(tap.path.c_str(), "%f,%f%c", &x, &y, &rest) == 2 && x >= 0 && x <= 1 &&
                y >= 0 && y <= 1) {
                point = Engine::Vec2(x, y) * session.runtime->ScreenSize();
            } else if (Engine::GameObject* object =
                           Engine::FindInList(session.runtime->CurrentScene().Roots(), tap.path)) {
                point = Engine::PressPointOf(*session.runtime, *object);
            }
            if (!point) {
                std::fprintf(stderr, "ringfolio: --tap: nothing to press at '%s' on frame %d\n",
                             tap.path.c_str(), tap.frame);
                return 1;
            }
            session.runtime->QueueInput({Engine::InputEvent::Type::PointerDown, *point});
            releases.push_back(*point);
        }
        // Only the saved frame is drawn: what a frame shows is the scene's
        // state alone, and drawing hundreds of unseen frames in software GL
        // was most of a screenshot's time.
        const bool last = i + 1 == options.frames;
        timer.Step(session, kFixedFrameSeconds, false, last);
    }
    std::string error;
    if (!Engine::SavePng(options.screenshotPath, *session.presenter->ReadPixels(), &error)) {
        std::fprintf(stderr, "ringfolio: %s\n", error.c_str());
        return 1;
    }
    std::printf("saved %s after %d frames\n", options.screenshotPath.c_str(), options.frames);
    return 0;
}

// The benchmark's player: a pointer that wanders over the board, and every
// 45 frames a tap (held still) on a tower's top ring or the marker over it,
// so ray casts, selection and moves all run.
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
                held_ = true;
                event.type = Type::PointerDown;
                event.position = tap_;
            }
        } else if (held_ && frame % 45 == 23) {
            held_ = false;
            event.type = Type::PointerUp;
            event.position = tap_;
        } else if (held_) {
            // A finger held still: wandering off would make the tap a drag.
            event.position = tap_;
        }
        runtime.QueueInput(event);
    }

private:
    // The next collider in scene order (in a stride, so taps go from tower
    // to tower), then the highest one on screen above it: a tower's top
    // ring, or the marker over it once a ring is up, so taps lift rings and
    // move them as a player's do.
    std::optional<Engine::Vec2> NextColliderPoint(Engine::Runtime& runtime) {
        Engine::Camera* camera = runtime.MainCamera();
        if (!camera) return std::nullopt;
        const Engine::Vec2 screen = runtime.ScreenSize();
        std::vector<Engine::Vec2> visible;
        for (const Engine::Collider* collider :
             runtime.CurrentScene().FindAll<Engine::Collider>()) {
            if (!collider->GetGameObject().ActiveInHierarchy()) continue;
            const Engine::Vec3 world =
                collider->GetTransform().LocalToWorld() * glm::vec4(collider->center, 1);
            const Engine::Vec3 point = camera->WorldToScreenPoint(world, screen);
            if (point.z > 0 && point.x >= 0 && point.y >= 0 && point.x < screen.x &&
                point.y < screen.y) {
                visible.emplace_back(point.x, point.y);
            }
        }
        if (visible.empty()) return std::nullopt;
        next_ += 7;
        Engine::Vec2 chosen = visible[next_ % visible.size()];
        for (const Engine::Vec2& point : visible) {
            if (std::abs(point.x - chosen.x) < screen.x * 0.06f && point.y < chosen.y)
                chosen = point;
        }
        return chosen;
    }

    size_t next_ = 0;
    Engine::Vec2 tap_{0};
    bool held_ = false;
};

int Bench(Session& session, const Options& options) {
    const int frames = options.benchFrames;
    std::vector<double> emptyFrame, frame, update, draw, cpu, redrawn;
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
        const double cpuStart = ProcessCpuMilliseconds();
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
        cpu.push_back(ProcessCpuMilliseconds() - cpuStart);
        redrawn.push_back(session.presenter->Scene().RedrawnShare());
    }
    const TimeSummary e = Summarise(emptyFrame), f = Summarise(frame), u = Summarise(update),
                      d = Summarise(draw), c = Summarise(cpu);
    int width = 0, height = 0;
    session.window->DrawableSize(width, height);
    std::printf("bench: %d frames at %dx%d on %s\n", frames, width, height,
                session.window->Description().c_str());
    std::printf("%-14s %10s %10s\n", "ms", "median", "p99");
    std::printf("%-14s %10.3f %10.3f\n", "empty frame", e.median, e.p99);
    std::printf("%-14s %10.3f %10.3f\n", "scene frame", f.median, f.p99);
    std::printf("%-14s %10.3f %10.3f\n", "  update", u.median, u.p99);
    std::printf("%-14s %10.3f %10.3f\n", "  draw", d.median, d.p99);
    // Every thread's CPU over the frame: what a shared machine's load changes least.
    std::printf("%-14s %10.3f %10.3f\n", "scene cpu", c.median, c.p99);
    std::printf("scene / empty frame (median): %.2f\n", e.median > 0 ? f.median / e.median : 0.0);
    // The first frame builds what the run needs; every hitch after it is one a player feels.
    const auto worst =
        frame.size() > 1 ? std::max_element(frame.begin() + 1, frame.end()) : frame.end();
    if (worst != frame.end()) {
        std::printf("worst frame after the first: %.3f ms (frame %d)\n", *worst,
                    static_cast<int>(worst - frame.begin()) + 1);
    }
    std::printf("draw calls: %d\n", session.presenter->DrawCalls());
    // How much of the 3D view frames drew again: all of it, some, none.
    if (!redrawn.empty()) {
        double sum = 0;
        int whole = 0, none = 0;
        for (double share : redrawn) {
            sum += share;
            whole += share >= 1;
            none += share <= 0;
        }
        std::printf(
            "3D view redrawn: %.1f %% of its pixels a frame; in full %d, in part %d, not "
            "at all %d of %zu frames\n",
            100 * sum / static_cast<double>(redrawn.size()), whole,
            static_cast<int>(redrawn.size()) - whole - none, none, redrawn.size());
    }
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
// any loading scene before it), shown and finished; and the first complete
// one: drawn, with no picture still being made, and the next frame with
// nothing new to draw. With a screenshot path, the complete frame is saved.
int FirstFrame(Session& session, const Options& options, Clock::time_point launched) {
    FrameTimer timer;
    timer.openOnAStayingScene = true;  // as a player's window does
    timer.onDemand = true;
    if (!options.screenshotPath.empty()) session.presenter->KeepFrames(true);
    constexpr int kMostFrames = 600;
    double first = -1, complete = -1, lastDrawn = -1;
    for (int frame = 0; frame < kMostFrames && complete < 0; ++frame) {
        timer.Step(session, kFixedFrameSeconds);
        const bool started = !options.startedScene || options.startedScene(*session.runtime);
        if (!started) continue;
        if (timer.drew) {
            session.presenter->Finish();
            lastDrawn = MillisecondsSinceLaunch(launched);
            if (first < 0) first = lastDrawn;
        } else if (lastDrawn >= 0 && session.presenter->Textures().Waiting() == 0) {
            complete = lastDrawn;
        }
        if (!options.startedScene && first >= 0 && options.screenshotPath.empty()) break;
    }
    std::printf("first frame: %.3f ms\n", first);
    if (complete >= 0) std::printf("complete frame: %.3f ms\n", complete);
    if (!options.screenshotPath.empty()) {
        std::string error;
        if (!Engine::SavePng(options.screenshotPath, *session.presenter->ReadPixels(), &error)) {
            std::fprintf(stderr, "ringfolio: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}

#ifdef __EMSCRIPTEN__
// The browser owns the loop: it calls this once per display frame.
struct PageLoop {
    Session session;
    FrameTimer timer;
    double lastMs = 0;
    // Updated, not yet drawn: its commits are on their way to IndexedDB.
    bool held = false;
    // The browser's clock when the next frame is needed; display frames
    // before it are passed over unless input or a resize comes.
    double nextFrameMs = 0;
    bool skipped = false;
    // Longer waits stop the browser's frames altogether until the deadline
    // (a timeout) or input (an SDL event watch) brings them back.
    bool paused = false;
    long resumeTimer = 0;
};

// After a lost WebGL context: every texture, buffer and program again.
void RemakePresenter(Session& session) {
    session.presenter.reset();
    std::string error;
    session.presenter = Presenter::Create(*session.window, &error);
    if (!session.presenter)
        std::fprintf(stderr, "ringfolio: renderer after a lost context: %s\n", error.c_str());
    else
        session.runtime->log.Info("WebGL context restored; textures and programs made again");
}

void DrawPageFrame(PageLoop& loop) {
    loop.timer.Draw(loop.session);
    WebPage::AfterDraw(*loop.session.runtime);
}

void ResumePage(PageLoop& loop) {
    if (!loop.paused) return;
    loop.paused = false;
    if (loop.resumeTimer != 0) emscripten_clear_timeout(loop.resumeTimer);
    loop.resumeTimer = 0;
    emscripten_resume_main_loop();
}

PageLoop* thePageLoop = nullptr;

}  // namespace

// From the page (web/page.js): shown again, or its GL context back. The
// next frame is drawn whatever changed, and a paused loop runs again.
extern "C" EMSCRIPTEN_KEEPALIVE void ringfolio_page_wake() {
    if (thePageLoop == nullptr) return;
    thePageLoop->timer.drawNext = true;
    // The frame runs now, not at the deadline the last one set.
    thePageLoop->nextFrameMs = 0;
    ResumePage(*thePageLoop);
}

namespace {

void PageFrame(void* argument);

// Passes over display frames until `wait` seconds from now. A display frame
// the page passes over still costs the browser a little: beyond a couple of
// them, no frames at all until the deadline (a timeout) or input (an SDL
// event watch) brings them back.
void PauseFor(PageLoop& loop, double wait) {
    if (!(wait > 2 * kFixedFrameSeconds)) return;
    loop.paused = true;
    loop.skipped = true;
    emscripten_pause_main_loop();
    if (loop.resumeTimer != 0) emscripten_clear_timeout(loop.resumeTimer);
    loop.resumeTimer = 0;
    if (!std::isfinite(wait)) return;
    loop.resumeTimer = emscripten_set_timeout(
        [](void* argument) {
            auto& paused = *static_cast<PageLoop*>(argument);
            paused.resumeTimer = 0;
            // The frame runs here, not in a display frame of the browser's:
            // most of these wakes (a retry, a timer's end) change little,
            // and asking for a display frame cost more than the update. A
            // frame that does not pause again resumes the loop.
            paused.paused = false;
            PageFrame(&paused);
            if (!paused.paused) {
                paused.paused = true;
                ResumePage(paused);
            }
        },
        wait * 1000, &loop);
}

void PageFrame(void* argument) {
    auto& loop = *static_cast<PageLoop*>(argument);
    // Hidden, or without a GL context: nothing is drawn and game time stands still.
    if (WebPage::PageHidden() || WebPage::ContextLost()) {
        loop.lastMs = 0;
        return;
    }
    if (WebPage::TakeContextRestored()) RemakePresenter(loop.session);
    if (!loop.session.presenter) return;
    if (loop.held) {
        if (WebPage::SavePending()) return;
        loop.held = false;
        loop.lastMs = emscripten_get_now();
        // Saved: shown as it was. Not saved: a fresh frame, with the strip
        // that says so.
        if (!WebPage::SaveTrouble()) {
            DrawPageFrame(loop);
            return;
        }
    }
    // The canvas's size is the page's to choose (CSS); the window follows it.
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    int width = 0, height = 0;
    loop.session.window->Size(width, height);
    const bool resized =
        cssWidth >= 1 && cssHeight >= 1 &&
        (static_cast<int>(cssWidth) != width || static_cast<int>(cssHeight) != height);
    const double now = emscripten_get_now();
    if (!resized && now < loop.nextFrameMs && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
        loop.skipped = true;
        // Frames that came to see a save land need not keep coming.
        if (!WebPage::SavePending()) PauseFor(loop, (loop.nextFrameMs - now) / 1000);
        return;
    }
    if (resized)
        loop.session.window->Resize(static_cast<int>(cssWidth), static_cast<int>(cssHeight));
    const double elapsed = loop.lastMs == 0 ? kFixedFrameSeconds : (now - loop.lastMs) / 1000;
    double delta = std::min(elapsed, 0.1);
    // Time passed over without frames passes without running anything.
    if (loop.skipped) {
        delta = std::min(elapsed, kFixedFrameSeconds);
        loop.session.runtime->SkipIdleTime(elapsed - delta);
        loop.skipped = false;
    }
    loop.lastMs = now;
    loop.session.runtime->canvas.safeInsets = WebPage::SafeInsets();
    WebPage::BeforeUpdate(*loop.session.runtime);
    const bool drawIt = loop.timer.Update(loop.session, delta);
    WebPage::AfterUpdate(*loop.session.runtime);
    // Set before a frame is held for its save: the next update is due from
    // now, whenever the save lands.
    const double wait = loop.timer.secondsToNext;
    loop.nextFrameMs = now + (std::isfinite(wait) ? wait * 1000 : 1e300);
    if (drawIt && WebPage::SavePending()) {
        // Shown once its save is in IndexedDB; frames keep coming to see it land.
        loop.held = true;
        return;
    }
    if (drawIt) DrawPageFrame(loop);
    // A save on its way needs frames to see it answered (or overdue).
    if (WebPage::SavePending()) return;
    PauseFor(loop, loop.timer.secondsToNext);
}
#endif

}  // namespace

int Run(const Options& options, const Setup& setup) {
#ifdef __EMSCRIPTEN__
    // The page keeps running after this returns, so the loop's state lives on
    // the heap for as long as the page does.
    SDL_SetMainReady();
    auto* loop = new PageLoop();
    thePageLoop = loop;
    loop->timer.openOnAStayingScene = true;
    loop->timer.onDemand = true;
    if (int result = Start(loop->session, options, setup); result != 0) return result;
    WebPage::Attach(*loop->session.runtime);
    // Input, a resize and a posted delivery bring paused frames back.
    SDL_AddEventWatch(
        [](void* argument, SDL_Event*) {
            ResumePage(*static_cast<PageLoop*>(argument));
            return 0;
        },
        loop);
    loop->session.runtime->Deliveries().SetWake([loop] { ResumePage(*loop); });
    emscripten_set_main_loop_arg(PageFrame, loop, 0, true);
    return 0;
#endif
    if (!HasDisplay() && !VideoDriverRequested()) {
        if (options.mode != Options::Mode::Screenshot) {
            std::fputs(NoDisplayAdvice().c_str(), stderr);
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
            std::fprintf(
                stderr,
                "ringfolio: ending with %zu changes to the progress unsaved (see the log)\n",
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

// Renders the demo scene offscreen and looks at the pixels. Needs a GL
// context; where none can be made at all the tests skip and say why.

#include <gtest/gtest.h>

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <future>
#include <set>
#include <thread>

#include <unistd.h>

#include "frontend/demo_scene.h"
#include "frontend/gl_util.h"
#include "frontend/gpu_cache.h"
#include "frontend/program_cache.h"
#include "engine/core/image_io.h"
#include "frontend/presenter.h"
#include "frontend/window.h"

#include <epoxy/gl.h>

namespace Frontend {
namespace {

struct Rgb {
    int r, g, b;
};

Rgb PixelAt(const Engine::Texture& image, Engine::Vec2 point) {
    const int x = std::clamp(static_cast<int>(point.x), 0, image.width - 1);
    const int y = std::clamp(static_cast<int>(point.y), 0, image.height - 1);
    const auto* pixel = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return {pixel[0], pixel[1], pixel[2]};
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

int Brightness(Rgb c) { return c.r + c.g + c.b; }

// A camera with nothing in 3D before `background`, and a full-screen canvas
// to build the UI under test in.
Engine::GameObject& CanvasOverNothing(Engine::Scene& scene, Engine::Color background) {
    scene.CreateObject("Camera").AddComponent<Engine::Camera>().background = background;
    Engine::GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Engine::Canvas>();
    canvas.AddComponent<Engine::UIRect>().stretch = true;
    return canvas;
}

// RINGFOLIO_TEST_SHOTS=DIR keeps the frames the tests looked at, to see them.
void KeepIfAsked(const Engine::Texture& image, const std::string& name) {
    const char* dir = std::getenv("RINGFOLIO_TEST_SHOTS");
    if (dir == nullptr || *dir == '\0') return;
    const std::string suffix = testing::UnitTest::GetInstance()->current_test_info()->value_param();
    Engine::SavePng(std::string(dir) + "/" + name + (suffix == "true" ? "_gles" : "") + ".png",
                    image);
}

class RenderTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // CI has no display: draw through Mesa's EGL without one.
        if (!HasDisplay() && !VideoDriverRequested()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions options;
        options.hidden = true;
        options.vsync = false;
        options.preferGles = GetParam();
        std::string error;
        window = Window::Open(options, &error);
        if (!window) GTEST_SKIP() << "no GL context can be made here: " << error;
        if (GetParam() && !window->IsGles()) GTEST_SKIP() << "no GLES 3.0 context here";
        presenter = Presenter::Create(*window, &error);
        ASSERT_TRUE(presenter) << error;
        presenter->KeepFrames(true);  // as screenshots do
        runtime = std::make_unique<Engine::Runtime>();
        runtime->log.echoToStderr = false;
        int width = 0, height = 0;
        window->Size(width, height);
        runtime->SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
        StartDemo(*runtime);
    }

    std::shared_ptr<Engine::Texture> Frame(int frames = 2) {
        for (int i = 0; i < frames; ++i) {
            runtime->RunFrame(1.0 / 60);
            presenter->Render(*runtime);
        }
        return presenter->ReadPixels();
    }

    Engine::Vec2 OnScreen(Engine::Vec2 canvasPoint) const {
        return runtime->canvas.CanvasToScreen(canvasPoint);
    }
    // Inside the Play button, clear of its label.
    Engine::Vec2 PlayButtonPoint() const {
        const Engine::Rect rect = DemoPlayButtonRect();
        return OnScreen({rect.x + 30, rect.y + rect.height / 2});
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<Presenter> presenter;
    std::unique_ptr<Engine::Runtime> runtime;
};

TEST_P(RenderTest, DrawsTheSceneAndItsUi) {
    const auto image = Frame();
    KeepIfAsked(*image, "demo");
    ASSERT_EQ(image->width, 540);
    ASSERT_EQ(image->height, 960);

    std::set<int> colours;
    for (size_t i = 0; i < image->pixels.size(); i += 4) {
        colours.insert((image->pixels[i] >> 3) << 10 | (image->pixels[i + 1] >> 3) << 5 |
                       (image->pixels[i + 2] >> 3));
    }
    EXPECT_GT(colours.size(), 200u) << "the frame is nearly flat";

    // The camera's background shows between the wall and the title.
    const Engine::Color sky = runtime->MainCamera()->background;
    EXPECT_TRUE(Near(PixelAt(*image, {8, 300}),
                     {static_cast<int>(sky.r * 255), static_cast<int>(sky.g * 255),
                      static_cast<int>(sky.b * 255)},
                     3));
    // The Play button, in its own blue, and its white label.
    EXPECT_TRUE(Near(PixelAt(*image, PlayButtonPoint()), {51, 133, 245}, 4));
    const Engine::Rect play = DemoPlayButtonRect();
    int whiteInLabel = 0;
    for (float x = play.x; x < play.x + play.width; x += 4) {
        whiteInLabel += Brightness(PixelAt(*image, OnScreen({x, play.Center().y}))) > 700;
    }
    EXPECT_GT(whiteInLabel, 3) << "no text drawn on the button";
    // The 3D board lies in the middle band: many colours that are not the sky.
    int board = 0;
    for (int y = 450; y < 650; y += 5) {
        for (int x = 0; x < 540; x += 5) {
            board += !Near(PixelAt(*image, {static_cast<float>(x), static_cast<float>(y)}),
                           PixelAt(*image, {8, 300}), 12);
        }
    }
    EXPECT_GT(board, 500);
}

TEST_P(RenderTest, APressedButtonLooksDarkerAndSinksUnlessMotionIsReduced) {
    // An open list would take the press.
    Engine::GameObject* quality = runtime->CurrentScene().Find("Canvas/Quality");
    ASSERT_TRUE(quality);
    quality->GetComponent<Engine::Dropdown>()->expanded = false;
    const Engine::Rect play = DemoPlayButtonRect();
    // Just inside the button's left edge: uncovered while it is held small.
    const Engine::Vec2 edge = OnScreen({play.x + 3, play.y + play.height / 2});
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        runtime->accessibility.reducedMotion = reduced;
        const auto still = Frame();
        const Rgb before = PixelAt(*still, PlayButtonPoint());
        const Rgb edgeBefore = PixelAt(*still, edge);
        Engine::InputEvent press;
        press.type = Engine::InputEvent::Type::PointerDown;
        press.position = PlayButtonPoint();
        runtime->QueueInput(press);
        const auto pressed = Frame(1);
        KeepIfAsked(*pressed, reduced ? "pressed_reduced" : "pressed");
        const Rgb held = PixelAt(*pressed, PlayButtonPoint());
        EXPECT_LT(Brightness(held), Brightness(before) - 30);
        if (reduced) {
            EXPECT_LT(Brightness(PixelAt(*pressed, edge)), Brightness(edgeBefore) - 30)
                << "it moved";
        } else {
            EXPECT_FALSE(Near(PixelAt(*pressed, edge), held, 40))
                << "the edge is still the button's";
        }
        press.type = Engine::InputEvent::Type::PointerUp;
        runtime->QueueInput(press);
        const auto released = Frame(1);
        EXPECT_TRUE(Near(PixelAt(*released, PlayButtonPoint()), before, 2));
        EXPECT_TRUE(Near(PixelAt(*released, edge), edgeBefore, 2));
    }
}

TEST_P(RenderTest, RenderScaleAndMultisamplingFollowTheQualityLevel) {
    auto settings = std::make_shared<Engine::RenderSettings>();
    settings->renderScale = 0.5f;
    settings->msaaSamples = 1;
    runtime->quality.activeRenderSettings = settings;
    const auto image = Frame(1);
    EXPECT_EQ(image->width, 540);  // the window size, whatever the scale
    EXPECT_EQ(presenter->SceneTargetWidth(), 270);
    EXPECT_TRUE(Near(PixelAt(*image, PlayButtonPoint()), {51, 133, 245}, 4));

    // A scale that saves less than half of the pixels: on a software
    // rasteriser its own target costs more than the full-size frame.
    settings->renderScale = 0.75f;
    Frame(1);
    EXPECT_EQ(presenter->SceneTargetWidth(), presenter->Scene().SoftwareRasteriser() ? 540 : 405);
}

// A solid 64 x 64 picture made only when asked for; `gate`, when given,
// holds the maker back, like a slow decode.
std::shared_ptr<Engine::Texture> Deferred(std::shared_future<void> gate = {}) {
    auto texture = std::make_shared<Engine::Texture>();
    texture->make = [gate](Engine::Texture& into) {
        if (gate.valid()) gate.wait();
        into.width = into.height = 64;
        into.pixels.assign(64 * 64 * 4, 200);
        return true;
    };
    return texture;
}

// Deferred pictures show a placeholder until the background has made them,
// keep no pixels of their own, and stay within the budget by dropping the
// least recently drawn; screenshots make them at once.
TEST_P(RenderTest, DeferredPicturesArriveInTheBackgroundWithinABudget) {
    const size_t oneCopy = 64 * 64 * 4 * 4 / 3;
    TextureCache cache(oneCopy * 2 + oneCopy / 2);

    std::promise<void> release;
    const auto slow = Deferred(release.get_future().share());
    EXPECT_EQ(cache.Get(slow), cache.Placeholder()) << "a decode still running";
    cache.BeginFrame();
    EXPECT_EQ(cache.Get(slow), cache.Placeholder());
    EXPECT_EQ(cache.Waiting(), 1u);
    release.set_value();
    GLuint made = cache.Placeholder();
    for (int frame = 0; frame < 500 && made == cache.Placeholder(); ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        cache.BeginFrame();
        made = cache.Get(slow);
    }
    EXPECT_NE(made, cache.Placeholder());
    EXPECT_NE(made, cache.White());
    EXPECT_FALSE(slow->HasPixels()) << "only the GPU keeps a copy";

    const auto a = Deferred(), b = Deferred(), c = Deferred();
    cache.BeginFrame();
    cache.Get(a, TextureCache::Missing::MakeNow);
    cache.Get(b, TextureCache::Missing::MakeNow);
    cache.BeginFrame();
    cache.Get(c, TextureCache::Missing::MakeNow);
    cache.Get(b);
    cache.BeginFrame();  // four copies, room for two: `slow` and `a` were drawn longest ago
    EXPECT_FALSE(cache.IsResident(slow.get()));
    EXPECT_FALSE(cache.IsResident(a.get()));
    EXPECT_TRUE(cache.IsResident(b.get()));
    EXPECT_TRUE(cache.IsResident(c.get()));
    EXPECT_LE(cache.DeferredBytes(), oneCopy * 2);

    // Small quick ones (icons) are made on their first draw instead.
    const auto quick = Deferred();
    quick->makeWhenDrawn = true;
    const GLuint quickCopy = cache.Get(quick);
    EXPECT_NE(quickCopy, cache.Placeholder()) << "made on its first draw";
    EXPECT_NE(quickCopy, cache.White());
    EXPECT_FALSE(quick->HasPixels()) << "only the GPU keeps a copy";

    auto broken = std::make_shared<Engine::Texture>();
    broken->make = [](Engine::Texture&) { return false; };
    cache.SetMakeDeferredNow(true);
    cache.Get(broken);
    cache.FulfilAll();
    EXPECT_EQ(cache.Get(broken), cache.White()) << "a maker that fails draws plain white";
    EXPECT_NE(cache.Get(a), cache.Placeholder()) << "made at once for a screenshot";
}

// A frame that makes its pictures (a window's first, a screenshot) makes
// them on other threads beside its layout and draws: each is made once,
// however often it is asked for, and is in before the frame's draws end.
// One out of view is only made ahead: in the background, with no frame
// waiting for it, until it is asked for in view.
TEST_P(RenderTest, PicturesAreMadeBesideTheFrameOrAheadOutOfView) {
    TextureCache cache(64 * 64 * 4 * 16);
    std::atomic<int> made{0};
    auto counted = [&made](std::shared_future<void> gate = {}) {
        auto texture = std::make_shared<Engine::Texture>();
        texture->make = [gate, &made](Engine::Texture& into) {
            if (gate.valid()) gate.wait();
            ++made;
            into.width = into.height = 64;
            into.pixels.assign(64 * 64 * 4, 200);
            return true;
        };
        return texture;
    };

    cache.SetMakeDeferredNow(true);
    const auto shown = counted();
    const GLuint promised = cache.Get(shown);
    EXPECT_NE(promised, cache.Placeholder());
    EXPECT_NE(promised, cache.White());
    EXPECT_EQ(cache.Get(shown), promised) << "asked again in the same frame";
    cache.Fulfil(promised);
    EXPECT_EQ(made.load(), 1);
    EXPECT_FALSE(shown->HasPixels()) << "only the GPU keeps a copy";
    EXPECT_GT(cache.DeferredBytes(), 0u);
    cache.BeginFrame();
    EXPECT_EQ(cache.Get(shown), promised) << "kept for the frames after";

    std::promise<void> release;
    const auto neighbour = counted(release.get_future().share());
    EXPECT_EQ(cache.Get(neighbour, TextureCache::Missing::Ahead), cache.Placeholder())
        << "out of view, even in a frame that makes its pictures";
    EXPECT_EQ(cache.Waiting(), 0u) << "no frame waits for it";
    cache.SetMakeDeferredNow(false);
    EXPECT_EQ(cache.Get(neighbour), cache.Placeholder()) << "scrolled into view, still coming";
    EXPECT_EQ(cache.Waiting(), 1u) << "now frames come until it is in";
    release.set_value();
    for (int frame = 0; frame < 500 && cache.Waiting() > 0; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        cache.TakeMadeAhead();
        EXPECT_FALSE(cache.IsResident(neighbour.get())) << "in view: taken in by a drawn frame";
        cache.BeginFrame();
    }
    EXPECT_TRUE(cache.IsResident(neighbour.get()));
    EXPECT_EQ(made.load(), 2) << "made once, though asked for twice";

    // Made ahead and never scrolled to: a step drawing nothing takes it in.
    const auto unseen = counted();
    cache.Get(unseen, TextureCache::Missing::Ahead);
    for (int step = 0; step < 500 && cache.MakingAhead() > 0; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        cache.TakeMadeAhead();
    }
    EXPECT_TRUE(cache.IsResident(unseen.get()));
    EXPECT_EQ(cache.Waiting(), 0u);
}

// A picture whose file has not arrived yet (the page fetches most after its
// menu shows) is the placeholder however it is asked for, and its maker is
// not run on the header it has so far; once the file is there it is made.
TEST_P(RenderTest, APictureStillArrivingIsThePlaceholderUntilItsFileIsThere) {
    TextureCache cache(64 * 64 * 4 * 4);
    bool arriving = true;
    int made = 0;
    auto picture = std::make_shared<Engine::Texture>();
    picture->stillArriving = [&arriving] { return arriving; };
    picture->makeWhenDrawn = true;
    picture->make = [&made](Engine::Texture& into) {
        ++made;
        into.width = into.height = 64;
        into.pixels.assign(64 * 64 * 4, 200);
        return true;
    };
    for (const auto missing :
         {TextureCache::Missing::Placeholder, TextureCache::Missing::MakeNow}) {
        cache.BeginFrame();
        EXPECT_EQ(cache.Get(picture, missing), cache.Placeholder());
    }
    EXPECT_EQ(made, 0);
    EXPECT_EQ(cache.Waiting(), 0u) << "nothing to wait for until it arrives";
    arriving = false;
    cache.BeginFrame();
    const GLuint texture = cache.Get(picture);
    EXPECT_NE(texture, cache.Placeholder());
    EXPECT_NE(texture, cache.White());
    EXPECT_EQ(made, 1);

    // Its pixels went again before its maker ran (the page keeps decoded
    // pictures only a while): the placeholder meanwhile, not white, and
    // made once they are back.
    for (const auto missing :
         {TextureCache::Missing::Placeholder, TextureCache::Missing::MakeNow}) {
        // Set by the maker, which runs on a thread of its own off the page.
        std::atomic<bool> failed = false, back = false;
        auto gone = std::make_shared<Engine::Texture>();
        gone->stillArriving = [&] { return failed && !back; };
        gone->make = [&](Engine::Texture& into) {
            if (!back) {
                failed = true;
                return false;
            }
            into.width = into.height = 64;
            into.pixels.assign(64 * 64 * 4, 90);
            return true;
        };
        for (int frame = 0; frame < 2000 && !(failed && cache.Waiting() == 0); ++frame) {
            cache.BeginFrame();
            EXPECT_EQ(cache.Get(gone, missing), cache.Placeholder());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(failed);
        cache.BeginFrame();
        EXPECT_EQ(cache.Get(gone, missing), cache.Placeholder());
        back = true;
        GLuint drawn = cache.Placeholder();
        for (int frame = 0; frame < 2000 && drawn == cache.Placeholder(); ++frame) {
            cache.BeginFrame();
            drawn = cache.Get(gone, missing);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_NE(drawn, cache.Placeholder());
        EXPECT_NE(drawn, cache.White());
    }
}

// Over a frame with nothing in 3D, an opaque plain panel covering all of it
// is painted as a clear: it must look just as drawn, and whatever is not
// such a panel is still blended as usual.
TEST_P(RenderTest, AFullScreenPanelOverNothingIn3DLooksAsDrawn) {
    constexpr int kPanelScene = 7;
    runtime->RegisterScene(kPanelScene, [](Engine::Scene& scene) {
        Engine::GameObject& canvas = CanvasOverNothing(scene, {0, 0, 1, 1});
        Engine::GameObject& screen = canvas.AddChild("Screen");
        screen.AddComponent<Engine::UIRect>().stretch = true;
        screen.AddComponent<Engine::Image>().color = {0.9f, 0.6f, 0.2f, 1};
        Engine::GameObject& panel = screen.AddChild("Panel");
        panel.AddComponent<Engine::UIRect>().rect = {0, 0, 540, 540};
        panel.AddComponent<Engine::Image>().color = {0, 0, 0, 0.5f};
    });
    runtime->LoadSceneNow(kPanelScene);
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "kept frame" : "window");
        if (!kept && std::string(SDL_GetCurrentVideoDriver()) != "offscreen")
            GTEST_SKIP() << "a hidden window's pixels can be read back only offscreen";
        presenter->KeepFrames(kept);
        auto screen = runtime->CurrentScene().Find("Canvas/Screen")->GetComponent<Engine::Image>();
        screen->color.a = 1;
        auto image = Frame(1);
        KeepIfAsked(*image, kept ? "panel_kept" : "panel_window");
        EXPECT_TRUE(Near(PixelAt(*image, {530, 950}), {230, 153, 51}, 1));
        EXPECT_TRUE(Near(PixelAt(*image, {10, 10}), {115, 77, 26}, 2))
            << "the half-dark panel over it";
        screen->color.a = 0.5f;  // no longer covers what is under it
        image = Frame(1);
        EXPECT_TRUE(Near(PixelAt(*image, {530, 950}), {115, 77, 153}, 2));
    }
}

// Text laid out before the glyph atlas grows, in the same frame, still
// shows the glyphs it was laid out with.
TEST_P(RenderTest, TextBeforeTheAtlasGrowsInAFrameKeepsItsGlyphs) {
    constexpr int kTextScene = 7;
    runtime->RegisterScene(kTextScene, [](Engine::Scene& scene) {
        Engine::GameObject& canvas = CanvasOverNothing(scene, {0, 0, 0, 1});
        Engine::GameObject& small = canvas.AddChild("Small");
        small.AddComponent<Engine::UIRect>().rect = {0, 0, 1080, 200};
        auto& smallText = small.AddComponent<Engine::Text>();
        smallText.text = "Small words first";
        smallText.fontSize = 72;
        smallText.color = {1, 1, 1, 1};
        // Enough large glyphs to outgrow the first atlas in one frame.
        Engine::GameObject& large = canvas.AddChild("Large");
        large.AddComponent<Engine::UIRect>().rect = {0, 1000, 1080, 900};
        auto& largeText = large.AddComponent<Engine::Text>();
        largeText.text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        largeText.fontSize = 420;
        largeText.color = {1, 1, 1, 1};
        large.SetActive(false);
    });
    runtime->LoadSceneNow(kTextScene);
    auto top = [](const Engine::Texture& image) {
        return std::vector<std::uint8_t>(
            image.pixels.begin(),
            image.pixels.begin() + static_cast<size_t>(image.width) * 4 * 100);
    };
    const auto alone = Frame(1);
    runtime->CurrentScene().Find("Canvas/Large")->SetActive(true);
    const auto withLarge = Frame(1);
    KeepIfAsked(*withLarge, "atlas_grown");
    EXPECT_EQ(top(*withLarge), top(*alone));
    int lit = 0;
    for (size_t i = 0; i < withLarge->pixels.size(); i += 4) lit += withLarge->pixels[i] > 128;
    EXPECT_GT(lit, 20000) << "the large letters are drawn";
}

// A window's opening frame samples the glyph atlas as it samples pictures
// (a software rasteriser then compiles one shader variant for that frame);
// it must look just as the frames after it, which take the one-byte atlas,
// whether the atlas grows in that opening frame or holds glyphs from before.
TEST_P(RenderTest, TheOpeningFrameLooksAsTheFramesAfterIt) {
    constexpr int kTextScene = 7;
    for (const int largeSize : {420, 0}) {
        SCOPED_TRACE(largeSize);
        runtime->RegisterScene(kTextScene, [largeSize](Engine::Scene& scene) {
            Engine::GameObject& canvas = CanvasOverNothing(scene, {0.1f, 0.1f, 0.12f, 1});
            Engine::GameObject& panel = canvas.AddChild("Panel");
            panel.AddComponent<Engine::UIRect>().rect = {60, 60, 960, 400};
            auto& image = panel.AddComponent<Engine::Image>();
            image.color = {0.2f, 0.4f, 0.8f, 1};
            image.cornerRadius = 40;
            Engine::GameObject& label = panel.AddChild("Label");
            label.AddComponent<Engine::UIRect>().rect = {60, 60, 960, 400};
            auto& text = label.AddComponent<Engine::Text>();
            text.text = "Opening words";
            text.fontSize = 90;
            text.color = {1, 1, 1, 1};
            if (largeSize > 0) {
                Engine::GameObject& large = canvas.AddChild("Large");
                large.AddComponent<Engine::UIRect>().rect = {0, 1000, 1080, 900};
                auto& largeText = large.AddComponent<Engine::Text>();
                largeText.text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
                largeText.fontSize = static_cast<float>(largeSize);
                largeText.color = {1, 1, 1, 1};
            }
        });
        runtime->LoadSceneNow(kTextScene);
        presenter->DrawOpeningFrame(true);
        const auto opening = Frame(1);
        presenter->DrawOpeningFrame(false);
        presenter->CompileAhead();
        const auto after = Frame(2);  // both one-byte copies in use
        KeepIfAsked(*opening, "opening_frame");
        EXPECT_TRUE(opening->pixels == after->pixels);
        int lit = 0;
        for (size_t i = 0; i < after->pixels.size(); i += 4) lit += after->pixels[i] > 200;
        EXPECT_GT(lit, 2000) << "the words are drawn";
    }
}

// A linked program comes back from the cache folder on the next build; a
// damaged file, or another program's, is passed over and compiled again.
TEST_P(RenderTest, ProgramsComeBackFromTheCacheFolder) {
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("ringfolio_programs_" + std::to_string(getpid()) + (GetParam() ? "_gles" : "_gl"));
    std::filesystem::remove_all(dir);
    const std::string header = ShaderHeader();
    const std::string vertex = header + "void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
    const std::string fragment = header + "out vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";
    const std::string otherFragment =
        header + "out vec4 colour;\nvoid main() { colour = vec4(0.5); }\n";
    std::string error;
    const CachedProgram first = BuildCachedProgram(vertex, fragment, dir, &error);
    ASSERT_NE(first.program, 0u) << error;
    EXPECT_FALSE(first.loaded);
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats == 0) GTEST_SKIP() << "this driver gives no program binaries";
    const CachedProgram again = BuildCachedProgram(vertex, fragment, dir, &error);
    EXPECT_TRUE(again.loaded);
    EXPECT_NE(again.program, 0u);
    const CachedProgram other = BuildCachedProgram(vertex, otherFragment, dir, &error);
    EXPECT_FALSE(other.loaded) << "another program's file is not taken";

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 2u) << "one file a program, nothing left half-written";
    for (const auto& file : files) {
        const auto size = std::filesystem::file_size(file);
        std::filesystem::resize_file(file, size / 2);
    }
    const CachedProgram damaged = BuildCachedProgram(vertex, fragment, dir, &error);
    EXPECT_FALSE(damaged.loaded);
    EXPECT_NE(damaged.program, 0u);
    EXPECT_TRUE(BuildCachedProgram(vertex, fragment, dir, &error).loaded) << "written again";
    std::ofstream(files[0], std::ios::binary | std::ios::trunc) << "RFPB";
    std::ofstream(files[1], std::ios::binary | std::ios::trunc) << "RFPB";
    EXPECT_FALSE(BuildCachedProgram(vertex, fragment, dir, &error).loaded);

    const CachedProgram broken = BuildCachedProgram(vertex, header + "not a shader", dir, &error);
    EXPECT_EQ(broken.program, 0u);
    EXPECT_NE(error.find("fragment shader"), std::string::npos) << error;
    for (GLuint program : {first.program, again.program, other.program, damaged.program})
        glDeleteProgram(program);
    std::filesystem::remove_all(dir);
}

// An entry that is not a small regular file is passed over unread (a
// symlink to /dev/zero once ran to bad_alloc), and a folder others may
// write to is not used at all.
TEST_P(RenderTest, TheCacheReadsOnlySmallPlainFilesInAPrivateFolder) {
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("ringfolio_planted_" + std::to_string(getpid()) + (GetParam() ? "_gles" : "_gl"));
    std::filesystem::remove_all(dir);
    const std::string header = ShaderHeader();
    const std::string vertex = header + "void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
    const std::string fragment =
        header + "out vec4 colour;\nvoid main() { colour = vec4(0.25); }\n";
    std::string error;
    std::vector<GLuint> programs{BuildCachedProgram(vertex, fragment, dir, &error).program};
    ASSERT_NE(programs[0], 0u) << error;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats == 0) GTEST_SKIP() << "this driver gives no program binaries";
    ASSERT_EQ(std::filesystem::status(dir).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    std::filesystem::path entry;
    for (const auto& each : std::filesystem::directory_iterator(dir)) entry = each.path();
    ASSERT_FALSE(entry.empty());

    const auto build = [&] {
        const CachedProgram built = BuildCachedProgram(vertex, fragment, dir, &error);
        programs.push_back(built.program);
        EXPECT_NE(built.program, 0u) << error;
        return built.loaded;
    };
    const auto plant = [&](const std::function<void()>& make) {
        std::filesystem::remove(entry);
        make();
    };
    plant([&] { std::filesystem::create_symlink("/dev/zero", entry); });
    EXPECT_FALSE(build()) << "a symlink is not followed";
    EXPECT_FALSE(std::filesystem::is_symlink(entry)) << "and the entry written again in its place";
    EXPECT_TRUE(build());
    plant([&] {
        std::ofstream(entry) << "RFPB";
        std::filesystem::resize_file(entry, 1536ull << 20);
    });
    EXPECT_FALSE(build()) << "1.5 GB (sparse) is refused by its size";

    EXPECT_TRUE(build());
    std::filesystem::permissions(dir, std::filesystem::perms::all);
    EXPECT_FALSE(build()) << "a folder anyone may write to is not read";
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    EXPECT_TRUE(build());
    for (GLuint program : programs) glDeleteProgram(program);
    std::filesystem::remove_all(dir);
}

// Frames normally go straight to the window; a kept frame must show the same.
TEST_P(RenderTest, TheWindowShowsWhatAKeptFrameShows) {
    if (std::string(SDL_GetCurrentVideoDriver()) != "offscreen")
        GTEST_SKIP() << "a hidden window's pixels can be read back only offscreen";
    Frame(2);
    presenter->Render(*runtime);
    const auto kept = presenter->ReadPixels();
    presenter->KeepFrames(false);
    presenter->Render(*runtime);
    const auto direct = presenter->ReadPixels();
    ASSERT_EQ(direct->width, kept->width);
    ASSERT_EQ(direct->height, kept->height);
    size_t differing = 0;
    int worst = 0;
    for (size_t i = 0; i < kept->pixels.size(); ++i) {
        const int difference = std::abs(kept->pixels[i] - direct->pixels[i]);
        differing += difference > 1;  // llvmpipe rounds blends by a step now and then
        worst = std::max(worst, difference);
    }
    EXPECT_EQ(differing, 0u) << "worst difference " << worst;
}

// A presenter that draws as on a GPU (each quality level's own target),
// redrawing all of the view every frame when `whole`.
std::unique_ptr<Presenter> GpuPathPresenter(Window& window, bool whole) {
    setenv("RINGFOLIO_GPU_PATH", "1", 1);
    if (whole) setenv("RINGFOLIO_REDRAW_WHOLE", "1", 1);
    std::string error;
    auto presenter = Presenter::Create(window, &error);
    unsetenv("RINGFOLIO_GPU_PATH");
    unsetenv("RINGFOLIO_REDRAW_WHOLE");
    if (presenter) presenter->KeepFrames(true);
    return presenter;
}

// The view is kept between frames and drawn again only where something
// changed: at every quality level that picture is the one a whole redraw
// makes, pixel for pixel, through moves, a colour change, a new picture, a
// ring going and coming back, and frames where nothing changed.
TEST_P(RenderTest, AViewRedrawnOnlyWhereItChangedIsTheWholeRedrawsPicture) {
    auto kept = GpuPathPresenter(*window, false);
    auto whole = GpuPathPresenter(*window, true);
    ASSERT_TRUE(kept && whole);
    Engine::Camera* camera = runtime->MainCamera();
    camera->gradient = true;  // the sky's bands cleared in part too
    camera->backgroundTop = {0.95f, 0.80f, 0.85f, 1};
    std::vector<Engine::GameObject*> rings;
    runtime->CurrentScene().ForEachObject([&](Engine::GameObject& object) {
        if (object.Name() == "Ring") rings.push_back(&object);
    });
    ASSERT_GE(rings.size(), 3u);

    struct Level {
        float scale;
        int samples;
    };
    const Level levels[] = {{1, 4}, {1, 2}, {0.75f, 1}, {0.5f, 2}};
    const std::function<void()> changes[] = {
        [] {},  // the demo's own motion only
        [&] { rings[0]->GetTransform().localPosition += Engine::Vec3(0.05f, 0.3f, 0); },
        [&] {
            rings[1]->GetComponent<Engine::Renderer>()->GetMaterial().color = {1, 0, 1, 1};
        },
        [&] {
            auto red = std::make_shared<Engine::Texture>();
            red->width = red->height = 4;
            red->pixels.assign(4 * 4 * 4, 255);
            for (size_t i = 1; i < red->pixels.size(); i += 4)
                red->pixels[i] = red->pixels[i + 1] = 0;
            for (const auto& child : rings[0]->Children()) {
                if (auto* band = child->GetComponent<Engine::Renderer>())
                    band->GetMaterial().SetTexture("_BaseMap", red);
            }
        },
        [&] { rings[2]->SetActive(false); },
        [&] { rings[2]->SetActive(true); },
    };
    for (const Level& level : levels) {
        SCOPED_TRACE(testing::Message()
                     << "scale " << level.scale << ", " << level.samples << " samples");
        auto settings = std::make_shared<Engine::RenderSettings>();
        settings->renderScale = level.scale;
        settings->msaaSamples = level.samples;
        runtime->quality.activeRenderSettings = settings;
        kept->Render(*runtime);
        bool someInPart = false;
        for (size_t step = 0; step < std::size(changes); ++step) {
            SCOPED_TRACE(testing::Message() << "change " << step);
            changes[step]();
            runtime->RunFrame(1.0 / 60);
            kept->Render(*runtime);
            const double share = kept->Scene().RedrawnShare();
            someInPart = someInPart || (share > 0 && share < 1);
            const auto inPart = kept->ReadPixels();
            whole->Render(*runtime);
            const auto drawnWhole = whole->ReadPixels();
            ASSERT_EQ(inPart->pixels.size(), drawnWhole->pixels.size());
            EXPECT_TRUE(inPart->pixels == drawnWhole->pixels) << "share redrawn " << share;
            EXPECT_EQ(whole->Scene().RedrawnShare(), 1.0);
        }
        EXPECT_TRUE(someInPart);
        // Nothing moved since: nothing is drawn again, and the picture stays.
        const auto before = kept->ReadPixels();
        kept->Render(*runtime);
        EXPECT_EQ(kept->Scene().RedrawnShare(), 0.0);
        EXPECT_TRUE(kept->ReadPixels()->pixels == before->pixels);
    }
}

// What the camera cannot see is not drawn, and leaves the picture alone; a
// scene without renderers gets no 3D pass, only its background.
TEST_P(RenderTest, DrawsOnlyWhatTheCameraSees) {
    const auto before = Frame(2);
    const int inView = presenter->Scene().InView();
    Engine::GameObject* wall = nullptr;
    runtime->CurrentScene().ForEachObject([&](Engine::GameObject& object) {
        if (!wall && object.GetComponent<Engine::Renderer>()) wall = &object;
    });
    ASSERT_TRUE(wall);
    runtime->CurrentScene().Instantiate(*wall, {400, 0, 0}, {1, 0, 0, 0});
    const auto after = Frame(1);
    EXPECT_EQ(presenter->Scene().InView(), inView);
    EXPECT_GE(presenter->Scene().Culled(), 1);
    EXPECT_TRUE(Near(PixelAt(*after, PlayButtonPoint()), PixelAt(*before, PlayButtonPoint()), 2));

    runtime->CurrentScene().ForEachObject([](Engine::GameObject& object) {
        if (auto* renderer = object.GetComponent<Engine::Renderer>()) renderer->SetEnabled(false);
    });
    const auto empty = Frame(1);
    EXPECT_EQ(presenter->Scene().DrawCalls(), 0);
    const Engine::Color sky = runtime->MainCamera()->background;
    EXPECT_TRUE(Near(PixelAt(*empty, {270, 550}),
                     {static_cast<int>(sky.r * 255), static_cast<int>(sky.g * 255),
                      static_cast<int>(sky.b * 255)},
                     3));
}

// A landscape window: the landscape canvas fits it (the same units on
// their side, so 0.5 px a unit here); the demo's UI is a portrait column at
// its left, and the 3D view fills the rest of the window.
TEST_P(RenderTest, CanvasFitsAResizedWindow) {
    SDL_SetWindowSize(window->Handle(), 960, 540);
    int width = 0, height = 0;
    window->Size(width, height);
    if (width != 960 || height != 540) GTEST_SKIP() << "this video driver cannot resize windows";
    runtime->SetScreenSize({960, 540});
    const auto image = Frame(1);
    KeepIfAsked(*image, "landscape");
    ASSERT_EQ(image->width, 960);
    ASSERT_EQ(image->height, 540);
    EXPECT_NEAR(runtime->canvas.Scale(), 960.0f / Engine::kLandscapeCanvasWidth, 1e-6f);
    const Engine::Vec2 canvasLeft = OnScreen({0, 0});
    EXPECT_NEAR(canvasLeft.x, 0, 1e-3f);
    const Engine::Vec2 columnRight = OnScreen({Engine::kCanvasWidth, 0});
    const Rgb outside = PixelAt(*image, {(columnRight.x + 960) / 2, 300});
    EXPECT_FALSE(Near(outside, {51, 133, 245}, 30));
}

// Half size by 2x2 averages: smaller to keep, and calmer at edges.
Engine::Texture Halved(const Engine::Texture& image) {
    Engine::Texture half;
    half.width = image.width / 2;
    half.height = image.height / 2;
    half.pixels.resize(static_cast<size_t>(half.width) * half.height * 4);
    for (int y = 0; y < half.height; ++y) {
        for (int x = 0; x < half.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        sum += image.pixels[((2 * y + dy) * image.width + 2 * x + dx) * 4 + c];
                    }
                }
                half.pixels[(y * half.width + x) * 4 + c] = static_cast<std::uint8_t>(sum / 4);
            }
        }
    }
    return half;
}

// Against a picture made on the Mesa release CI uses; elsewhere rasterising
// may differ in detail, so the check applies only there.
// RINGFOLIO_UPDATE_REFERENCE=1 writes a new reference after a deliberate change.
TEST_P(RenderTest, MatchesTheReferenceOnTheCiMesa) {
    constexpr const char* kReferenceMesa = "Mesa 22.3.6";
    const std::string path = std::string(RINGFOLIO_TEST_DATA) + "/demo_reference.png";
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version || !std::strstr(version, kReferenceMesa)) {
        GTEST_SKIP() << "reference made on " << kReferenceMesa << ", this is " << version;
    }
    const Engine::Texture frame = Halved(*Frame(30));
    if (const char* update = std::getenv("RINGFOLIO_UPDATE_REFERENCE"); update && *update == '1') {
        if (!GetParam()) {
            ASSERT_TRUE(Engine::SavePng(path, frame));
        }
        GTEST_SKIP() << "reference written to " << path;
    }
    std::string error;
    const auto reference = Engine::LoadPng(path, &error);
    ASSERT_TRUE(reference) << error;
    ASSERT_EQ(reference->width, frame.width);
    ASSERT_EQ(reference->height, frame.height);
    long total = 0;
    int far = 0;
    for (size_t i = 0; i < frame.pixels.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int difference = std::abs(frame.pixels[i + c] - reference->pixels[i + c]);
            total += difference;
            worst = std::max(worst, difference);
        }
        far += worst > 48;
    }
    const double pixels = static_cast<double>(frame.pixels.size() / 4);
    EXPECT_LT(total / (pixels * 3), 1.5) << "mean difference per channel";
    EXPECT_LT(far / pixels, 0.005) << "share of pixels far from the reference";
}

INSTANTIATE_TEST_SUITE_P(Contexts, RenderTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? "Gles3" : "DesktopGl";
                         });

}  // namespace
}  // namespace Frontend

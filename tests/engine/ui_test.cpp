/*
 * Drives the UI widgets as a player would and checks what their listeners and fields report. The
 * fixture builds a canvas with a button, a slider, a dropdown and a hidden overlay; input is
 * queued in screen pixels and takes effect when a frame runs. Tests give positions in canvas units
 * and let the fixture convert them. The anchor test at the end builds its own scene and checks
 * layout for several screen sizes and safe insets.
 */
#include <gtest/gtest.h>

#include "engine_fixtures.h"

using Engine::Button;
using Engine::Dropdown;
using Engine::GameObject;
using Engine::Rect;
using Engine::Scene;
using Engine::Slider;
using Engine::Vec2;

namespace {

// Adds a child with a UIRect in canvas units, given as x, y, width and height. The caller adds the
// component that makes it a particular widget.
GameObject& Widget(GameObject& parent, const char* name, Rect rect) {
    GameObject& object = parent.AddChild(name);
    object.AddComponent<Engine::UIRect>().rect = rect;
    return object;
}

struct UITest : ::testing::Test {
    std::vector<std::string> journal;  // outlives the runner's scene
    Engine::HeadlessRunner runner;
    GameObject* canvas = nullptr;
    Button* button = nullptr;
    Slider* slider = nullptr;
    Dropdown* dropdown = nullptr;
    GameObject* overlay = nullptr;
    std::vector<float> sliderChanges;
    std::vector<int> dropdownChanges;
    int clicks = 0;

    // The listeners capture the fixture and only record what happened, so a test can check both
    // how often they ran and with which values.
    void SetUp() override {
        EngineTest::LoadScene(runner, [this](Scene& scene) {
            canvas = &scene.CreateObject("canvas");
            canvas->AddComponent<Engine::Canvas>();
            canvas->AddComponent<Engine::UIRect>().stretch = true;
            GameObject& buttonObject = Widget(*canvas, "button", {100, 100, 400, 200});
            buttonObject.AddComponent<Engine::Image>();
            button = &buttonObject.AddComponent<Button>();
            button->AddListener([this] { ++clicks; });
            buttonObject.AddChild("label").AddComponent<Engine::Text>().text = "Play";
            GameObject& sliderObject = Widget(*canvas, "slider", {100, 400, 800, 100});
            slider = &sliderObject.AddComponent<Slider>();
            slider->minValue = 0;
            slider->maxValue = 100;
            slider->AddListener([this](float value) { sliderChanges.push_back(value); });
            GameObject& dropdownObject = Widget(*canvas, "dropdown", {100, 600, 400, 100});
            dropdown = &dropdownObject.AddComponent<Dropdown>();
            dropdown->options = {"Low", "Medium", "High"};
            dropdown->AddListener([this](int value) { dropdownChanges.push_back(value); });
            // Added after the other widgets, so it is drawn over them once a test activates it. It
            // starts inactive and the other tests can press through to the widgets.
            overlay = &Widget(*canvas, "overlay", {});
            overlay->GetComponent<Engine::UIRect>()->stretch = true;
            overlay->AddComponent<Engine::Image>().color = {0, 0, 0, 0.5f};
            overlay->SetActive(false);
        });
        runner.Frames(1);
    }
    Vec2 Screen(Vec2 canvasPoint) const {
        return runner.runtime.canvas.CanvasToScreen(canvasPoint);
    }
    // Press and Release run one frame each, so a click made of the two spans two frames.
    void Press(Vec2 canvasPoint) {
        runner.runtime.QueueInput({Engine::InputEvent::Type::PointerDown, Screen(canvasPoint)});
        runner.Frames(1);
    }
    void Release(Vec2 canvasPoint) {
        runner.runtime.QueueInput({Engine::InputEvent::Type::PointerUp, Screen(canvasPoint)});
        runner.Frames(1);
    }
};

}  // namespace

TEST_F(UITest, SliderValueFromCodeIsLimitedAndRunsTheActionOnlyWhenItChanges) {
    // The steps build on one another: 150 is limited to 100 and runs the action, then 120 is
    // limited to 100 as well, changes nothing and stays silent.
    const struct {
        float set;
        float value;
        bool runs;
    } steps[] = {
        {50, 50, true}, {50, 50, false}, {150, 100, true}, {120, 100, false}, {-3, 0, true}};
    for (const auto& step : steps) {
        // Cleared for each step, so the count below belongs to that step alone.
        sliderChanges.clear();
        slider->SetValue(step.set);
        EXPECT_EQ(slider->Value(), step.value) << step.set;
        EXPECT_EQ(sliderChanges.size(), step.runs ? 1u : 0u) << step.set;
    }
    slider->wholeNumbers = true;
    slider->SetValue(10.6f);
    EXPECT_EQ(slider->Value(), 11);
}

TEST_F(UITest, DropdownValueIsLimitedToItsOptions) {
    dropdown->SetValue(2);
    dropdown->SetValue(7);
    dropdown->SetValue(-1);
    // 7 is limited to 2, the last index, which is already set, so it adds no entry; -1 is limited
    // to 0 and does.
    EXPECT_EQ(dropdownChanges, (std::vector<int>{2, 0}));
    // Opening the list and choosing an option.
    Press({300, 650});
    Release({300, 650});
    EXPECT_TRUE(dropdown->expanded);
    // The option is taken on the press itself; no release follows. Index 1 is "Medium".
    Press(dropdown->OptionRect(1).Center());
    EXPECT_FALSE(dropdown->expanded);
    EXPECT_EQ(dropdown->Value(), 1);
}

TEST_F(UITest, ClickIsPressAndReleaseOnTheSameInteractableButton) {
    // (300, 200) is the centre of the button's rect: 100 + 400 / 2 and 100 + 200 / 2.
    Press({300, 200});
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(clicks, 0);
    Release({300, 200});
    EXPECT_EQ(clicks, 1);

    Press({300, 200});
    Release({900, 1800});  // dragged off
    EXPECT_EQ(clicks, 1);

    // A press and release in the right place must still not count while the button is not
    // interactable.
    button->interactable = false;
    Press({300, 200});
    Release({300, 200});
    EXPECT_EQ(clicks, 1);
}

// The knob (90 units) stops under the finger: its centre travels from 45
// units in from either end of the 800-unit rect.
TEST_F(UITest, SliderFollowsADrag) {
    // The knob's centre can travel 800 - 90 = 710 units, from x 145 to x 855. A quarter of the way
    // is 322.5, which on a range of 0 to 100 gives 25.
    Press({100 + 45 + 0.25f * 710, 450});
    EXPECT_NEAR(slider->Value(), 25, 1e-3f);
    // The move comes with no release before it, so the slider is still held. Three quarters of the
    // travel is x 677.5.
    runner.runtime.QueueInput(
        {Engine::InputEvent::Type::PointerMove, Screen({100 + 45 + 0.75f * 710, 450})});
    runner.Frames(1);
    EXPECT_NEAR(slider->Value(), 75, 1e-3f);
    Release({100 + 45 + 0.75f * 710, 450});
}

TEST_F(UITest, AnOverlayBlocksWidgetsButNotPressesOnColliders) {
    Scene& scene = runner.runtime.CurrentScene();
    auto& camera = scene.CreateObject("camera");
    camera.AddComponent<Engine::Camera>();
    camera.GetTransform().localPosition = {0, 0, -10};
    GameObject& ring = scene.CreateObject("ring");
    // 20 units wide and high at the origin, 10 units in front of the camera, so that a press away
    // from the screen's centre still meets it.
    ring.AddComponent<Engine::BoxCollider>().size = {20, 20, 1};
    ring.AddComponent<EngineTest::Recorder>(&journal, "ring");
    runner.Frames(1);

    overlay->SetActive(true);
    Press({300, 200});
    Release({300, 200});
    EXPECT_EQ(clicks, 0) << "the overlay takes the press";
    // The press reaches the ring although the overlay took it from the button, and press and
    // release together leave one entry.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "ring.pointer"), 1);
}

TEST_F(UITest, TheBackActionPressesTheTopmostButtonThatAnswersToIt) {
    auto back = [this] {
        runner.runtime.QueueInput({Engine::InputEvent::Type::Back, Vec2(0)});
        runner.Frames(1);
    };
    // None of the widgets has respondsToBack set at this point, so the action finds nothing to
    // press.
    back();
    EXPECT_EQ(clicks, 0) << "no button answers to it yet";

    button->respondsToBack = true;
    // The dialog's rect does not overlap the button's, so what puts it on top is being added to
    // the canvas later, not covering the other.
    GameObject& dialog = Widget(*canvas, "dialogBack", {600, 100, 200, 100});
    int dialogClicks = 0;
    auto& dialogButton = dialog.AddComponent<Button>();
    dialogButton.respondsToBack = true;
    dialogButton.AddListener([&dialogClicks] { ++dialogClicks; });
    back();
    EXPECT_EQ(dialogClicks, 1) << "the one drawn last is on top";
    EXPECT_EQ(clicks, 0);

    // The first back finds the dialog's button greyed out, the second finds its object inactive.
    // Each falls through to the button below, which gives the two clicks.
    dialogButton.interactable = false;
    back();
    dialog.SetActive(false);
    back();
    EXPECT_EQ(dialogClicks, 1);
    EXPECT_EQ(clicks, 2) << "a greyed-out or hidden button is passed over";

    // The button still answers to back, so an unchanged click count shows that the list used the
    // action up.
    dropdown->expanded = true;
    back();
    EXPECT_FALSE(dropdown->expanded) << "an open list closes first";
    EXPECT_EQ(clicks, 2);
}

namespace {

// On a screen taller than the reference canvas, top- and bottom-anchored
// widgets keep their distance to that edge, others stay centred, and a
// full-screen overlay covers the whole screen; in landscape all stay in the
// centred column. Safe insets (a notch, a home bar) move anchored widgets
// off them, never the centred ones or the overlay.
TEST(UIAnchors, WidgetsFollowTheEdgeTheyAreAnchoredTo) {
    using Anchor = Engine::UIRect::Anchor;
    // One screen to lay out: its size in pixels, the widget's anchor, and where the widget's top
    // edge must land. Insets default to none.
    struct Case {
        Vec2 screen;
        Anchor anchor;
        float expectedTop;  // screen pixels
        Engine::SafeInsets insets{};
    };
    Engine::HeadlessRunner runner;
    Engine::UIRect* rect = nullptr;
    Engine::UIRect* overlay = nullptr;
    EngineTest::LoadScene(runner, [&](Scene& scene) {
        GameObject& canvas = scene.CreateObject("canvas");
        canvas.AddComponent<Engine::Canvas>();
        GameObject& screenFill = canvas.AddChild("fill");
        overlay = &screenFill.AddComponent<Engine::UIRect>();
        overlay->stretch = true;
        // The widget's top is 40 units down, which is 20 px at scale 0.5. On the 1200 px screen
        // that gives 20 for top, 120 + 20 = 140 for middle and 240 + 20 = 260 for bottom. Insets
        // of 44 and 30 px then turn the top into 64 and the bottom into 230.
        rect = Widget(screenFill, "anchored", {100, 40, 200, 100}).GetComponent<Engine::UIRect>();
    });
    // 540x1200: scale 0.5, the canvas is 960 px tall with 120 px above and below.
    for (const Case& c :
         {Case{{540, 960}, Anchor::Top, 20}, Case{{540, 1200}, Anchor::Top, 20},
          Case{{540, 1200}, Anchor::Middle, 140}, Case{{540, 1200}, Anchor::Bottom, 260},
          // Landscape: the landscape canvas fits exactly, 0.5 px a unit.
          Case{{960, 540}, Anchor::Top, 20}, Case{{540, 1200}, Anchor::Top, 20 + 44, {44, 30}},
          Case{{540, 1200}, Anchor::Middle, 140, {44, 30}},
          Case{{540, 1200}, Anchor::Bottom, 260 - 30, {44, 30}},
          Case{{540, 960}, Anchor::Top, 20 + 44, {44, 30}}}) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " anchor "
                                        << static_cast<int>(c.anchor));
        // No frame runs between these changes and the checks, so CanvasRect and CanvasToScreen
        // have to answer for the new screen, insets and anchor at once.
        runner.runtime.SetScreenSize(c.screen);
        runner.runtime.canvas.safeInsets = c.insets;
        rect->anchor = c.anchor;
        const Vec2 top =
            runner.runtime.canvas.CanvasToScreen({rect->CanvasRect().x, rect->CanvasRect().y});
        EXPECT_NEAR(top.y, c.expectedTop, 0.01f);
        // The overlay's top edge must land on pixel 0 and its right edge on the screen's full
        // width, whatever the insets are.
        const Rect cover = overlay->CanvasRect();
        EXPECT_NEAR(runner.runtime.canvas.CanvasToScreen({cover.x, cover.y}).y, 0, 0.01f);
        EXPECT_NEAR(
            runner.runtime.canvas.CanvasToScreen({cover.x + cover.width, cover.y + cover.height}).x,
            c.screen.x, 0.01f);
    }
}

}  // namespace

/*
 * Drives a paged carousel through a headless runner and checks where its panels lie, which panel
 * it targets and which presses reach the buttons on them. A helper builds the scene with copies of
 * one hidden template, and the tests then change the target, remove panels or queue pointer input
 * and run frames to let the result take effect. The target index changes at once while positions
 * follow over frames, so tests check the target straight after a call and positions only after
 * frames have run. Positions are in canvas units, on a canvas 1080 wide.
 */
#include <gtest/gtest.h>

#include "engine/ui/scroll_snap.h"
#include "engine_fixtures.h"

using Engine::GameObject;
using Engine::HeadlessRunner;
using Engine::PagedScrollSnap;
using Engine::Scene;
using Engine::UIRect;

namespace {

// A full-width carousel of `count` panels made from a hidden 400-wide template.
struct Carousel {
    // The runner owns the scene, so the two pointers below stay valid only as long as this struct
    // does.
    HeadlessRunner runner;
    PagedScrollSnap* snap = nullptr;
    GameObject* panelTemplate = nullptr;

    explicit Carousel(int count) {
        EngineTest::LoadScene(runner, [&](Scene& scene) {
            GameObject& canvas = scene.CreateObject("Canvas");
            canvas.AddComponent<Engine::Canvas>();
            canvas.AddComponent<UIRect>().stretch = true;
            GameObject& view = canvas.AddChild("Carousel");
            // The view starts at 500 and is 600 high, so the panels' centre lies at 500 + 300 =
            // 800.
            view.AddComponent<UIRect>().rect = {0, 500, 1080, 600};
            snap = &view.AddComponent<PagedScrollSnap>();
            panelTemplate = &canvas.AddChild("Panel");
            panelTemplate->AddComponent<UIRect>().rect = {0, 0, 400, 300};
            panelTemplate->AddComponent<Engine::Button>();
            panelTemplate->SetActive(false);
            for (int i = 0; i < count; ++i) {
                // The one template is renamed before each copy is made, so the copies are called
                // Panel0, Panel1 and so on, in order.
                panelTemplate->SetName("Panel" + std::to_string(i));
                snap->AddToBack(*panelTemplate);
            }
        });
    }

    // A panel that is settled in view gives 540, the middle of the 1080-wide view; its neighbours
    // lie 1080 to either side.
    float CentreX(int panel) const {
        return snap->Panels()[static_cast<size_t>(panel)]
            ->GetComponent<UIRect>()
            ->CanvasRect()
            .Center()
            .x;
    }
};

}  // namespace

TEST(ScrollSnap, PanelsAreActiveCopiesSideBySideOnePagePerPanel) {
    Carousel carousel(3);
    ASSERT_EQ(carousel.snap->NumberOfPanels(), 3);
    EXPECT_EQ(carousel.snap->Panels()[2]->Name(), "Panel2");
    EXPECT_TRUE(carousel.snap->Panels()[0]->ActiveInHierarchy());
    // Adding copies must not switch the template on, or it would show up as an extra panel.
    EXPECT_FALSE(carousel.panelTemplate->ActiveSelf());
    EXPECT_FLOAT_EQ(carousel.CentreX(0), 540);
    EXPECT_FLOAT_EQ(carousel.CentreX(1), 540 + 1080);
    EXPECT_FLOAT_EQ(carousel.snap->Panels()[0]->GetComponent<UIRect>()->CanvasRect().Center().y,
                    800);
}

TEST(ScrollSnap, GoToPanelTargetsAtOnceAndSlidesThereExactly) {
    Carousel carousel(3);
    carousel.runner.Frames(1);  // once shown, moves slide
    carousel.snap->GoToPanel(2);
    EXPECT_EQ(carousel.snap->TargetPanel(), 2);
    carousel.runner.Frames(1);
    EXPECT_GT(carousel.CentreX(2), 540);  // still on its way
    carousel.runner.Seconds(1);
    EXPECT_FLOAT_EQ(carousel.CentreX(2), 540);
    // The neighbour has moved by the same amount, to -540, so the panels travel as one row.
    EXPECT_FLOAT_EQ(carousel.CentreX(1), 540 - 1080);
}

TEST(ScrollSnap, UnderReducedMotionThePanelIsThereAtOnceAndFadesIn) {
    Carousel carousel(3);
    // The setting is on before the move is asked for, so one frame is enough here, where a slide
    // would still be under way.
    carousel.runner.runtime.accessibility.reducedMotion = true;
    carousel.runner.Frames(1);
    carousel.snap->GoToPanel(2);
    carousel.runner.Frames(1);
    EXPECT_FLOAT_EQ(carousel.CentreX(2), 540);
    // The fade is played by an animator on the carousel object itself, not on the panel.
    const auto* fade = carousel.snap->GetGameObject().GetComponent<Engine::Animator>();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->currentState, "FadeIn");
}

TEST(ScrollSnap, AControlComingIntoViewShowsItsTargetAtOnce) {
    Carousel carousel(3);
    GameObject& view = carousel.snap->GetGameObject();
    // While the view is hidden no slide can be seen, so the target set now must already be in
    // place on the first frame after it is shown.
    view.SetActive(false);
    carousel.snap->GoToPanel(2);
    view.SetActive(true);
    carousel.runner.Frames(1);
    EXPECT_FLOAT_EQ(carousel.CentreX(2), 540);
}

TEST(ScrollSnap, GoToPanelStaysWithinThePanels) {
    struct Case {
        int panels;
        int asked;
        int target;
    };
    // A request below zero gives the first panel and one past the end gives the last, so 3 of 3
    // becomes 2; with no panels the target is 0.
    for (const Case& each : {Case{3, -1, 0}, Case{3, 3, 2}, Case{3, 1, 1}, Case{0, 2, 0}}) {
        Carousel carousel(each.panels);
        carousel.snap->GoToPanel(each.asked);
        EXPECT_EQ(carousel.snap->TargetPanel(), each.target)
            << each.panels << " panels, asked " << each.asked;
    }
}

TEST(ScrollSnap, RemovingTheFrontShrinksAtOnceAndDestroysAtFrameEnd) {
    Carousel carousel(3);
    carousel.snap->GoToPanel(2);
    GameObject* front = carousel.snap->Panels()[0].Get();
    // The reference turns false once the object is destroyed, which the raw pointer could not
    // tell.
    Engine::Ref<GameObject> frontRef(front);
    carousel.snap->RemoveFromFront();
    EXPECT_EQ(carousel.snap->NumberOfPanels(), 2);
    EXPECT_EQ(carousel.snap->Panels()[0]->Name(), "Panel1");
    // The targeted panel is still Panel2; its index drops from 2 to 1 because the row lost its
    // front.
    EXPECT_EQ(carousel.snap->TargetPanel(), 1);
    while (carousel.snap->NumberOfPanels() > 0) carousel.snap->RemoveFromFront();
    EXPECT_EQ(carousel.snap->TargetPanel(), 0);
    carousel.snap->RemoveFromFront();  // empty: nothing happens
    carousel.runner.Frames(1);
    EXPECT_FALSE(frontRef);
    // The count is taken after a frame has run, since the removed panels are destroyed only at its
    // end.
    EXPECT_EQ(carousel.panelTemplate->Parent()->ChildCount(), 2u);  // the carousel and the template
    EXPECT_EQ(carousel.snap->GetGameObject().ChildCount(), 0u);
}

// What a person's gestures do to a carousel of buttons: a press becomes a
// click only within the drag threshold; a longer drag pages and clicks
// nothing; nothing reaches a carousel under an overlay.
TEST(ScrollSnap, GesturesClickOrPageButNeverBoth) {
    struct Case {
        const char* what;
        float fromX, toX;  // canvas units, at the panels' height
        bool overlay;
        int clicks;
        int target;
    };
    // The threshold is 40 units: moving 30 or exactly 40 still clicks, moving 190 pages. Panel 0
    // covers 340 to 740, so the drag from 640 to 450 begins and ends on the same button and still
    // must not click, while a press at 1000 lands in the gap beside it.
    const Case cases[] = {
        {"tap", 540, 540, false, 1, 0},
        {"drag within a panel, inside the threshold", 540, 510, false, 1, 0},
        {"drag of exactly the threshold", 540, 500, false, 1, 0},
        {"drag within a panel, beyond the threshold", 640, 450, false, 0, 1},
        {"drag across panels", 800, 300, false, 0, 1},
        {"drag backwards at the first panel", 300, 800, false, 0, 0},
        {"drag that starts between panels", 1000, 500, false, 0, 1},
        {"tap under an overlay", 540, 540, true, 0, 0},
        {"drag under an overlay", 800, 300, true, 0, 0},
    };
    for (const Case& each : cases) {
        Carousel carousel(3);
        int clicks = 0;
        carousel.snap->Panels()[0]->GetComponent<Engine::Button>()->AddListener([&] { ++clicks; });
        if (each.overlay) {
            // The higher sort order puts this canvas over the carousel, and its stretched image
            // covers the whole screen, half transparent or not.
            GameObject& canvas = carousel.runner.runtime.CurrentScene().CreateObject("Overlay");
            canvas.AddComponent<Engine::Canvas>().sortOrder = 5;
            canvas.AddComponent<UIRect>().stretch = true;
            canvas.AddComponent<Engine::Image>().color = {0, 0, 0, 0.5f};
        }
        // Canvas to screen: the 540x960 screen is half the canvas.
        auto& runtime = carousel.runner.runtime;
        // The screen height 400 is canvas height 800, the middle of the panels.
        runtime.QueueInput({Engine::InputEvent::Type::PointerDown, {each.fromX / 2, 400}});
        carousel.runner.Frames(1);
        // The move is spread over four frames, as a real drag would be: from 800 to 300 it passes
        // 675, 550, 425 and 300.
        for (int step = 1; step <= 4; ++step) {
            const float x = each.fromX + (each.toX - each.fromX) * static_cast<float>(step) / 4;
            runtime.QueueInput({Engine::InputEvent::Type::PointerMove, {x / 2, 400}});
            // The release goes into the same frame as the last move, so the drag ends without a
            // pause.
            if (step == 4) runtime.QueueInput({Engine::InputEvent::Type::PointerUp, {x / 2, 400}});
            carousel.runner.Frames(1);
        }
        EXPECT_EQ(clicks, each.clicks) << each.what;
        EXPECT_EQ(carousel.snap->TargetPanel(), each.target) << each.what;
    }
}

// In a view narrower than the screen (a landscape window's side bar) the
// next panel lies on the canvas but outside the view.
TEST(ScrollSnap, PanelsOutsideTheViewNeitherShowNorTakePresses) {
    Carousel carousel(3);
    // With pages as wide as this 540 view, the next panel is centred at 810 and covers 610 to
    // 1010: beyond the view, yet still on the 1080-wide canvas.
    carousel.snap->GetGameObject().GetComponent<UIRect>()->rect = {0, 500, 540, 600};
    carousel.runner.Frames(1);
    GameObject& next = *carousel.snap->Panels()[1];
    const Engine::Rect rect = next.GetComponent<UIRect>()->CanvasRect();
    ASSERT_GT(rect.x, 540);
    ASSERT_LT(rect.x + rect.width, 1080);  // on the canvas
    EXPECT_FALSE(Engine::VisibleCanvasRect(next));
    EXPECT_TRUE(Engine::VisibleCanvasRect(*carousel.snap->Panels()[0]));
    int clicks = 0;
    next.GetComponent<Engine::Button>()->AddListener([&] { ++clicks; });
    // The first tap goes to the panel's position on the screen, the second to the object itself;
    // neither may reach the button while it is out of view.
    carousel.runner.Tap(carousel.runner.runtime.canvas.CanvasToScreen(rect.Center()));
    EXPECT_FALSE(carousel.runner.Tap(next));
    EXPECT_EQ(clicks, 0);
    // Paged into view, it takes presses.
    carousel.snap->GoToPanel(1);
    carousel.runner.Seconds(1);
    EXPECT_TRUE(carousel.runner.Tap(next));
    EXPECT_EQ(clicks, 1);
}

#include <gtest/gtest.h>

#include "engine/scroll_snap.h"
#include "engine_fixtures.h"

using Engine::GameObject;
using Engine::HeadlessRunner;
using Engine::PagedScrollSnap;
using Engine::Scene;
using Engine::UIRect;

namespace {

// A full-width carousel of `count` panels made from a hidden 400-wide template.
struct Carousel {
    HeadlessRunner runner;
    PagedScrollSnap* snap = nullptr;
    GameObject* panelTemplate = nullptr;

    explicit Carousel(int count) {
        EngineTest::LoadScene(runner, [&](Scene& scene) {
            GameObject& canvas = scene.CreateObject("Canvas");
            canvas.AddComponent<Engine::Canvas>();
            canvas.AddComponent<UIRect>().stretch = true;
            GameObject& view = canvas.AddChild("Carousel");
            view.AddComponent<UIRect>().rect = {0, 500, 1080, 600};
            snap = &view.AddComponent<PagedScrollSnap>();
            panelTemplate = &canvas.AddChild("Panel");
            panelTemplate->AddComponent<UIRect>().rect = {0, 0, 400, 300};
            panelTemplate->AddComponent<Engine::Button>();
            panelTemplate->SetActive(false);
            for (int i = 0; i < count; ++i) {
                panelTemplate->name = "Panel" + std::to_string(i);
                snap->AddToBack(*panelTemplate);
            }
        });
    }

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
    EXPECT_EQ(carousel.snap->Panels()[2]->name, "Panel2");
    EXPECT_TRUE(carousel.snap->Panels()[0]->ActiveInHierarchy());
    EXPECT_FALSE(carousel.panelTemplate->ActiveSelf());
    EXPECT_FLOAT_EQ(carousel.CentreX(0), 540);
    EXPECT_FLOAT_EQ(carousel.CentreX(1), 540 + 1080);
    EXPECT_FLOAT_EQ(carousel.snap->Panels()[0]->GetComponent<UIRect>()->CanvasRect().Center().y,
                    800);
}

TEST(ScrollSnap, GoToPanelTargetsAtOnceAndSlidesThereExactly) {
    Carousel carousel(3);
    carousel.snap->GoToPanel(2);
    EXPECT_EQ(carousel.snap->TargetPanel(), 2);
    carousel.runner.Frames(1);
    EXPECT_GT(carousel.CentreX(2), 540);  // still on its way
    carousel.runner.Seconds(1);
    EXPECT_FLOAT_EQ(carousel.CentreX(2), 540);
    EXPECT_FLOAT_EQ(carousel.CentreX(1), 540 - 1080);
}

TEST(ScrollSnap, GoToPanelStaysWithinThePanels) {
    struct Case {
        int panels;
        int asked;
        int target;
    };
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
    Engine::Ref<GameObject> frontRef(front);
    carousel.snap->RemoveFromFront();
    EXPECT_EQ(carousel.snap->NumberOfPanels(), 2);
    EXPECT_EQ(carousel.snap->Panels()[0]->name, "Panel1");
    EXPECT_EQ(carousel.snap->TargetPanel(), 1);
    while (carousel.snap->NumberOfPanels() > 0)
        carousel.snap->RemoveFromFront();
    EXPECT_EQ(carousel.snap->TargetPanel(), 0);
    carousel.snap->RemoveFromFront();  // empty: nothing happens
    carousel.runner.Frames(1);
    EXPECT_FALSE(frontRef);
    EXPECT_EQ(carousel.panelTemplate->Parent()->ChildCount(), 2u);  // the carousel and the template
    EXPECT_EQ(carousel.snap->GetGameObject().ChildCount(), 0u);
}

TEST(ScrollSnap, ASwipePagesOnePanelAndAShortDragDoesNot) {
    Carousel carousel(3);
    auto drag = [&](float fromX, float toX) {
        // Canvas to screen: the 540x960 screen is half the canvas.
        carousel.runner.runtime.QueueInput(
            {Engine::InputEvent::Type::PointerDown, {fromX / 2, 400}});
        carousel.runner.Frames(1);
        carousel.runner.runtime.QueueInput({Engine::InputEvent::Type::PointerMove, {toX / 2, 400}});
        carousel.runner.runtime.QueueInput({Engine::InputEvent::Type::PointerUp, {toX / 2, 400}});
        carousel.runner.Frames(1);
    };
    drag(800, 300);
    EXPECT_EQ(carousel.snap->TargetPanel(), 1);
    drag(500, 460);
    EXPECT_EQ(carousel.snap->TargetPanel(), 1);
    drag(300, 800);
    EXPECT_EQ(carousel.snap->TargetPanel(), 0);
}

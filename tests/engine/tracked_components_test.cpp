// The per-kind component lists the frame loop reads instead of walking the
// scene: they follow creation, cloning, activation and destruction.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/headless.h"
#include "engine/core/object_paths.h"
#include "platform/engine/engine.h"

namespace {

using Engine::Collider;
using Engine::GameObject;

// Looks the component up by address alone, so it can also be asked about one that has already been
// destroyed.
template <class T>
bool Tracks(const Engine::Scene& scene, const T* component) {
    const auto& list = scene.Tracked<T>();
    return std::find(list.begin(), list.end(), component) != list.end();
}

class TrackedComponents : public testing::Test {
protected:
    // Scene 0 has to be registered before it can be loaded. The camera stands at z -10 and the
    // target stays at the origin, in the middle of its view.
    void SetUp() override {
        runner.runtime.RegisterScene(0, [](Engine::Scene& scene) {
            auto& camera = scene.CreateObject("Camera");
            camera.GetTransform().localPosition = {0, 0, -10};
            camera.AddComponent<Engine::Camera>();
            auto& target = scene.CreateObject("Target");
            target.AddComponent<Engine::BoxCollider>();
            target.AddComponent<Engine::Renderer>();
        });
        runner.runtime.LoadSceneNow(0);
        runner.Frames(1);
    }
    Engine::Scene& Scene() { return runner.runtime.CurrentScene(); }
    // Casts a ray through the centre of the screen and gives the collider it meets, or null when
    // it meets none.
    Collider* Hit() {
        auto hit = runner.runtime.Raycast(
            runner.runtime.ScreenPointToRay(runner.runtime.ScreenSize() / 2.0f));
        return hit ? hit->collider : nullptr;
    }
    Engine::HeadlessRunner runner;
};

TEST_F(TrackedComponents, FollowCloningActivationAndDestruction) {
    GameObject& target = *Scene().Find("Target");
    Collider* original = target.GetComponent<Collider>();
    EXPECT_EQ(Hit(), original);

    // A clone nearer the camera is tracked at once and hit first.
    GameObject& copy = Scene().Instantiate(target, {0, 0, -5}, {1, 0, 0, 0});
    Collider* cloned = copy.GetComponent<Collider>();
    EXPECT_TRUE(Tracks(Scene(), cloned));
    EXPECT_TRUE(Tracks(Scene(), copy.GetComponent<Engine::Renderer>()));
    // The clone stands 5 units from the camera and the original 10, so the same ray now meets the
    // clone first.
    EXPECT_EQ(Hit(), cloned);

    // Inactive objects stay listed but are skipped.
    copy.SetActive(false);
    EXPECT_EQ(Hit(), original);
    copy.SetActive(true);
    EXPECT_EQ(Hit(), cloned);

    // Destroyed ones leave the lists at the end of the frame.
    Scene().Destroy(copy);
    runner.Frames(1);
    EXPECT_FALSE(Tracks(Scene(), cloned));
    EXPECT_EQ(Hit(), original);
    // Only the collider component is destroyed here, not its object, and that alone must empty the
    // list.
    Scene().Destroy(*original);
    runner.Frames(1);
    EXPECT_TRUE(Scene().Tracked<Collider>().empty());
    EXPECT_EQ(Hit(), nullptr);
}

TEST_F(TrackedComponents, TheMainCameraIsTheFirstActiveEnabledOne) {
    Engine::Camera* first = Scene().Find("Camera")->GetComponent<Engine::Camera>();
    EXPECT_EQ(runner.runtime.MainCamera(), first);
    auto& other = Scene().CreateObject("Other").AddComponent<Engine::Camera>();
    // A camera drops out in two ways: here its object is deactivated, further down the component
    // itself is disabled. With both out there is no main camera.
    first->GetGameObject().SetActive(false);
    EXPECT_EQ(runner.runtime.MainCamera(), &other);
    other.SetEnabled(false);
    EXPECT_EQ(runner.runtime.MainCamera(), nullptr);
    first->GetGameObject().SetActive(true);
    // The first camera wins again as soon as its object is active.
    EXPECT_EQ(runner.runtime.MainCamera(), first);
    runner.runtime.LoadSceneNow(0);
    // Loading the scene again leaves just the camera its builder makes; entries left from the old
    // scene would raise the count.
    EXPECT_EQ(Scene().Tracked<Engine::Camera>().size(), 1u);
}

// The hash's one-pass paths are the paths each object gives itself.
TEST_F(TrackedComponents, AllPathsAgreeWithEachObjectsPath) {
    // Siblings that share a name, and a name that itself contains brackets, are the cases where
    // two ways of building paths could differ.
    for (int i = 0; i < 3; ++i) Scene().CreateObject("Ring").AddChild("face");
    Scene().CreateObject("Ring[x]");
    const auto paths = Engine::AllPaths(Scene());
    size_t objects = 0;
    Scene().ForEachObject([&](GameObject& object) {
        ++objects;
        // The assertion comes before at(), which would throw for an object that has no path.
        ASSERT_EQ(paths.count(&object), 1u);
        EXPECT_EQ(paths.at(&object), object.Path());
    });
    // With every object found above, equal sizes mean the map holds no extra entries.
    EXPECT_EQ(paths.size(), objects);
    EXPECT_EQ(paths.at(Scene().Find("Ring[2]/face")), "Ring[2]/face");
}

}  // namespace

#include <gtest/gtest.h>

#include "engine_fixtures.h"

using Engine::GameObject;
using Engine::HeadlessRunner;
using Engine::Ref;
using Engine::Scene;
using EngineTest::Recorder;
using EngineTest::Take;
using Strings = std::vector<std::string>;

namespace {

class Linker final : public Engine::ComponentOf<Linker, Engine::Behaviour> {
public:
    static const char* KindName() { return "Linker"; }
    int number = 0;
    Ref<GameObject> self;
    Ref<GameObject> child;
    Ref<GameObject> outside;
    Ref<Engine::Transform> target;
    std::vector<Ref<GameObject>> list;
    std::vector<std::vector<Ref<Linker>>> grid;
    void VisitFields(Engine::FieldVisitor& visitor) override {
        visitor("number", number);
        visitor("self", self);
        visitor("child", child);
        visitor("outside", outside);
        visitor("target", target);
        visitor("list", list);
        visitor("grid", grid);
    }
};

}  // namespace

TEST(Clone, CopiesTreeFieldsAndRemapsReferencesInsideTheCopy) {
    HeadlessRunner runner;
    GameObject* original = nullptr;
    GameObject* other = nullptr;
    EngineTest::LoadScene(runner, [&](Scene& scene) {
        other = &scene.CreateObject("other");
        original = &scene.CreateObject("template");
        GameObject& face = original->AddChild("face");
        face.SetActive(false);
        auto& linker = original->AddComponent<Linker>();
        linker.number = 7;
        linker.self = original;
        linker.child = &face;
        linker.outside = other;
        linker.target = &face.GetTransform();
        linker.list = {Ref<GameObject>(&face), Ref<GameObject>(other)};
        linker.grid = {{Ref<Linker>(&linker)}, {Ref<Linker>()}};
    });
    Scene& scene = runner.runtime.CurrentScene();
    GameObject& copy = scene.Instantiate(*original, {1, 2, 3}, Engine::Quat(1, 0, 0, 0));

    auto* linker = copy.GetComponent<Linker>();
    ASSERT_NE(linker, nullptr);
    GameObject* face = copy.FindChild("face");
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(face->ActiveSelf()) << "active flags are copied";
    EXPECT_EQ(linker->number, 7);
    EXPECT_EQ(linker->self.Get(), &copy);
    EXPECT_EQ(linker->child.Get(), face);
    EXPECT_EQ(linker->outside.Get(), other) << "references leading out stay";
    EXPECT_EQ(linker->target.Get(), &face->GetTransform());
    EXPECT_EQ(linker->list[0].Get(), face);
    EXPECT_EQ(linker->list[1].Get(), other);
    EXPECT_EQ(linker->grid[0][0].Get(), linker);
    EXPECT_FALSE(linker->grid[1][0]);
    EXPECT_EQ(copy.GetTransform().Position(), Engine::Vec3(1, 2, 3));
    // The original is untouched.
    EXPECT_EQ(original->GetComponent<Linker>()->self.Get(), original);
}

TEST(Clone, CopyHasItsOwnLifecycle) {
    Strings journal;  // outlives the runner's scene
    HeadlessRunner runner;
    GameObject* original = nullptr;
    EngineTest::LoadScene(runner, [&](Scene& scene) {
        original = &scene.CreateObject("template");
        original->AddComponent<Recorder>(&journal, "t");
    });
    runner.Frames(1);
    Take(journal);
    GameObject& copy = runner.runtime.CurrentScene().Instantiate(*original, {}, Engine::Quat(1, 0, 0, 0));
    copy.GetComponent<Recorder>()->tag = "c";
    // Load and enable ran at once, under the copied tag.
    EXPECT_EQ(Take(journal), (Strings{"t.load", "t.enable"}));
    runner.Frames(1);
    const Strings hooks = Take(journal);
    ASSERT_FALSE(hooks.empty());
    EXPECT_EQ(hooks.front(), "c.start");
}

TEST(Destroy, WaitsForTheEndOfTheFrameThenReferencesReadAbsent) {
    Strings journal;  // outlives the runner's scene
    HeadlessRunner runner;
    GameObject* marker = nullptr;
    EngineTest::LoadScene(runner, [&](Scene& scene) {
        marker = &scene.CreateObject("marker");
        marker->AddChild("face").AddComponent<Recorder>(&journal, "f");
        marker->AddComponent<Recorder>(&journal, "m");
    });
    runner.Frames(1);
    Take(journal);

    Ref<GameObject> ref(marker);
    Ref<Recorder> face(marker->FindChild("face")->GetComponent<Recorder>());
    Scene& scene = runner.runtime.CurrentScene();
    scene.Destroy(*marker);
    EXPECT_TRUE(ref) << "still there until the frame ends";
    EXPECT_TRUE(marker->IsDestroyPending());
    runner.Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(face);
    EXPECT_EQ(scene.Find("marker"), nullptr);
    const Strings hooks = Take(journal);
    EXPECT_NE(std::find(hooks.begin(), hooks.end(), "m.destroy"), hooks.end());
    EXPECT_NE(std::find(hooks.begin(), hooks.end(), "f.destroy"), hooks.end());
    EXPECT_EQ(std::count(hooks.begin(), hooks.end(), "m.destroy"), 1);
}

TEST(Destroy, DestroyingTwiceOrAComponentIsSafe) {
    Strings journal;  // outlives the runner's scene
    HeadlessRunner runner;
    GameObject* object = nullptr;
    EngineTest::LoadScene(runner, [&](Scene& scene) {
        object = &scene.CreateObject("o");
        object->AddComponent<Recorder>(&journal, "r");
    });
    runner.Frames(1);
    Scene& scene = runner.runtime.CurrentScene();
    Ref<Recorder> recorder(object->GetComponent<Recorder>());
    scene.Destroy(*recorder);
    scene.Destroy(*recorder);
    runner.Frames(1);
    EXPECT_FALSE(recorder);
    EXPECT_EQ(object->GetComponent<Recorder>(), nullptr);
    Ref<GameObject> ref(object);
    scene.Destroy(*object);
    scene.Destroy(*object);
    runner.Frames(1);
    EXPECT_FALSE(ref);
}

TEST(Paths, NamesWithRepeatsAndIndices) {
    HeadlessRunner runner;
    EngineTest::LoadScene(runner, [&](Scene& scene) {
        GameObject& board = scene.CreateObject("Board");
        board.AddChild("Ring");
        board.AddChild("Ring").AddChild("Face");
        scene.CreateObject("odd[name]");
    });
    Scene& scene = runner.runtime.CurrentScene();
    GameObject* second = scene.Find("Board/Ring[1]");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Path(), "Board/Ring[1]");
    EXPECT_EQ(scene.Find("Board/Ring[1]/Face")->Path(), "Board/Ring[1]/Face");
    EXPECT_EQ(scene.Find("Board/Ring"), scene.Find("Board/Ring[0]"));
    EXPECT_EQ(scene.Find("Board/Ring[2]"), nullptr);
    EXPECT_EQ(scene.Find("Nothing"), nullptr);
    EXPECT_EQ(scene.Find(""), nullptr);
    EXPECT_NE(scene.Find("odd[name]"), nullptr);
}

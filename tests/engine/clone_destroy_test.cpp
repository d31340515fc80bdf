/*
 * Checks what happens to objects and the references to them when they are copied, destroyed and
 * renamed in a headless scene. Each test builds its objects inside EngineTest::LoadScene, then
 * changes the live scene and runs frames by hand. The frames matter because a destroyed object
 * stays until the frame ends, and a copy's start hook waits for the next one. Recorder components
 * write their hooks to a shared journal that Take reads and empties, so each reading holds only
 * what happened since the last. Ref handles are used to ask whether something still exists, as raw
 * pointers cannot tell after a destruction.
 */
#include <gtest/gtest.h>

#include "engine/core/object_paths.h"
#include "engine_fixtures.h"

using Engine::GameObject;
using Engine::HeadlessRunner;
using Engine::Ref;
using Engine::Scene;
using EngineTest::Recorder;
using EngineTest::Take;
using Strings = std::vector<std::string>;

namespace {

// Holds a reference in each shape a copy must handle: to an object or a component, on its own, in
// a list, and in a list of lists. VisitFields has to name every field, so one added here must be
// added there too.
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

// Takes a reference to itself in its destroy hook, which is after any
// reference anyone held before it.
class LateReference final : public Engine::ComponentOf<LateReference, Engine::Behaviour> {
public:
    static const char* KindName() { return "LateReference"; }
    // Points to a Ref owned by the test, outside the component, so it can still be read once the
    // component is gone. It must be set before the destruction, because OnDestroy writes through
    // it without checking.
    Ref<LateReference>* out = nullptr;
    void OnDestroy() override { *out = this; }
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
        // Mixes a target inside the template with one outside it, so remapping has to be decided
        // element by element and not once for the whole list.
        linker.list = {Ref<GameObject>(&face), Ref<GameObject>(other)};
        linker.grid = {{Ref<Linker>(&linker)}, {Ref<Linker>()}};
    });
    Scene& scene = runner.runtime.CurrentScene();
    // No frame runs between this call and the checks, so the children, the fields and the remapped
    // references must be complete as soon as Instantiate returns.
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
    // An empty reference stays empty in the copy and keeps its place in the grid.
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
    // Discards the hooks from loading and from the first frame, so the journal below starts with
    // those of the copy.
    Take(journal);
    GameObject& copy =
        runner.runtime.CurrentScene().Instantiate(*original, {}, Engine::Quat(1, 0, 0, 0));
    // The copy took over the tag "t" and the same journal, so until this line the two cannot be
    // told apart. Renaming it now splits the hooks by time: those that already ran say "t", and
    // later ones say "c".
    copy.GetComponent<Recorder>()->tag = "c";
    // Load and enable ran at once, under the copied tag.
    EXPECT_EQ(Take(journal), (Strings{"t.load", "t.enable"}));
    runner.Frames(1);
    const Strings hooks = Take(journal);
    ASSERT_FALSE(hooks.empty());
    // Start must come before any other hook of that frame, including those of the original, which
    // is already running.
    EXPECT_EQ(hooks.front(), "c.start");
}

// The parts of a copy share one allocation: each must still go on its own,
// in any order, with the original gone first or not.
TEST(Clone, PartsOfACopyGoOneByOneAndTheCopyOutlivesItsOriginal) {
    Strings journal;  // outlives the runner's scene
    HeadlessRunner runner;
    GameObject* original = nullptr;
    EngineTest::LoadScene(runner, [&](Scene& scene) {
        original = &scene.CreateObject("template");
        GameObject& face = original->AddChild("face");
        face.AddComponent<Recorder>(&journal, "f");
        face.AddComponent<Engine::Renderer>();
        auto& linker = original->AddComponent<Linker>();
        linker.child = &face;
        linker.number = 3;
    });
    runner.Frames(1);
    Scene& scene = runner.runtime.CurrentScene();
    GameObject& copy = scene.Instantiate(*original, {1, 0, 0}, Engine::Quat(1, 0, 0, 0));
    auto* linker = copy.GetComponent<Linker>();
    ASSERT_NE(linker, nullptr);
    GameObject* face = copy.FindChild("face");
    ASSERT_EQ(linker->child.Get(), face);
    linker->number = 9;
    EXPECT_EQ(original->GetComponent<Linker>()->number, 3) << "a copy is independent";

    // Taken before the Recorder beside it is destroyed. This handle shows that removing one
    // component leaves its neighbour alive, and later that destroying the whole object takes the
    // neighbour along.
    Ref<Engine::Renderer> faceRenderer(face->GetComponent<Engine::Renderer>());
    scene.Destroy(*face->GetComponent<Recorder>());
    runner.Frames(1);
    EXPECT_EQ(face->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(faceRenderer) << "the rest of the object stays";

    scene.Destroy(*face);
    // The copy's face and the original go in the same frame. Afterwards the copy must still have
    // its number, position and linker, and only the reference to its lost child may read absent.
    // The raw face pointer must not be used from here on.
    scene.Destroy(*original);
    runner.Frames(1);
    EXPECT_FALSE(faceRenderer);
    EXPECT_FALSE(linker->child) << "the copy's reference reads absent";
    EXPECT_EQ(copy.ChildCount(), 0u);
    EXPECT_EQ(linker->number, 9);
    EXPECT_EQ(copy.GetTransform().Position(), Engine::Vec3(1, 0, 0));

    Ref<GameObject> copyRef(&copy);
    Ref<LateReference> late;
    copy.AddComponent<LateReference>().out = &late;
    // Destroys what is left of the copy, after its child and the original have gone.
    scene.Destroy(copy);
    runner.Frames(1);
    EXPECT_FALSE(copyRef);
    EXPECT_FALSE(late) << "a reference first taken in the destroy hook reads absent too";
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
    // A handle to a component on the child, to show that destroying the parent takes its children
    // and their components with it.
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
    // The find above only proves that the hook ran; this one rules out a second run.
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
    // The component still exists until the frame ends, so the handle can be followed again here.
    // The second request must change nothing, and the same goes for the object further down.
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
        // Brackets that do not hold a number are part of the name, so the lookup of "odd[name]"
        // must find this object and not treat the ending as an index.
        scene.CreateObject("odd[name]");
    });
    Scene& scene = runner.runtime.CurrentScene();
    GameObject* second = scene.Find("Board/Ring[1]");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Path(), "Board/Ring[1]");
    EXPECT_EQ(scene.Find("Board/Ring[1]/Face")->Path(), "Board/Ring[1]/Face");
    // Leaving out the index means the first of that name. Path() does write [0] when siblings
    // share the name, and both spellings must lead to the same object.
    EXPECT_EQ(scene.Find("Board/Ring"), scene.Find("Board/Ring[0]"));
    EXPECT_EQ(scene.Find("Board/Ring[2]"), nullptr);
    EXPECT_EQ(scene.Find("Nothing"), nullptr);
    EXPECT_EQ(scene.Find(""), nullptr);
    EXPECT_NE(scene.Find("odd[name]"), nullptr);
}

// Path() keeps an index per list of siblings; every change to a list must
// show in the paths asked for next.
TEST(Paths, FollowRenamesAdditionsAndDestructions) {
    HeadlessRunner runner;
    EngineTest::LoadScene(runner, [&](Scene& scene) {
        GameObject& board = scene.CreateObject("Board");
        board.AddChild("Ring");
        board.AddChild("Ring").AddChild("Face");
        board.AddChild("Peg");
        scene.CreateObject("Board");
    });
    Scene& scene = runner.runtime.CurrentScene();
    GameObject& board = *scene.Roots()[0];
    // Face sits under the second Ring, so its path depends on the siblings of its parent and on
    // the roots, although Face itself is not changed by any step. Neither board nor face is
    // destroyed, which keeps both references valid throughout.
    const GameObject& face = *board.Child(1)->Child(0);
    // Asking once before the steps gets the index built, so that an index left stale by the first
    // rename would show.
    EXPECT_EQ(face.Path(), "Board[0]/Ring[1]/Face");
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* facePath;
    };
    // The steps build on each other, so their order matters. Once the first ring is called Peg,
    // Face's parent is the only Ring and loses its index. The ring added next comes after it,
    // making it [0]. Renaming the first one back puts that one in front again, so Face's parent
    // becomes [1].
    const Step steps[] = {
        {"the first ring renamed", [&] { board.Child(0)->SetName("Peg"); }, "Board[0]/Ring/Face"},
        {"a ring added", [&] { board.AddChild("Ring"); }, "Board[0]/Ring[0]/Face"},
        {"the other board destroyed",
         [&] {
             scene.Destroy(*scene.Roots()[1]);
             runner.Frames(1);
         },
         "Board/Ring[0]/Face"},
        {"the first renamed back", [&] { board.Child(0)->SetName("Ring"); }, "Board/Ring[1]/Face"},
        {"a board added", [&] { scene.CreateObject("Board"); }, "Board[0]/Ring[1]/Face"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(face.Path(), step.facePath);
        // AllPaths gives the paths of the whole scene in one map. Comparing it with Path() for
        // each object catches a stale index in places Face does not depend on, such as the newly
        // added ring.
        const auto paths = Engine::AllPaths(scene);
        scene.ForEachObject(
            [&](GameObject& object) { EXPECT_EQ(object.Path(), paths.at(&object)); });
    }
}

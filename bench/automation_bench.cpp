// The automation driver's own cost: a command round trip with no frames,
// the state hash, and inspection of a board-sized grid of references.
#include <benchmark/benchmark.h>

#include "engine/automation/automation.h"
#include "engine/automation/automation_json.h"

namespace {

// Stand-alone component with int, float, bool and vector fields, so a visitor passing through
// VisitFields meets several value types on one object. A field missing from VisitFields would
// never reach the visitor.
class Piece final : public Engine::ComponentOf<Piece, Engine::Behaviour> {
public:
    static const char* KindName() { return "Piece"; }
    int column = 0;
    int row = 0;
    int colorNumber = 0;
    float speed = 4;
    bool selectable = true;
    Engine::Vec3 target{0};
    void VisitFields(Engine::FieldVisitor& visitor) override {
        visitor("column", column);
        visitor("row", row);
        visitor("colorNumber", colorNumber);
        visitor("speed", speed);
        visitor("selectable", selectable);
        visitor("target", target);
    }
};

class Board final : public Engine::ComponentOf<Board, Engine::Behaviour> {
public:
    static const char* KindName() { return "Board"; }
    std::vector<std::vector<Engine::Ref<Piece>>> grid;  // [column][row]
    void VisitFields(Engine::FieldVisitor& visitor) override { visitor("grid", grid); }
};

// A board of 5 towers of `rows` pieces, each piece with a child face.
void BuildBoard(Engine::Scene& scene, int rows) {
    // This reference is held while 5 * rows more objects are created, so the loop relies on the
    // component staying at the same address as the scene grows.
    auto& board = scene.CreateObject("Board").AddComponent<Board>();
    board.grid.resize(5);
    for (int column = 0; column < 5; ++column) {
        for (int row = 0; row < rows; ++row) {
            auto& object = scene.CreateObject("Ring");
            // Columns stand 2 units apart and rows 0.5 apart: column 4, row 3 lands at (8, 1.5,
            // 0).
            object.GetTransform().localPosition = {column * 2.0f, row * 0.5f, 0};
            auto& piece = object.AddComponent<Piece>();
            piece.column = column;
            piece.row = row;
            object.AddChild("face").AddComponent<Engine::Renderer>();
            // Rows are appended in ascending order, so grid[column][row] refers to the piece
            // holding that same column and row.
            board.grid[static_cast<size_t>(column)].emplace_back(&piece);
        }
    }
}

struct Rig {
    explicit Rig(int rows) : driver(runner) {
        // rows is captured by value, so the builder doesn't depend on the constructor's parameter
        // still existing whenever it is run.
        runner.runtime.RegisterScene(0, [rows](Engine::Scene& scene) { BuildBoard(scene, rows); });
        runner.runtime.LoadSceneNow(0);
        runner.Frames(1);
    }
    // Must stay declared above driver: members are initialised in declaration order, and driver is
    // constructed from runner.
    Engine::HeadlessRunner runner;
    Engine::Automation::Driver driver;
};

void BM_CommandRoundTrip(benchmark::State& state) {
    Rig rig(4);
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.driver.HandleLine(R"({"cmd":"frames","n":0})"));
}
BENCHMARK(BM_CommandRoundTrip);

void BM_StateHash(benchmark::State& state) {
    Rig rig(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(rig.driver.Hash());
    // Counts pieces rather than hashes: with rows = 10 each iteration adds 5 * 10 = 50 items, so
    // the reported rate is pieces per second.
    state.SetItemsProcessed(state.iterations() * 5 * state.range(0));
    // The fit is made against the piece count, not the rows argument.
    state.SetComplexityN(5 * state.range(0));
}
// 50 to 400 pieces (five towers of 10 to 80); the fit shows the growth.
BENCHMARK(BM_StateHash)->ArgName("rows")->Arg(10)->Arg(20)->Arg(40)->Arg(80)->Complexity();

void BM_ObjectWithGrid(benchmark::State& state) {
    Rig rig(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.driver.HandleLine(R"({"cmd":"object","path":"Board"})"));
}
// The grid holds 5 * 4 = 20 references in the first run and 5 * 40 = 200 in the second.
BENCHMARK(BM_ObjectWithGrid)->Arg(4)->Arg(40);

void BM_FindEveryPiece(benchmark::State& state) {
    Rig rig(4);
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.driver.HandleLine(R"({"cmd":"find","kind":"Piece"})"));
}
BENCHMARK(BM_FindEveryPiece);

}  // namespace

// `prefs` and a recording's header over a store of N entries, and reading
// such a header back: each should grow linearly with N (ratio ~10 per step).
struct BigStoreRig {
    explicit BigStoreRig(int entries) : driver(runner) {
        for (int i = 0; i < entries; ++i)
            runner.runtime.Prefs().SetInt("key" + std::to_string(i), i);
        // The scene is left empty so that the store's entries are the only thing that grows with
        // the argument.
        runner.runtime.RegisterScene(0, [](Engine::Scene&) {});
        runner.runtime.LoadSceneNow(0);
        runner.Frames(1);
    }
    Engine::HeadlessRunner runner;
    Engine::Automation::Driver driver;
};

void BM_PrefsOfABigStore(benchmark::State& state) {
    BigStoreRig rig(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(rig.driver.HandleLine(R"({"cmd":"prefs"})"));
}
BENCHMARK(BM_PrefsOfABigStore)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ParseABigObject(benchmark::State& state) {
    std::string text = "{";
    // Only the first entry goes without a leading comma. For two entries the text is
    // {"key0":{"int":0},"key1":{"int":1}}, built before the timed loop so that only parsing is
    // measured.
    for (int i = 0; i < state.range(0); ++i)
        text +=
            (i ? ",\"key" : "\"key") + std::to_string(i) + "\":{\"int\":" + std::to_string(i) + "}";
    text += "}";
    for (auto _ : state) benchmark::DoNotOptimize(Engine::Automation::ParseJson(text, 64));
}
BENCHMARK(BM_ParseABigObject)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

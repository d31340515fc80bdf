// The classic mode end to end through the headless executable, by taps on
// what a person sees: the main screen's Classic button, a level button, the
// rings and the shown markers, the win screen's Menu button.
#include <gtest/gtest.h>

#include <utility>

#include "headless_session.h"

using AppTest::Json;
using AppTest::Session;
using AppTest::TempDir;

namespace {

int SceneOf(Session& game) { return game.Send(R"({"cmd":"scene"})").value("scene", -1); }

// Reports a refused tap together with its path and the full reply, and also returns the outcome so
// that callers can stop with ASSERT_TRUE.
bool Tap(Session& game, const std::string& path) {
    const Json response = game.Send(Json{{"cmd", "tap"}, {"path", path}}.dump());
    EXPECT_TRUE(response.value("ok", false)) << path << ": " << response.dump();
    return response.value("ok", false);
}

Json Object(Session& game, const std::string& path) {
    return game.Send(Json{{"cmd", "object"}, {"path", path}}.dump());
}

// Returns a pointer into the given object, or null if no component has that kind. The object must
// outlive the pointer, which is why callers keep the reply in a variable or use the result within
// the same expression.
const Json* Component(const Json& object, const std::string& kind) {
    for (const Json& component : object["object"]["components"])
        if (component["kind"] == kind) return &component;
    return nullptr;
}

// The ring sizes on a tower, bottom first, from the board's grid.
std::vector<std::vector<int>> Towers(Session& game) {
    const Json board = Object(game, "ClassicBoard");
    const Json* manager = Component(board, "GameManager");
    std::vector<std::vector<int>> towers;
    // Without the board the result is empty, so a comparison with the expected towers fails
    // instead of crashing.
    if (manager == nullptr) return towers;
    for (const Json& tower : (*manager)["fields"]["selectable"]) {
        towers.emplace_back();
        for (const Json& cell : tower) {
            // Cells are filled from the bottom, so the first null marks the top of the stack.
            // Cells holding the rings 3, 2 and 1 and then null give {3, 2, 1}.
            if (cell.is_null()) break;
            const Json ring = Object(game, cell.get<std::string>());
            towers.back().push_back(
                (*Component(ring, "Selectable"))["fields"]["ringSize"].get<int>());
        }
    }
    return towers;
}

// A marker a person can see: present, with its renderer on.
bool MarkerShown(Session& game, int tower) {
    const Json marker = Object(game, "Marker" + std::to_string(tower));
    // Markers may be absent altogether, which counts as not shown.
    if (!marker.value("ok", false)) return false;
    const Json* renderer = Component(marker, "Renderer");
    return renderer != nullptr && (*renderer)["enabled"].get<bool>();
}

// Plays one move as a player would: tap the top ring, wait for the markers, tap the target's
// marker and wait for the drop. A failed ASSERT here leaves only this function, not the whole
// test.
void Move(Session& game, int from, int to) {
    const std::vector<std::vector<int>> towers = Towers(game);
    ASSERT_FALSE(towers.at(static_cast<size_t>(from)).empty());
    // Rings are named by size and the last entry is the top one, so {3, 2, 1} leads to a tap on
    // "Ring1".
    Tap(game, "Ring" + std::to_string(towers[static_cast<size_t>(from)].back()));
    game.Send(R"({"cmd":"seconds","s":0.5})");
    ASSERT_TRUE(MarkerShown(game, to)) << from << " -> " << to;
    Tap(game, "Marker" + std::to_string(to));
    game.Send(R"({"cmd":"seconds","s":0.8})");
    // Marker0 stands for the whole set: once the ring has dropped, it must no longer be found.
    EXPECT_FALSE(Object(game, "Marker0").value("ok", false)) << "markers left after the drop";
}

}  // namespace

TEST(ClassicFlow, FromTheMainScreenThroughTheThreeRingBoardToItsWinAndBack) {
    TempDir dir;
    Session game({"--headless", "--data-dir", dir / "data"}, dir / "stderr");
    for (int i = 0; i < 20 && SceneOf(game) != 1; ++i) game.Send(R"({"cmd":"frames","n":1})");
    ASSERT_EQ(SceneOf(game), 1);
    game.Send(R"({"cmd":"frames","n":1})");

    ASSERT_TRUE(Tap(game, "Canvas/MainScreen/ClassicButton"));
    ASSERT_EQ(SceneOf(game), 4);
    const Json level1 = Object(game, "Canvas/ClassicScreen/Level1/Label");
    EXPECT_EQ((*Component(level1, "Text"))["fields"]["text"], "3 rings");
    ASSERT_TRUE(Tap(game, "Canvas/ClassicScreen/Level1"));
    ASSERT_EQ(SceneOf(game), 13);  // level 5's easy board
    game.Send(R"({"cmd":"frames","n":2})");
    ASSERT_EQ(Towers(game), (std::vector<std::vector<int>>{{3, 2, 1}, {}, {}}));

    const std::pair<int, int> solution[] = {{0, 2}, {0, 1}, {2, 1}, {0, 2}, {1, 0}, {1, 2}, {0, 2}};
    for (size_t move = 0; move < std::size(solution); ++move) {
        EXPECT_FALSE(Object(game, "WinCanvas/WinScreen")["object"]["activeInHierarchy"].get<bool>())
            << "won before move " << move + 1;
        Move(game, solution[move].first, solution[move].second);
    }
    EXPECT_EQ(Towers(game), (std::vector<std::vector<int>>{{}, {}, {3, 2, 1}}));
    EXPECT_TRUE(Object(game, "WinCanvas/WinScreen")["object"]["activeInHierarchy"].get<bool>());

    ASSERT_TRUE(Tap(game, "WinCanvas/WinScreen/MenuButton"));
    EXPECT_EQ(SceneOf(game), 4);
    // Hard picks the level's larger board; Back leads to the main menu.
    ASSERT_TRUE(Tap(game, "Canvas/ClassicScreen/HardButton"));
    EXPECT_EQ(
        (*Component(Object(game, "Canvas/ClassicScreen/Level1/Label"), "Text"))["fields"]["text"],
        "4 rings");
    // The device's back action leaves a board for the classic menu.
    ASSERT_TRUE(Tap(game, "Canvas/ClassicScreen/Level1"));
    EXPECT_EQ(SceneOf(game), 5);
    EXPECT_TRUE(game.Send(R"({"cmd":"back"})").value("ok", false));
    EXPECT_EQ(SceneOf(game), 4);
    ASSERT_TRUE(Tap(game, "Canvas/ClassicScreen/BackButton"));
    for (int i = 0; i < 20 && SceneOf(game) != 1; ++i) game.Send(R"({"cmd":"frames","n":1})");
    EXPECT_EQ(SceneOf(game), 1);
    EXPECT_TRUE(game.Send(R"({"cmd":"quit"})").value("ok", false));
}

// A chapter left open before (a level's return remembers it): Classic is
// entered from the main screen, and its Back comes back there.
TEST(ClassicFlow, BackFromTheClassicMenuReturnsToTheMainScreenAfterAChapter) {
    TempDir dir;
    Session game({"--headless", "--data-dir", dir / "data"}, dir / "stderr");
    for (int i = 0; i < 20 && SceneOf(game) != 1; ++i) game.Send(R"({"cmd":"frames","n":1})");
    ASSERT_EQ(SceneOf(game), 1);
    game.Send(R"({"cmd":"frames","n":5})");
    game.Send(R"({"cmd":"menu","set":{"currentChapter":0}})");
    game.Send(R"({"cmd":"frames","n":1})");
    ASSERT_TRUE(Tap(game, "Canvas/MainScreen/ClassicButton"));
    ASSERT_EQ(SceneOf(game), 4);
    EXPECT_TRUE(game.Send(R"({"cmd":"back"})").value("ok", false));
    for (int i = 0; i < 20 && SceneOf(game) != 1; ++i) game.Send(R"({"cmd":"frames","n":1})");
    ASSERT_EQ(SceneOf(game), 1);
    game.Send(R"({"cmd":"frames","n":2})");
    EXPECT_TRUE(Object(game, "Canvas/MainScreen")["object"]["activeInHierarchy"].get<bool>());
    EXPECT_FALSE(
        Object(game, "Canvas/LevelSelectionScreen[0]")["object"]["activeInHierarchy"].get<bool>());
}

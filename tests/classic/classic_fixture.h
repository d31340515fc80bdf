#pragma once
// A classic board scene run headless, played through taps on its rings and
// markers as the main camera shows them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/game_manager.h"
#include "classic/player_ray.h"
#include "engine/core/headless.h"
#include "platform/engine/engine.h"
#include "scenes/content.h"
#include "scenes/scene_table.h"

namespace ClassicTest {

using Kelvaro::GameManager;
using Kelvaro::Selectable;

class ClassicBoard {
public:
    // The classic board with this many rings (the easy one where both have it).
    explicit ClassicBoard(int rings = 3) {
        Scenes::RegisterContent(runner.runtime);
        Scenes::RegisterAll(runner.runtime);
        runner.runtime.log.echoToStderr = false;
        runner.runtime.LoadSceneNow(SceneWith(rings));
        board = runner.runtime.CurrentScene().FindAll<GameManager>().at(0);
        ray = runner.runtime.CurrentScene().FindAll<Kelvaro::PlayerRay>().at(0);
        runner.Frames(2);
    }

    static int SceneWith(int rings) {
        for (bool hard : {false, true}) {
            for (int level = 0; level < Scenes::kClassicLevelCount; ++level) {
                if (Scenes::ClassicRingCount(level, hard) == rings) {
                    return Scenes::kFirstClassicLevel + level +
                           (hard ? 0 : Scenes::kClassicEasyOffset);
                }
            }
        }
        ADD_FAILURE() << "no classic board has " << rings << " rings";
        return Scenes::kClassicMenuScene;
    }

    Engine::HeadlessRunner runner;
    GameManager* board = nullptr;
    Kelvaro::PlayerRay* ray = nullptr;

    Engine::Scene& Scene() { return runner.runtime.CurrentScene(); }
    Selectable* Cell(int t, int s) const { return board->selectable.at(t).at(s).Get(); }
    int Height(int t) const {
        int h = 0;
        while (h < board->numberOfRings && Cell(t, h) != nullptr) ++h;
        return h;
    }
    Selectable* Top(int t) const { return Height(t) > 0 ? Cell(t, Height(t) - 1) : nullptr; }
    // Ring sizes of a tower, bottom first.
    std::vector<int> Sizes(int t) const {
        std::vector<int> sizes;
        for (int s = 0; s < Height(t); ++s) sizes.push_back(Cell(t, s)->ringSize);
        return sizes;
    }
    Engine::Vec3 Origin(int t) const { return board->towers.at(t)->GetTransform().Position(); }
    Selectable* Marker(int t) const { return board->selectableT.at(t).Get(); }
    bool MarkersShown() const {
        for (const auto& marker : board->selectableT)
            if (marker && marker->isT) return true;
        return false;
    }
    bool Shown(const Selectable& piece) const {
        const auto* renderer = piece.GetGameObject().GetComponent<Engine::Renderer>();
        return renderer != nullptr && renderer->IsEnabled();
    }
    int ObjectsNamed(const std::string& prefix) {
        int count = 0;
        Scene().ForEachObject([&](Engine::GameObject& object) {
            if (object.IsAlive() && object.Name().rfind(prefix, 0) == 0) ++count;
        });
        return count;
    }
    bool Won() const { return board->winScreen->ActiveInHierarchy(); }

    // A tap where a person would press to get this piece; checks that the
    // press landed on it.
    void Tap(const Selectable& piece) {
        ASSERT_TRUE(runner.Tap(piece.GetGameObject()));
        EXPECT_EQ(ray->currentSelectable.Get(), &piece) << piece.GetGameObject().Name();
    }
    // Frames until the lifted ring waits over its tower with its markers.
    bool LiftTop(int t) {
        Selectable* ring = Top(t);
        if (ring == nullptr) return false;
        Tap(*ring);
        for (int i = 0; i < 120 && !MarkersShown(); ++i) runner.Frames(1);
        runner.Frames(2);  // markers take their first fixed step
        return MarkersShown();
    }
    // Frames until no move is under way.
    void Settle() {
        for (int i = 0; i < 240 && (board->currentSelected || MarkersShown()); ++i)
            runner.Frames(1);
        runner.Frames(1);
    }
    // One whole move by taps: the top ring of `from`, then the marker on `to`.
    void MoveRing(int from, int to) {
        ASSERT_TRUE(LiftTop(from)) << from << " -> " << to;
        ASSERT_NE(Marker(to), nullptr);
        ASSERT_TRUE(Shown(*Marker(to))) << "marker on tower " << to << " is hidden";
        Tap(*Marker(to));
        Settle();
    }
};

}  // namespace ClassicTest

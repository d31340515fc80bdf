#pragma once
// The build's scene list. Indices are fixed: every load names one of them.

namespace Engine {
class Runtime;
class Scene;
}  // namespace Engine

namespace Scenes {

inline constexpr int kBootScene = 0;
inline constexpr int kMenuScene = 1;
inline constexpr int kEasyPuzzleScene = 2;
inline constexpr int kHardPuzzleScene = 3;
// The classic mode: its level menu, and for each level n of the menu a hard
// board at scene n and an easy one at n + 8 (as the menu's buttons load them).
inline constexpr int kClassicMenuScene = 4;
inline constexpr int kFirstClassicLevel = 5;
inline constexpr int kClassicLevelCount = 3;
inline constexpr int kClassicEasyOffset = 8;
// Rings on the board of a classic level (0-based): 3, 4, 5 easy, one more hard.
inline constexpr int ClassicRingCount(int level, bool hard) { return 3 + level + (hard ? 1 : 0); }

void RegisterAll(Engine::Runtime& runtime);

void BuildBootScene(Engine::Scene& scene);
void BuildMenuScene(Engine::Scene& scene);
void BuildPuzzleScene(Engine::Scene& scene, bool hard);
void BuildClassicMenuScene(Engine::Scene& scene);
void BuildClassicBoardScene(Engine::Scene& scene, int numberOfRings);

}  // namespace Scenes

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

void RegisterAll(Engine::Runtime& runtime);

void BuildBootScene(Engine::Scene& scene);
void BuildMenuScene(Engine::Scene& scene);
void BuildPuzzleScene(Engine::Scene& scene, bool hard);

}  // namespace Scenes

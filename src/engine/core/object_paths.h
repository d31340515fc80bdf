#pragma once
// Path lookup shared by scenes and objects.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/game_object.h"

namespace Engine {

// "a/b[1]/c": names joined by "/", "[k]" picks the k-th of repeated names.
GameObject* FindInList(const std::vector<std::unique_ptr<GameObject>>& list, std::string_view path);

class Scene;

// Every object's Path() at once, in time linear in the scene: each list of
// siblings is counted once instead of once per object asked about.
std::unordered_map<const GameObject*, std::string> AllPaths(const Scene& scene);

}  // namespace Engine

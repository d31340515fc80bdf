#pragma once
// Path lookup shared by scenes and objects.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/game_object.h"

namespace Engine {

// "a/b[1]/c": names joined by "/", "[k]" picks the k-th of repeated names.
GameObject* FindInList(const std::vector<std::unique_ptr<GameObject>>& list, std::string_view path);

}  // namespace Engine

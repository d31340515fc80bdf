#pragma once
// The one JSON reader for what the driver takes in (command lines and
// recordings): it refuses a key given twice in one object, which a plain
// parse would silently resolve to the last, bounds nesting, and builds
// objects in linear time (a plain parse into insertion-ordered objects
// searches every earlier key for each new one).

#include <optional>
#include <string>
#include <string_view>

#include "engine/automation/automation_fields.h"

namespace Engine::Automation {

struct ParsedJson {
    std::optional<Json> value;
    // When value is empty: what was wrong, as "parse error at line 1, ...",
    // "the key \"n\" is given twice" or "nested deeper than N levels".
    std::string error;
};

ParsedJson ParseJson(std::string_view text, int maxDepth);

}  // namespace Engine::Automation

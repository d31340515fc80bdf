#pragma once
// The one way a content file is read: its text (bounded in size), its JSON
// (every number in range or the whole file refused), and the error in one
// style, "bad <what> in <file>: <problem>", with control characters shown
// escaped so a message cannot rewrite the terminal it is printed on.

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/text_file.h"

namespace Content {

// The text as it may be shown: control characters as \n, \t, \u001b...
std::string Escaped(std::string_view text);

// Parses `text` into `json`; false, with `problem` saying where and why,
// for text that is not JSON or holds a number beyond a double (1e400).
bool ParseJson(std::string_view text, nlohmann::ordered_json& json, std::string& problem);

// Reads `file`, hands its text to `parse` (text -> Result, with `error`
// and a bool conversion) and words every failure as the content does:
// "cannot read the <what> <file>" or "bad <what> in <file>: ...".
// `unreadable`, when given, says the file could not be read at all.
template <class Parse>
auto LoadContentFile(const std::filesystem::path& file, const std::string& what, Parse parse,
                     bool* unreadable = nullptr) -> decltype(parse(std::string_view())) {
    using Result = decltype(parse(std::string_view()));
    if (unreadable) *unreadable = false;
    Result result;
    std::string problem;
    const std::optional<std::string> text = Engine::ReadTextFile(file, &problem);
    if (!text) {
        if (problem.empty()) {
            result.error = Escaped("cannot read the " + what + " " + file.string());
            if (unreadable) *unreadable = true;
        } else {
            result.error = Escaped("bad " + what + " in " + file.string() + ": " + problem);
        }
        return result;
    }
    result = parse(std::string_view(*text));
    if (!result)
        result.error = Escaped("bad " + what + " in " + file.string() + ": " + result.error);
    return result;
}

}  // namespace Content

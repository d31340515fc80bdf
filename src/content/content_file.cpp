#include "content/content_file.h"

#include <cstdio>

namespace Content {

std::string Escaped(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            shown += c;
            continue;
        }
        switch (c) {
            case '\n':
                shown += "\\n";
                break;
            case '\r':
                shown += "\\r";
                break;
            case '\t':
                shown += "\\t";
                break;
            default: {
                char code[8];
                std::snprintf(code, sizeof code, "\\u%04x", byte);
                shown += code;
            }
        }
    }
    return shown;
}

bool ParseJson(std::string_view text, nlohmann::ordered_json& json, std::string& problem) {
    // Exceptions rather than the quiet parse, for the message; every kind is
    // caught, not only syntax: a number beyond a double throws out_of_range.
    try {
        json = nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::ordered_json::exception& failure) {
        problem = failure.what();
        return false;
    }
    problem.clear();
    return true;
}

}  // namespace Content

#pragma once
// Whole numbers from text: all of the text, nothing else, no overflow.

#include <charconv>
#include <string_view>

namespace Engine {

template <class T>
bool ParseNumber(std::string_view text, T& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace Engine

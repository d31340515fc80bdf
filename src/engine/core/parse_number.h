#pragma once
// Numbers from text: all of the text, nothing else, no overflow.

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>

namespace Engine {

template <class T>
bool ParseNumber(std::string_view text, T& value) {
#if !defined(__cpp_lib_to_chars)
    // Libraries without floating-point from_chars (the web toolchain's):
    // strtod, held to what from_chars would accept.
    if constexpr (std::is_floating_point_v<T>) {
        if (text.empty() || text.front() == '+' ||
            std::isspace(static_cast<unsigned char>(text.front())) ||
            text.find_first_of("xX") != std::string_view::npos) {
            return false;
        }
        const std::string copy(text);
        char* end = nullptr;
        const double parsed = std::strtod(copy.c_str(), &end);
        if (end != copy.c_str() + copy.size()) return false;
        const T narrowed = static_cast<T>(parsed);
        if (std::isinf(narrowed) && !std::isinf(parsed)) return false;
        value = narrowed;
        return true;
    } else
#endif
    {
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc() && end == text.data() + text.size();
    }
}

}  // namespace Engine

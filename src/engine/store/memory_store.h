#pragma once
// A preferences store that lives only in memory: tests, the engine's default
// before a real store is set, and the cache behind the SQLite store.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/store.h"

namespace Engine {

// Sets `key` in a map keyed by text. Overwriting an existing key must not
// allocate: the game writes every frame.
template <typename Map, typename Value>
void PutValue(Map& map, std::string_view key, Value value) {
    if (auto it = map.find(key); it != map.end()) {
        it->second = value;
    } else {
        map.emplace(std::string(key), value);
    }
}

class MemoryPreferencesStore final : public PreferencesStore {
public:
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    void SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key, float defaultValue = 0) const override;
    void SetFloat(std::string_view key, float value) override;
    std::vector<Entry> Entries() const override;
    // Nothing to make durable.
    void Commit() override {}

private:
    // Transparent comparator: lookups by string_view need no allocation.
    std::map<std::string, int, std::less<>> ints_;
    std::map<std::string, float, std::less<>> floats_;
};

}  // namespace Engine

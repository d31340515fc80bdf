/*
 * Keeps integers and floats in two separate maps, so one key can hold a value of each type, and
 * reading a key that has only the other type gives the default. Entries merges both maps into one
 * list sorted by key.
 */
#include "engine/memory_store.h"

#include <algorithm>

namespace Engine {

int MemoryPreferencesStore::GetInt(std::string_view key, int defaultValue) const {
    auto found = ints_.find(key);
    return found == ints_.end() ? defaultValue : found->second;
}

void MemoryPreferencesStore::SetInt(std::string_view key, int value) {
    ints_.insert_or_assign(std::string(key), value);
}

float MemoryPreferencesStore::GetFloat(std::string_view key, float defaultValue) const {
    auto found = floats_.find(key);
    return found == floats_.end() ? defaultValue : found->second;
}

void MemoryPreferencesStore::SetFloat(std::string_view key, float value) {
    floats_.insert_or_assign(std::string(key), value);
}

std::vector<PreferencesStore::Entry> MemoryPreferencesStore::Entries() const {
    std::vector<Entry> entries;
    for (const auto& [key, value] : ints_) entries.push_back({key, ValueType::Int, value, 0});
    for (const auto& [key, value] : floats_) entries.push_back({key, ValueType::Float, 0, value});
    // Integers were added first and the sort is stable, so a key present in both maps lists its
    // integer before its float.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return entries;
}

}  // namespace Engine

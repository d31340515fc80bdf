/*
 * Integers and floats sit in two separate sorted maps, so one key can hold a value of each type. A
 * getter searches its own type's map and returns the caller's default when the key is absent.
 */
#include "engine/store/memory_store.h"

namespace Engine {

int MemoryPreferencesStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = ints_.find(key);
    return it == ints_.end() ? defaultValue : it->second;
}

void MemoryPreferencesStore::SetInt(std::string_view key, int value) {
    PutValue(ints_, key, value);
}

float MemoryPreferencesStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = floats_.find(key);
    return it == floats_.end() ? defaultValue : it->second;
}

void MemoryPreferencesStore::SetFloat(std::string_view key, float value) {
    PutValue(floats_, key, value);
}

std::vector<PreferencesStore::Entry> MemoryPreferencesStore::Entries() const {
    std::vector<Entry> entries;
    entries.reserve(ints_.size() + floats_.size());
    // Both maps are sorted; merge them, ints first on equal keys.
    auto i = ints_.begin();
    auto f = floats_.begin();
    while (i != ints_.end() || f != floats_.end()) {
        // Ints a, c and floats b, c come out as int a, float b, int c, float c. The end tests come
        // first so that neither iterator is dereferenced past its map.
        if (f == floats_.end() || (i != ints_.end() && i->first <= f->first)) {
            entries.push_back({i->first, ValueType::Int, i->second, 0});
            ++i;
        } else {
            entries.push_back({f->first, ValueType::Float, 0, f->second});
            ++f;
        }
    }
    return entries;
}

}  // namespace Engine

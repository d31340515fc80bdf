#pragma once
// Preferences kept in memory only: tests and the default before a real store is set.

#include <map>
#include <string>

#include "platform/engine/store.h"

namespace Engine {

class MemoryPreferencesStore final : public PreferencesStore {
public:
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    void SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key, float defaultValue = 0) const override;
    void SetFloat(std::string_view key, float value) override;
    std::vector<Entry> Entries() const override;
    void Commit() override {}

private:
    std::map<std::string, int, std::less<>> ints_;
    std::map<std::string, float, std::less<>> floats_;
};

}  // namespace Engine

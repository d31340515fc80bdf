#pragma once
// A short buzz of the device, where it has a motor the game may use (the
// browser's vibration on a phone). The desktop has none.

#include <vector>

namespace Engine {

class Haptics {
public:
    virtual ~Haptics() = default;
    // Whether Buzz can do anything here; the settings show the switch
    // disabled when not.
    virtual bool Available() const = 0;
    virtual void Buzz(int milliseconds) = 0;
};

// No motor: the desktop and headless runs.
class NoHaptics final : public Haptics {
public:
    bool Available() const override { return false; }
    void Buzz(int) override {}
};

// Keeps each buzz, for tests; available.
class RecordingHaptics final : public Haptics {
public:
    bool Available() const override { return true; }
    void Buzz(int milliseconds) override { buzzes.push_back(milliseconds); }
    std::vector<int> buzzes;
};

}  // namespace Engine

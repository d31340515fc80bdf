#pragma once
// The persistent preferences store: integer and float values by key.
// Integer and float keys live apart: an integer "x" and a float "x" are
// two different entries.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// What a key may be: 1 to 256 bytes, no control characters. Whatever builds
// keys from outside text (content, the driver) refuses text that breaks it.
inline constexpr size_t kMaxStoreKeyBytes = 256;
inline bool IsStoreKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxStoreKeyBytes) return false;
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

class PreferencesStore {
public:
    enum class ValueType { Int, Float };
    struct Entry {
        std::string key;
        ValueType type;
        int intValue = 0;
        float floatValue = 0;
    };

    virtual ~PreferencesStore() = default;

    virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual float GetFloat(std::string_view key, float defaultValue = 0) const = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;

    // Every entry, sorted by key and then type (ints first).
    virtual std::vector<Entry> Entries() const = 0;

    // Makes every write since the last commit durable, all or nothing.
    // The engine calls it at the end of each frame and on exit.
    virtual void Commit() = 0;

    // False while writes cannot reach storage (no file, failing commits);
    // they are kept and retried. The game tells the player.
    virtual bool IsSaving() const { return true; }

    // Writes not (yet) on disk: queued since the last commit or kept after a
    // failed one. Always 0 for a store with nothing to make durable.
    virtual size_t UnsavedChanges() const { return 0; }

    // True while another copy of the game writes the saved progress: this
    // one writes nothing (its writes stay in memory) until TakeOver().
    virtual bool OpenElsewhere() const { return false; }
    // Asks the other copy to stop writing; once it has, this copy reads the
    // latest saved progress and writes from then on.
    virtual void TakeOver() {}
    // Bumped each time the values were read again from storage (a takeover):
    // whatever shows stored values should show them afresh.
    virtual unsigned Reloads() const { return 0; }

    // What the player should be told once about the saved progress (a
    // damaged file put right, from what and as of when); empty when nothing
    // happened. Taking it clears it.
    virtual std::string TakeRecoveryNotice() { return {}; }

    // Shares its folder with other copies of the game and looks at each
    // commit whether one asked for it (or let it go): a loop that sleeps
    // between frames still commits this often. False where the lock's
    // keeper tells the store of each change (the page).
    virtual bool WatchesOtherCopies() const { return false; }

    // Commits, waiting out a lock another process holds for a few seconds;
    // for the last commit before exit and for an acknowledged write. True
    // when nothing is left unsaved.
    virtual bool Flush() {
        Commit();
        return UnsavedChanges() == 0;
    }
};

}  // namespace Engine

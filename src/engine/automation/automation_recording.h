#pragma once
// Recordings of an automation session: the seed, the starting store and
// every input event and state-changing command with the frame it belongs
// to. JSON lines; the format is described in docs/automation.md.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/automation/automation_fields.h"
#include "platform/engine/engine.h"

namespace Engine::Automation {

inline constexpr const char* kRecordingFormat = "ringfolio-recording";
inline constexpr int kRecordingVersion = 1;

struct RecordedEntry {
    // Everything of frame F happens before frame F runs: commands are
    // applied, input events queued, in file order.
    int frame = 1;
    std::optional<InputEvent> input;  // else `command`
    Json command;
};

struct Recording {
    std::uint64_t seed = 0;
    Vec2 screen{0};
    int scene = 0;      // the scene the session started in
    std::string start;  // how the app started it (its start option); empty: the usual way
    std::vector<PreferencesStore::Entry> prefs;  // the store at the start
    std::vector<RecordedEntry> entries;
    std::optional<int> endFrame;  // absent when the session did not end cleanly
};

// Reads a recording; on failure returns "line N: what is wrong".
std::optional<std::string> ReadRecording(std::istream& in, Recording& out);
// The same from the file's whole text (no streams: the page leaves them out).
std::optional<std::string> ReadRecording(std::string_view text, Recording& out);

// Writes one line per call and flushes it, so a session that dies still
// leaves what it did so far.
class RecordingWriter {
public:
    explicit RecordingWriter(std::ostream& out) : out_(out) {}
    void Header(std::uint64_t seed, const Vec2& screen, int scene, const std::string& start,
                const std::vector<PreferencesStore::Entry>& prefs);
    void Input(int frame, const InputEvent& event);
    void Command(int frame, const Json& command);
    void End(int frame);
    bool Good() const;

private:
    void Line(const Json& line);
    std::ostream& out_;
};

Json PrefsJson(const std::vector<PreferencesStore::Entry>& entries);

}  // namespace Engine::Automation

#pragma once
// The automation driver: one JSON command per line in, one JSON response
// per line out, over a headless runner. The protocol is in
// docs/automation.md; game code plugs in through AddRecord and AddCommand,
// so the engine knows nothing of the game.

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/automation/automation_fields.h"
#include "platform/engine/store.h"
#include "engine/automation/automation_recording.h"
#include "engine/core/headless.h"

namespace Engine::Automation {

struct Limits {
    size_t maxLineBytes = 1 << 20;
    int maxJsonDepth = 64;
    // Frames one command may run: bounds frames, seconds, drag and the wait
    // of a stalled clock, so no command can hang the driver.
    int maxFramesPerCommand = 100000;
    size_t maxKeyBytes = kMaxStoreKeyBytes;
};

// Thrown by command handlers; becomes {"ok":false,"error":message}.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Driver {
public:
    // Fills `response` (already {"ok":true}) or throws CommandError.
    using Handler = std::function<void(const Json& command, Json& response)>;

    explicit Driver(HeadlessRunner& runner, Limits limits = {});
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // `{"cmd":name}` answers {"ok":true,name:{fields}}; with "set":{...} it
    // first writes those fields (all or none). Sets are recorded.
    void AddRecord(const std::string& name, RecordFields fields);
    // A command for a later service. `keys` are the keys it takes besides
    // "cmd". A recorded command is written to the recording and replayed at
    // its frame; it must then not advance frames itself.
    void AddCommand(const std::string& name, std::vector<std::string> keys, Handler handler,
                    bool recorded = false);

    // One line to one response (no newline). Never throws.
    std::string HandleLine(std::string_view line);
    Json Handle(const Json& command);
    bool QuitRequested() const { return quit_; }

    // From now on every input event and recorded command goes to `writer`;
    // writes the header first. `start` says how the app started the session
    // (kept for the replay; empty: the usual way).
    void StartRecording(RecordingWriter& writer, const std::string& start = {});
    void FinishRecording();
    // Entries are fed in as frames advance. Fails (and changes nothing) when
    // the recording cannot be played here.
    std::optional<std::string> StartReplay(Recording recording);

    // Runs one frame after feeding the replay entries that belong to it.
    void AdvanceFrame();
    std::string Hash();

    HeadlessRunner& Runner() { return runner_; }
    const Limits& GetLimits() const { return limits_; }

    // Where the driver's own notes go (replay trouble); stderr in the app.
    std::function<void(const std::string&)> diagnostics;

private:
    struct Command {
        std::vector<std::string> keys;
        Handler handler;
        // Whether this request is written to a recording (and may be replayed).
        std::function<bool(const Json&)> records;
        int framesAfter = 0;  // run after the handler, outside a replay
    };
    void RegisterBuiltins();
    // Checks and runs one command; a replayed one runs without its frames.
    void Apply(const Json& request, Json& response, bool replaying);
    void Note(const std::string& text);
    int FrameCount() const;

    HeadlessRunner& runner_;
    Limits limits_;
    std::map<std::string, Command, std::less<>> commands_;
    std::vector<NamedRecord> records_;
    RecordingWriter* writer_ = nullptr;
    std::vector<RecordedEntry> replay_;
    size_t replayNext_ = 0;
    bool quit_ = false;
};

// Answers every line of `in` on `out` until end of input or quit. A line
// longer than the limit is answered with an error and skipped.
void RunLoop(Driver& driver, std::istream& in, std::ostream& out);

}  // namespace Engine::Automation

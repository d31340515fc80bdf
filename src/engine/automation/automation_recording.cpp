/*
 * Reads and writes recordings: one JSON value per line, with a header first, then inputs and
 * commands by frame, and an optional end line. ReadRecording splits the text, parses each line
 * with ParseJson and hands it to ReadHeader or ReadEntry, which throw Bad when a rule is broken;
 * the exception becomes a message with the line number. RecordingWriter produces the same layout.
 * It does not check the order of calls, so its user must write the header first, keep frames from
 * going backwards and write the end last.
 */
#include "engine/automation/automation_recording.h"

#include <cmath>
#include <istream>
#include <iterator>
#include <limits>
#include <ostream>
#include <set>

#include "engine/automation/automation_fields.h"
#include "engine/automation/automation_json.h"

namespace Engine::Automation {

namespace {

// Recorded commands were single driver lines, which nest no deeper.
constexpr int kMaxRecordingDepth = 64;

// The names written to a recording; InputType is the inverse, so both must change together.
const char* InputName(InputEvent::Type type) {
    switch (type) {
        case InputEvent::Type::PointerDown:
            return "down";
        case InputEvent::Type::PointerMove:
            return "move";
        case InputEvent::Type::PointerUp:
            return "up";
        case InputEvent::Type::Back:
            return "back";
    }
    // Reached only by a value outside the listed types.
    return "move";
}

std::optional<InputEvent::Type> InputType(const std::string& name) {
    if (name == "down") return InputEvent::Type::PointerDown;
    if (name == "move") return InputEvent::Type::PointerMove;
    if (name == "up") return InputEvent::Type::PointerUp;
    if (name == "back") return InputEvent::Type::Back;
    return std::nullopt;
}

// Parse failures travel as this and leave ReadRecording as "line N: ...".
struct Bad {
    std::string what;
};

// Turns a misspelt or foreign key into an error instead of ignoring it.
void OnlyKeys(const Json& line, std::initializer_list<const char*> keys) {
    for (const auto& [key, value] : line.items()) {
        bool known = false;
        for (const char* allowed : keys) known = known || key == allowed;
        if (!known) throw Bad{"unknown key '" + key + "'"};
    }
}

// The returned reference points into line, so line must outlive its use.
const Json& Required(const Json& line, const char* key) {
    auto found = line.find(key);
    if (found == line.end()) throw Bad{std::string("missing \"") + key + "\""};
    return *found;
}

// Takes JSON integers from least up to the largest int and throws otherwise; 2.0 is refused
// because it is stored as a float.
int WholeNumber(const Json& value, const char* key, std::int64_t least) {
    const std::int64_t most = std::numeric_limits<int>::max();
    bool fits = false;
    std::int64_t number = 0;
    if (value.is_number_unsigned()) {
        // Compared as unsigned before any cast, so a value above the int64 range cannot turn
        // negative and slip through.
        fits = value.get<std::uint64_t>() <= static_cast<std::uint64_t>(most);
        number = fits ? static_cast<std::int64_t>(value.get<std::uint64_t>()) : 0;
    } else if (value.is_number_integer()) {
        number = value.get<std::int64_t>();
        fits = number <= most;
    }
    if (!fits || number < least) {
        throw Bad{std::string("\"") + key + "\" must be a whole number from " +
                  std::to_string(least) + " to " + std::to_string(most)};
    }
    return static_cast<int>(number);
}

float FiniteFloat(const Json& value, const char* key) {
    // The magnitude is checked as a double because narrowing an out-of-range one is undefined.
    // is_number comes first, since get would throw its own error on other types.
    const bool ok = value.is_number() && std::isfinite(value.get<double>()) &&
                    std::fabs(value.get<double>()) <= std::numeric_limits<float>::max();
    if (!ok) throw Bad{std::string("\"") + key + "\" must be a finite number"};
    return static_cast<float>(value.get<double>());
}

void ReadHeader(const Json& line, Recording& out) {
    // The object test must come first, as value() throws on anything else. A missing "format"
    // yields null, which is unequal to the expected text.
    if (!line.is_object() || line.value("format", Json()) != kRecordingFormat) {
        throw Bad{
            std::string("not a recording: the first line must be a header with \"format\":\"") +
            kRecordingFormat + "\""};
    }
    // Checked before OnlyKeys, so a recording of another version with extra keys is reported as a
    // version problem rather than an unknown key.
    const Json& version = Required(line, "version");
    if (!version.is_number_integer() || version.get<std::int64_t>() != kRecordingVersion) {
        throw Bad{"recording version " + version.dump() +
                  " is not supported (this build reads version " +
                  std::to_string(kRecordingVersion) + ")"};
    }
    OnlyKeys(line, {"format", "version", "seed", "screen", "scene", "start", "prefs"});
    const Json& seed = Required(line, "seed");
    // The seed uses the full unsigned 64-bit range and so bypasses WholeNumber, which stops at the
    // largest int. -1 and 1.0 are both refused.
    if (!seed.is_number_unsigned()) throw Bad{"\"seed\" must be a whole number from 0"};
    out.seed = seed.get<std::uint64_t>();
    const Json& screen = Required(line, "screen");
    if (!screen.is_array() || screen.size() != 2) throw Bad{"\"screen\" must be [width, height]"};
    out.screen = Vec2(FiniteFloat(screen[0], "screen"), FiniteFloat(screen[1], "screen"));
    out.scene = WholeNumber(Required(line, "scene"), "scene", -1);
    if (line.contains("start")) {
        if (!line["start"].is_string()) throw Bad{"\"start\" must be a string"};
        out.start = line["start"].get<std::string>();
    }
    const Json& prefs = Required(line, "prefs");
    if (!prefs.is_object()) throw Bad{"\"prefs\" must be an object"};
    // One key may hold both types, and each becomes an entry of its own:
    // {"best":{"int":3,"float":1.5}} adds an Int entry with 3 and a Float entry with 1.5.
    for (const auto& [key, typed] : prefs.items()) {
        if (!typed.is_object() || typed.empty()) {
            throw Bad{"prefs entry '" + key + "' must be {\"int\":N} and/or {\"float\":X}"};
        }
        for (const auto& [type, value] : typed.items()) {
            PreferencesStore::Entry entry{key, PreferencesStore::ValueType::Int, 0, 0};
            if (type == "int") {
                entry.intValue = WholeNumber(value, "int", std::numeric_limits<int>::min());
            } else if (type == "float") {
                entry.type = PreferencesStore::ValueType::Float;
                entry.floatValue = FiniteFloat(value, "float");
            } else {
                throw Bad{"prefs entry '" + key + "' has an unknown type '" + type + "'"};
            }
            out.prefs.push_back(entry);
        }
    }
}

void ReadEntry(const Json& line, Recording& out) {
    if (!line.is_object()) throw Bad{"each line after the header must be a JSON object"};
    if (out.endFrame) throw Bad{"nothing may follow the \"end\" line"};
    // Zero before the first entry, so any frame from 1 is accepted then.
    const int last = out.entries.empty() ? 0 : out.entries.back().frame;
    if (line.contains("end")) {
        OnlyKeys(line, {"end"});
        const int end = WholeNumber(line["end"], "end", 0);
        // An end on the same frame as the last entry is allowed.
        if (end < last) throw Bad{"\"end\" is before the last recorded frame"};
        out.endFrame = end;
        return;
    }
    RecordedEntry entry;
    entry.frame = WholeNumber(Required(line, "frame"), "frame", 1);
    // Equal frames are fine, since several inputs and commands can belong to one frame; they keep
    // their order in the file.
    if (entry.frame < last) throw Bad{"frame numbers must not go backwards"};
    // The two flags are equal when both keys are present or both are missing, and either case is
    // an error.
    if (line.contains("input") == line.contains("cmd")) {
        throw Bad{"a line holds either \"input\" or \"cmd\""};
    }
    if (line.contains("input")) {
        OnlyKeys(line, {"frame", "input", "x", "y"});
        const Json& type = line["input"];
        const auto parsed = type.is_string() ? InputType(type.get<std::string>()) : std::nullopt;
        if (!parsed) throw Bad{"\"input\" must be \"down\", \"move\" or \"up\""};
        InputEvent event;
        event.type = *parsed;
        // Both coordinates are required for every input type, "back" included.
        event.position =
            Vec2(FiniteFloat(Required(line, "x"), "x"), FiniteFloat(Required(line, "y"), "y"));
        entry.input = event;
    } else {
        OnlyKeys(line, {"frame", "cmd"});
        const Json& command = line["cmd"];
        if (!command.is_object() || !command.contains("cmd") || !command["cmd"].is_string()) {
            throw Bad{"\"cmd\" must be a command object such as {\"cmd\":\"load\",\"scene\":1}"};
        }
        // Only the shape and the "cmd" name were checked; the command's other keys are kept as
        // they came.
        entry.command = command;
    }
    out.entries.push_back(std::move(entry));
}

}  // namespace

std::optional<std::string> ReadRecording(std::string_view text, Recording& out) {
    // Clears old contents first. After an error, out may still hold what was read from the lines
    // before it.
    out = Recording{};
    int number = 0;
    try {
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            std::string line(text.substr(start, end - start));
            // Steps over the newline. A final newline therefore starts no extra line, while a
            // blank line in between is parsed and fails.
            start = end + 1;
            ++number;
            // Accepts files with Windows line endings.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // nlohmann's lexer takes a NUL byte as the end of input, so whatever follows it on the
            // line would be dropped without an error.
            if (line.find('\0') != std::string::npos) throw Bad{"the line holds a NUL byte"};
            ParsedJson parsed = ParseJson(line, kMaxRecordingDepth);
            if (!parsed.value) throw Bad{"not valid JSON: " + parsed.error};
            if (number == 1) {
                ReadHeader(*parsed.value, out);
            } else {
                ReadEntry(*parsed.value, out);
            }
        }
        if (number == 0) return "the file is empty; a recording starts with a header line";
    } catch (const Bad& bad) {
        return "line " + std::to_string(number) + ": " + bad.what;
    } catch (const std::exception& error) {
        // Catches what the JSON library or the standard library throws, so that failure also comes
        // back with its line number.
        return "line " + std::to_string(number) + ": " + error.what();
    }
    return std::nullopt;
}

std::optional<std::string> ReadRecording(std::istream& in, Recording& out) {
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        // This return skips the other overload, which would have done the clearing.
        out = Recording{};
        return "the file could not be read";
    }
    return ReadRecording(std::string_view(text), out);
}

// Groups entries by key into the form ReadHeader expects: Int 1 and Float 2.5 under "a", then Int
// 3 under "b", give {"a":{"int":1,"float":2.5},"b":{"int":3}}.
Json PrefsJson(const std::vector<PreferencesStore::Entry>& entries) {
    Json prefs = Json::object();
    // Entries come sorted, an int and a float of one key side by side, so each
    // key is the last one added or new: append instead of searching every
    // earlier key (which made a big store quadratic).
    auto& members = static_cast<Json::object_t::Container&>(prefs.get_ref<Json::object_t&>());
    for (const PreferencesStore::Entry& entry : entries) {
        // Looks at the last key only. Entries out of order would write one key twice, which
        // ParseJson refuses on reading.
        if (members.empty() || members.back().first != entry.key) {
            members.emplace_back(entry.key, Json::object());
        }
        Json& typed = members.back().second;
        if (entry.type == PreferencesStore::ValueType::Int) {
            typed["int"] = entry.intValue;
        } else {
            typed["float"] = FloatJson(entry.floatValue);
        }
    }
    return prefs;
}

void RecordingWriter::Header(std::uint64_t seed, const Vec2& screen, int scene,
                             const std::string& start,
                             const std::vector<PreferencesStore::Entry>& prefs) {
    Json header{{"format", kRecordingFormat},
                {"version", kRecordingVersion},
                {"seed", seed},
                {"screen", Json::array({FloatJson(screen.x), FloatJson(screen.y)})},
                {"scene", scene}};
    // Left out when empty; the reader treats "start" as optional. "prefs" is written even when
    // there are none, because the reader requires it.
    if (!start.empty()) header["start"] = start;
    header["prefs"] = PrefsJson(prefs);
    Line(header);
}

void RecordingWriter::Input(int frame, const InputEvent& event) {
    // Positions are floats; the JSON double reads back as the same float.
    Line(Json{{"frame", frame},
              {"input", InputName(event.type)},
              {"x", static_cast<double>(event.position.x)},
              {"y", static_cast<double>(event.position.y)}});
}

// The command object sits under "cmd" and carries its own "cmd" name, as in
// {"frame":3,"cmd":{"cmd":"load","scene":1}}. ReadEntry refuses a command without that name, but
// nothing is checked here.
void RecordingWriter::Command(int frame, const Json& command) {
    Line(Json{{"frame", frame}, {"cmd", command}});
}

void RecordingWriter::End(int frame) { Line(Json{{"end", frame}}); }

// Stream errors stick until cleared, so one call after many lines also reveals an earlier failed
// write.
bool RecordingWriter::Good() const { return out_.good(); }

void RecordingWriter::Line(const Json& line) {
    // Without indentation the dump stays on one line, and newlines inside strings are escaped, so
    // a line break always ends a record. Invalid UTF-8 is replaced rather than thrown on.
    out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    // Flushing each line hands it on at once, so a program that stops abruptly loses little of the
    // recording.
    out_.flush();
}

}  // namespace Engine::Automation

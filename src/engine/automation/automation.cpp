/*
 * Turns JSON lines into actions on a headless runtime. RunLoop collects a line, HandleLine parses
 * it, Handle turns exceptions into error responses, and Apply finds the handler in commands_,
 * checks the keys and runs it. Handlers that let time pass go through AdvanceFrame, which first
 * feeds in the replay entries due for the coming frame. Recording has two sources that share
 * writer_: Apply writes the recorded commands, and the runtime's inputRecorder passes on input
 * events. StartReplay has to come before the first frame, and FinishRecording writes the end of a
 * recording.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <istream>
#include <limits>
#include <ostream>

#include "engine/automation/automation.h"
#include "engine/automation/automation_json.h"
#include "engine/ui/ui_system.h"
#include "platform/orbit_camera.h"

namespace Engine::Automation {

namespace {

// Renders a value for an error message in at most 60 bytes: 57 of its text plus the dots. The cut
// counts bytes and may split a UTF-8 character; Dump later replaces the broken piece when the
// message itself is written out.
std::string Shown(const Json& value) {
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

// Returns a reference into `command`, so the result must not outlive the request.
const Json& Arg(const Json& command, const char* key) {
    auto found = command.find(key);
    if (found == command.end()) throw CommandError(std::string("missing \"") + key + "\"");
    return *found;
}

// The value as a 64-bit integer, when it is a JSON integer that fits.
std::optional<std::int64_t> Integer(const Json& value) {
    // The unsigned test comes first because is_number_integer is also true for unsigned values,
    // and reading one above the signed maximum as int64 would wrap to a negative number. A number
    // written as 3.0 is a float to the parser and yields nothing.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

// Six significant digits, so a bound quoted in an error can be rounded: the largest float reads
// 3.40282e+38.
std::string Decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Both bounds are inclusive and must themselves fit an int, since the final cast relies on the
// range check to lose nothing.
int IntArg(const Json& command, const char* key, std::int64_t least, std::int64_t most) {
    const Json& value = Arg(command, key);
    const std::optional<std::int64_t> number = Integer(value);
    if (!number || *number < least || *number > most) {
        throw CommandError(std::string("\"") + key + "\" must be a whole number from " +
                           std::to_string(least) + " to " + std::to_string(most) + ", not " +
                           Shown(value));
    }
    return static_cast<int>(*number);
}

// Takes the value instead of a key, so that array elements and map entries can be checked too.
// `what` goes into the message as it stands; a caller that wants quotes around a key supplies
// them.
double NumberArg(const Json& value, const std::string& what, double least, double most) {
    if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < least ||
        value.get<double>() > most) {
        throw CommandError(what + " must be a number from " + Decimal(least) + " to " +
                           Decimal(most) + ", not " + Shown(value));
    }
    return value.get<double>();
}

// A normalised screen point [x, y], each 0..1 from the top left.
Vec2 PointArg(const Json& value, const std::string& what) {
    // The length is checked before value[0] and value[1] are read. A bad coordinate is then named
    // by axis, as in: "from" y must be a number from 0 to 1.
    if (!value.is_array() || value.size() != 2) {
        throw CommandError(what + " must be a point [x, y], not " + Shown(value));
    }
    return Vec2(static_cast<float>(NumberArg(value[0], what + " x", 0, 1)),
                static_cast<float>(NumberArg(value[1], what + " y", 0, 1)));
}

std::string StringArg(const Json& command, const char* key) {
    const Json& value = Arg(command, key);
    if (!value.is_string())
        throw CommandError(std::string("\"") + key + "\" must be a string, not " + Shown(value));
    return value.get<std::string>();
}

// The switch has no default, which lets a compiler warn about a level added later; the return
// after it covers a value outside the enum.
const char* LevelName(Log::Level level) {
    switch (level) {
        case Log::Level::Info:
            return "info";
        case Log::Level::Warning:
            return "warning";
        case Log::Level::Error:
            return "error";
    }
    return "info";
}

Json ErrorJson(const std::string& message) { return Json{{"ok", false}, {"error", message}}; }

// Without indentation, and with line breaks inside strings escaped, the result stays on one line,
// which the line protocol depends on. Invalid UTF-8 is replaced, where the default handler would
// throw.
std::string Dump(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// Keeps a reference to the runner, which must outlive the driver: the handlers and the destructor
// use it.
Driver::Driver(HeadlessRunner& runner, Limits limits) : runner_(runner), limits_(limits) {
    RegisterBuiltins();
}

Driver::~Driver() {
    // The recorder callback captures this driver, so it has to be unhooked before the driver is
    // gone. No end entry is written here; only FinishRecording does that.
    if (writer_ != nullptr) runner_.runtime.inputRecorder = nullptr;
}

int Driver::FrameCount() const { return runner_.runtime.time.frameCount; }

void Driver::Note(const std::string& text) {
    if (diagnostics) diagnostics(text);
}

// A name that is already registered is replaced, built-ins included. The `recorded` flag becomes a
// predicate that ignores the request, unlike that of AddRecord, which looks into it.
void Driver::AddCommand(const std::string& name, std::vector<std::string> keys, Handler handler,
                        bool recorded) {
    Command command;
    command.keys = std::move(keys);
    command.handler = std::move(handler);
    command.records = [recorded](const Json&) { return recorded; };
    commands_[name] = std::move(command);
}

// The fields serve two purposes: the list in records_ is what Hash covers, and the handler reads
// and writes them for the command of the same name.
void Driver::AddRecord(const std::string& name, RecordFields fields) {
    records_.push_back({name, fields});
    Command command;
    command.keys = {"set"};
    command.handler = [this, name, fields](const Json& request, Json& response) {
        if (request.contains("set")) {
            // A record can be set before a scene is loaded; SetFields then gets a null scene.
            const Scene* scene =
                runner_.runtime.HasCurrentScene() ? &runner_.runtime.CurrentScene() : nullptr;
            const std::string error =
                SetFields(fields, request["set"], runner_.runtime.assets, scene, name);
            if (!error.empty()) throw CommandError(error);
        }
        // Read back after the write, so the answer to a "set" shows what the fields now hold and
        // not what was asked for.
        response[name] = FieldsJson(fields);
    };
    // Reading a record changes nothing, so only requests with "set" go into a recording, and
    // StartReplay refuses a recording that holds a plain read.
    command.records = [](const Json& request) { return request.contains("set"); };
    commands_[name] = std::move(command);
}

// The handlers live in commands_ long after this function returns. They therefore capture the
// small helper lambdas by value, while `runtime` refers to the runner's own object and may be
// captured by reference.
void Driver::RegisterBuiltins() {
    Runtime& runtime = runner_.runtime;
    // Looks the scene up at each call, because a load may have changed it since the command was
    // registered.
    auto requireScene = [&runtime]() -> Scene& {
        if (!runtime.HasCurrentScene()) throw CommandError("no scene is loaded");
        return runtime.CurrentScene();
    };
    auto findObject = [requireScene](const Json& command) -> GameObject& {
        const std::string path = StringArg(command, "path");
        GameObject* object = requireScene().Find(path);
        if (object == nullptr) throw CommandError("no object at path '" + path + "'");
        return *object;
    };
    auto always = [](const Json&) { return true; };
    auto never = [](const Json&) { return false; };

    commands_["scene"] = {
        {},
        [requireScene](const Json&, Json& response) { response["scene"] = requireScene().Index(); },
        never};

    Command load{{"scene"},
                 [&runtime](const Json& command, Json& response) {
                     // The whole int range is let through, so a negative or unknown index gets the
                     // "there is no scene" answer and not a complaint about its range.
                     const int index = IntArg(command, "scene", std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max());
                     if (!runtime.HasScene(index)) {
                         throw CommandError("there is no scene " + std::to_string(index));
                     }
                     runtime.LoadSceneNow(index);
                     response["scene"] = index;
                 },
                 always};
    // Its start hooks run at the beginning of the next frame.
    load.framesAfter = 1;
    commands_["load"] = std::move(load);

    commands_["frames"] = {{"n"},
                           [this](const Json& command, Json& response) {
                               // Zero is allowed: it runs nothing and just reports the current
                               // frame.
                               const int count =
                                   IntArg(command, "n", 0, limits_.maxFramesPerCommand);
                               for (int i = 0; i < count; ++i) AdvanceFrame();
                               response["frame"] = FrameCount();
                           },
                           never};

    commands_["seconds"] = {
        {"s"},
        [this, &runtime](const Json& command, Json& response) {
            const double limit = limits_.maxFramesPerCommand * HeadlessRunner::kFrameSeconds;
            const double seconds = NumberArg(Arg(command, "s"), "\"s\"", 0, limit);
            // The small slack absorbs rounding in the summed clock. Without it, a wait of exactly
            // ten frames could end a hair short of its target and run an eleventh. With "s" at 0
            // the target lies behind the clock and no frame runs.
            const double until = runtime.time.time + seconds - 1e-9;
            int frames = 0;
            while (runtime.time.time < until) {
                const double before = runtime.time.time;
                AdvanceFrame();
                ++frames;
                // A clock that stood still ends the wait after the one frame that showed it, and a
                // very slow one ends it at the frame budget. The frames already run are not
                // undone, so the message says how many there were.
                if (runtime.time.time <= before || frames >= limits_.maxFramesPerCommand) {
                    throw CommandError("game time is not advancing (time scale " +
                                       Shown(FloatJson(runtime.time.timeScale)) +
                                       "); stopped after " + std::to_string(frames) +
                                       " frame(s), at frame " + std::to_string(FrameCount()) +
                                       "; use \"frames\" instead");
                }
            }
            response["frame"] = FrameCount();
        },
        never};

    commands_["tap"] = {
        {"path", "x", "y"},
        [this, &runtime, findObject](const Json& command, Json& response) {
            Vec2 point;
            const bool byPath = command.contains("path");
            // True when both forms are given or neither is. A request with only "x" passes this
            // test and is refused further down, when Arg misses "y".
            if (byPath == (command.contains("x") || command.contains("y"))) {
                throw CommandError("tap takes either \"path\" or \"x\" and \"y\"");
            }
            if (byPath) {
                GameObject& object = findObject(command);
                // Tested before the screen point is asked for, so an inactive object gets its own
                // message and not the one about being off screen.
                if (!object.ActiveInHierarchy()) {
                    throw CommandError("object '" + object.Path() + "' is inactive");
                }
                const std::optional<Vec2> screen = runner_.ScreenPointOf(object);
                if (!screen) {
                    // A person can only press what shows.
                    if (object.GetComponent<Engine::UIRect>() != nullptr) {
                        throw CommandError("object '" + object.Path() +
                                           "' is not on screen (outside the screen or clipped)");
                    }
                    throw CommandError("object '" + object.Path() +
                                       "' has no UI rect, and no collider on screen");
                }
                point = *screen;
            } else {
                const float x = static_cast<float>(NumberArg(Arg(command, "x"), "\"x\"", 0, 1));
                const float y = static_cast<float>(NumberArg(Arg(command, "y"), "\"y\"", 0, 1));
                // Scales 0..1 up to screen units, the same units as the point found by path; the
                // response divides by the size again, so both forms report a normalised point.
                point = Vec2(x, y) * runtime.ScreenSize();
            }
            // The coordinate form has not needed a scene so far. Checking before the press is
            // queued keeps a refused tap from leaving an event behind for a later frame.
            if (!runtime.HasCurrentScene()) throw CommandError("no scene is loaded");
            // Press and release go into separate frames, so the game sees the pointer held for one
            // frame. The command itself is not recorded, since its two events reach the recording
            // through inputRecorder.
            runtime.QueueInput({InputEvent::Type::PointerDown, point});
            AdvanceFrame();
            runtime.QueueInput({InputEvent::Type::PointerUp, point});
            AdvanceFrame();
            const Vec2 size = runtime.ScreenSize();
            response["point"] =
                Json::array({FloatJson(point.x / size.x), FloatJson(point.y / size.y)});
            response["frame"] = FrameCount();
        },
        never};

    // The device's back action: Escape on a desktop, the back gesture on a phone.
    commands_["back"] = {{},
                         [this, &runtime](const Json&, Json& response) {
                             if (!runtime.HasCurrentScene())
                                 throw CommandError("no scene is loaded");
                             // The point is a filler; a back event has no position.
                             runtime.QueueInput({InputEvent::Type::Back, Vec2(0)});
                             AdvanceFrame();
                             response["frame"] = FrameCount();
                         },
                         never};

    // What a person could press now, where it is in window pixels and what
    // it says: the tests' view of the screen.
    commands_["controls"] = {{},
                             [requireScene, &runtime](const Json&, Json& response) {
                                 response["controls"] = ControlsJson(runtime, requireScene());
                             },
                             never};

    commands_["drag"] = {
        {"from", "to", "s"},
        [this, &runtime](const Json& command, Json& response) {
            const Vec2 size = runtime.ScreenSize();
            const Vec2 from = PointArg(Arg(command, "from"), "\"from\"") * size;
            const Vec2 to = PointArg(Arg(command, "to"), "\"to\"") * size;
            // One frame is set aside for the press. With the default budget of 100000 that leaves
            // 99999 moves, and the whole drag still fits the budget.
            const double limit = (limits_.maxFramesPerCommand - 1) * HeadlessRunner::kFrameSeconds;
            const double seconds = NumberArg(Arg(command, "s"), "\"s\"", 0, limit);
            if (!runtime.HasCurrentScene()) throw CommandError("no scene is loaded");
            // Press on the first frame; one move a frame, the last on `to`,
            // with the release, `seconds` after the press.
            const int moves = std::max(
                1, static_cast<int>(std::ceil(seconds / HeadlessRunner::kFrameSeconds - 1e-6)));
            runtime.QueueInput({InputEvent::Type::PointerDown, from});
            AdvanceFrame();
            for (int i = 1; i <= moves; ++i) {
                // With four moves the pointer is at 0.25, 0.5 and 0.75 of the way, and the last
                // step uses `to` itself, so float rounding cannot make the drag miss its end.
                const float t = static_cast<float>(i) / static_cast<float>(moves);
                runtime.QueueInput(
                    {InputEvent::Type::PointerMove, i == moves ? to : from + (to - from) * t});
                // Queued after the final move of the same frame, so the pointer has arrived before
                // it is let go.
                if (i == moves) runtime.QueueInput({InputEvent::Type::PointerUp, to});
                AdvanceFrame();
            }
            response["frame"] = FrameCount();
        },
        never};

    commands_["object"] = {{"path"},
                           [findObject](const Json& command, Json& response) {
                               response["object"] = ObjectJson(findObject(command));
                           },
                           never};

    commands_["find"] = {{"kind"},
                         [requireScene](const Json& command, Json& response) {
                             const std::string kind = StringArg(command, "kind");
                             Json objects = Json::array();
                             requireScene().ForEachObject([&](GameObject& object) {
                                 if (!object.IsAlive()) return;
                                 for (const auto& component : object.Components()) {
                                     if (component->IsAlive() && kind == component->Kind()) {
                                         // Leaves the callback for this object, so one that
                                         // carries two components of the kind is listed once. The
                                         // search goes on with the next object.
                                         objects.push_back(ObjectJson(object));
                                         return;
                                     }
                                 }
                             });
                             response["objects"] = std::move(objects);
                         },
                         never};

    commands_["prefs"] = {{},
                          [&runtime](const Json&, Json& response) {
                              response["prefs"] = PrefsJson(runtime.Prefs().Entries());
                          },
                          never};

    commands_["setpref"] = {
        {"key", "int", "float"},
        [this, &runtime](const Json& command, Json&) {
            const std::string key = StringArg(command, "key");
            if (key.empty() || key.size() > limits_.maxKeyBytes) {
                throw CommandError("\"key\" must be 1 to " + std::to_string(limits_.maxKeyBytes) +
                                   " bytes long");
            }
            if (!IsStoreKey(key)) throw CommandError("\"key\" must not hold control characters");
            const bool isInt = command.contains("int");
            // The same test as in tap: both keys or neither is an error. It also guarantees that
            // "float" exists in the other branch, where [] on a const object requires the key to
            // be present.
            if (isInt == command.contains("float")) {
                throw CommandError("setpref takes one of \"int\" or \"float\"");
            }
            if (isInt) {
                const int value = IntArg(command, "int", std::numeric_limits<int>::min(),
                                         std::numeric_limits<int>::max());
                runtime.Prefs().SetInt(key, value);
            } else {
                // Limiting the double to the float range first keeps the narrowing cast finite; a
                // value such as 1e300 is refused and not stored as infinity.
                const double most = std::numeric_limits<float>::max();
                const double value = NumberArg(command["float"], "\"float\"", -most, most);
                runtime.Prefs().SetFloat(key, static_cast<float>(value));
            }
            // "ok" means on disk: a write that is only in memory is no acknowledgement.
            if (!runtime.Prefs().Flush()) {
                throw CommandError(
                    "the value is set for this session but could not be saved "
                    "(see the log); saving is retried");
            }
        },
        always};

    // Several entries written in one frame, as a save writes them: all reach
    // the disk in one commit or none does.
    commands_["setprefs"] = {
        {"int", "float"},
        [this, &runtime](const Json& command, Json&) {
            // Stands in for a group that was not given. It has a name because `ints` and `floats`
            // are references and need an object that lives as long as they do.
            const Json none = Json::object();
            const Json& ints = command.contains("int") ? command["int"] : none;
            const Json& floats = command.contains("float") ? command["float"] : none;
            if (!ints.is_object() || !floats.is_object() || ints.size() + floats.size() == 0) {
                throw CommandError("setprefs takes \"int\" and/or \"float\" objects of entries");
            }
            const double most = std::numeric_limits<float>::max();
            // The first pass only checks. Nothing is set until each entry of both groups has
            // passed, so one bad entry leaves the store as it was.
            for (const Json* group : {&ints, &floats}) {
                for (const auto& [key, value] : group->items()) {
                    if (key.size() > limits_.maxKeyBytes || !IsStoreKey(key)) {
                        throw CommandError("the key " + Shown(Json(key)) + " must be 1 to " +
                                           std::to_string(limits_.maxKeyBytes) +
                                           " bytes without control characters");
                    }
                    const std::optional<std::int64_t> number = Integer(value);
                    // The group is told apart by its address. The two pointers could be equal only
                    // if both groups were missing, and the size check above has already refused
                    // that.
                    if (group == &ints && (!number || *number < std::numeric_limits<int>::min() ||
                                           *number > std::numeric_limits<int>::max())) {
                        throw CommandError("\"int\" entry " + Shown(Json(key)) +
                                           " must be a 32-bit whole number, not " + Shown(value));
                    }
                    if (group == &floats)
                        NumberArg(value, "\"float\" entry " + Shown(Json(key)), -most, most);
                }
            }
            // The dereference needs no test, because the first pass refused "int" entries for
            // which Integer gives nothing or a value beyond 32 bits.
            for (const auto& [key, value] : ints.items())
                runtime.Prefs().SetInt(key, static_cast<int>(*Integer(value)));
            for (const auto& [key, value] : floats.items())
                runtime.Prefs().SetFloat(key, static_cast<float>(value.get<double>()));
            if (!runtime.Prefs().Flush()) {
                throw CommandError(
                    "the values are set for this session but could not be saved "
                    "(see the log); saving is retried");
            }
        },
        always};

    commands_["log"] = {
        {},
        [&runtime](const Json&, Json& response) {
            Json lines = Json::array();
            for (const Log::Line& line : runtime.log.TakeLines()) {
                lines.push_back(Json{{"level", LevelName(line.level)}, {"text", line.text}});
            }
            response["lines"] = std::move(lines);
        },
        never};

    commands_["hash"] = {
        {}, [this](const Json&, Json& response) { response["hash"] = Hash(); }, never};

    // Only raises a flag. The response to this command is still written, and RunLoop stops before
    // it reads another line.
    commands_["quit"] = {{}, [this](const Json&, Json&) { quit_ = true; }, never};
}

std::string Driver::Hash() { return StateHash(runner_.runtime, records_); }

void Driver::AdvanceFrame() {
    Runtime& runtime = runner_.runtime;
    if (!runtime.HasCurrentScene()) throw CommandError("no scene is loaded");
    // Entries carry the number of the frame they take effect in, not of the last one finished. A
    // command handled after frame 41 was recorded as 42 and is run here once 42 is next, before
    // RunFrame. Comparing with <= lets an entry with an earlier number through, where it would
    // otherwise block those behind it.
    const int next = FrameCount() + 1;
    while (replayNext_ < replay_.size() && replay_[replayNext_].frame <= next) {
        // The index moves on before the entry runs, so one that fails is not tried again.
        const RecordedEntry entry = replay_[replayNext_++];
        if (entry.input) {
            runtime.QueueInput(*entry.input);
            continue;
        }
        // Nobody reads the response of a replayed command.
        Json scratch = Json::object();
        try {
            Apply(entry.command, scratch, true);
        } catch (const std::exception& error) {
            // A failed command is noted and the replay goes on; letting the exception out would
            // fail the unrelated command that asked for this frame.
            Note("replay: the command " + Dump(entry.command) + " of frame " +
                 std::to_string(entry.frame) + " failed: " + error.what());
        }
    }
    // Replayed commands may have run since the first check, so the scene is checked again before
    // RunFrame needs it.
    if (!runtime.HasCurrentScene()) throw CommandError("no scene is loaded");
    runtime.RunFrame(HeadlessRunner::kFrameSeconds);
}

// The order matters: the request is checked in full, the handler runs, the command is recorded,
// and only then do its extra frames run. A request refused by the checks has touched nothing.
void Driver::Apply(const Json& request, Json& response, bool replaying) {
    if (!request.is_object()) {
        throw CommandError("a command must be a JSON object, such as {\"cmd\":\"scene\"}");
    }
    auto name = request.find("cmd");
    if (name == request.end()) throw CommandError("missing \"cmd\"");
    if (!name->is_string()) throw CommandError("\"cmd\" must be a string, not " + Shown(*name));
    auto found = commands_.find(name->get<std::string>());
    if (found == commands_.end())
        throw CommandError("unknown command '" + name->get<std::string>() + "'");
    const Command& command = found->second;
    // An unknown key is an error and not ignored, so a slip such as {"cmd":"frames","m":5} names
    // "m" at once.
    for (const auto& [key, value] : request.items()) {
        if (key == "cmd") continue;
        if (std::find(command.keys.begin(), command.keys.end(), key) == command.keys.end()) {
            throw CommandError("unknown key '" + key + "' for " + found->first);
        }
    }
    const bool records = command.records(request);
    // Keeps commands that advance frames, such as "frames" or "tap", from running inside
    // AdvanceFrame and calling it again.
    if (replaying && !records)
        throw CommandError("'" + found->first + "' is not a recorded command");
    command.handler(request, response);
    // Written only after the handler has returned, so a command that threw is not recorded. It
    // comes before the extra frames because of the number: a load after frame 10 is recorded as 11
    // and then runs frame 11; written afterwards it would say 12.
    if (records && writer_ != nullptr) writer_->Command(FrameCount() + 1, request);
    // A replayed command is called from AdvanceFrame, which is about to run the frame itself;
    // running one here too would shift the rest of the replay.
    if (!replaying) {
        for (int i = 0; i < command.framesAfter; ++i) AdvanceFrame();
        if (command.framesAfter > 0) response["frame"] = FrameCount();
    }
}

// On failure a fresh error object is returned and whatever the handler had already put into
// `response` is dropped. Effects on the game, such as frames already run, remain. The two specific
// handlers must stand before the one for std::exception, their common base.
Json Driver::Handle(const Json& request) {
    Json response = Json{{"ok", true}};
    try {
        Apply(request, response, false);
        return response;
    } catch (const CommandError& error) {
        return ErrorJson(error.what());
    } catch (const Json::exception& error) {
        return ErrorJson(std::string("bad value: ") + error.what());
    } catch (const std::exception& error) {
        return ErrorJson(std::string("internal error: ") + error.what());
    } catch (...) {
        return ErrorJson("internal error");
    }
}

std::string Driver::HandleLine(std::string_view line) {
    // Drops the carriage return of a CRLF line end before the length is measured, so it does not
    // count towards the limit.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > limits_.maxLineBytes) {
        return Dump(
            ErrorJson("line longer than " + std::to_string(limits_.maxLineBytes) + " bytes"));
    }
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
        return Dump(ErrorJson("empty line; each line holds one JSON command"));
    }
    // The parser stops at a NUL byte and would take what follows as the end.
    if (line.find('\0') != std::string_view::npos) {
        return Dump(ErrorJson("malformed JSON: the line holds a NUL byte"));
    }
    ParsedJson request = ParseJson(line, limits_.maxJsonDepth);
    if (!request.value) return Dump(ErrorJson("malformed JSON: " + request.error));
    return Dump(Handle(*request.value));
}

// The header takes down the starting state that StartReplay later compares: seed, screen size,
// scene (-1 for none) and store. It is written before the hook is installed, so no event can
// precede it. The writer is kept by pointer and must live until FinishRecording or the end of the
// driver.
void Driver::StartRecording(RecordingWriter& writer, const std::string& start) {
    Runtime& runtime = runner_.runtime;
    writer_ = &writer;
    writer.Header(runtime.random.GetSeed(), runtime.ScreenSize(),
                  runtime.HasCurrentScene() ? runtime.CurrentScene().Index() : -1, start,
                  runtime.Prefs().Entries());
    runtime.inputRecorder = [this](int frame, const InputEvent& event) {
        if (writer_ != nullptr) writer_->Input(frame, event);
    };
}

// Does nothing when no recording is running, so a second call is harmless. The end entry holds the
// last finished frame, which also covers frames after the last recorded entry.
void Driver::FinishRecording() {
    if (writer_ == nullptr) return;
    writer_->End(FrameCount());
    writer_ = nullptr;
    runner_.runtime.inputRecorder = nullptr;
}

// A difference in seed, screen size or commands is refused, while a different scene or store only
// leads to a note. replay_ is replaced at the very end, so each refusal leaves the driver as it
// was.
std::optional<std::string> Driver::StartReplay(Recording recording) {
    Runtime& runtime = runner_.runtime;
    if (FrameCount() != 0) return "a replay must start before the first frame";
    if (recording.seed != runtime.random.GetSeed()) {
        return "the recording was made with seed " + std::to_string(recording.seed) +
               ", this run uses " + std::to_string(runtime.random.GetSeed());
    }
    if (recording.screen != runtime.ScreenSize()) {
        return "the recording was made on a screen of " + Decimal(recording.screen.x) + " x " +
               Decimal(recording.screen.y) + " pixels, this run has " +
               Decimal(runtime.ScreenSize().x) + " x " + Decimal(runtime.ScreenSize().y);
    }
    for (const RecordedEntry& entry : recording.entries) {
        if (entry.input) continue;
        // Expects each entry without an input to hold a command object with a string "cmd";
        // whoever builds the Recording has to see to that.
        const std::string name = entry.command["cmd"].get<std::string>();
        auto found = commands_.find(name);
        // The predicate gets the whole request, because the name alone does not decide it: a
        // record command with "set" passes, the same command without it does not.
        if (found == commands_.end() || !found->second.records(entry.command)) {
            return "frame " + std::to_string(entry.frame) + ": '" + name +
                   "' is not a command that is replayed";
        }
    }
    const int scene = runtime.HasCurrentScene() ? runtime.CurrentScene().Index() : -1;
    if (scene != recording.scene) {
        Note("replay: the recording started in scene " + std::to_string(recording.scene) +
             ", this run in scene " + std::to_string(scene) + "; it may not reproduce");
    }
    const std::vector<PreferencesStore::Entry> prefs = runtime.Prefs().Entries();
    // Compared in their JSON form, the same one that the "prefs" command answers with.
    const bool samePrefs = PrefsJson(prefs) == PrefsJson(recording.prefs);
    if (!samePrefs) {
        Note(
            "replay: the store differs from the one the recording started with; it may not "
            "reproduce");
    }
    replay_ = std::move(recording.entries);
    replayNext_ = 0;
    return std::nullopt;
}

void RunLoop(Driver& driver, std::istream& in, std::ostream& out) {
    // Reads the buffer directly, a byte at a time, so that an endless line can be skipped without
    // being held in memory.
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr) return;
    const size_t limit = driver.GetLimits().maxLineBytes;
    std::string line;
    while (!driver.QuitRequested()) {
        line.clear();
        bool any = false;
        bool tooLong = false;
        for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
            any = true;
            if (c == '\n') break;
            // Keeps one byte more than the limit, to leave room for a carriage return. With a
            // limit of 10, ten characters and '\r' are kept and accepted; eleven letters are kept
            // and refused by HandleLine; a twelfth byte sets tooLong.
            if (line.size() < limit + 1) {
                line.push_back(static_cast<char>(c));
            } else {
                tooLong = true;  // read on to the end of the line, keeping nothing
            }
        }
        // Tells the end of input from an empty line, which has read its '\n' and gets an error
        // response. A last line without a line break is still answered.
        if (!any) break;
        const std::string response =
            tooLong ? Dump(ErrorJson("line longer than " + std::to_string(limit) + " bytes"))
                    : driver.HandleLine(line);
        out << response << '\n';
        // Flushed after each response, since the other side may wait for it before sending its
        // next command.
        out.flush();
        // Once the output has failed, further commands would change the game with no way to report
        // it.
        if (!out) break;
    }
}

}  // namespace Engine::Automation

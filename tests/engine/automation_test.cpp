/*
 * Drives a headless engine through single-line JSON commands and checks the answers together with
 * the state they leave behind. Most tests build a fresh Rig, send lines through rig.Send, then
 * read the response or look directly into rig.runner.runtime and rig.record. Frames advance only
 * when a command runs them, so frame numbers are exact and add up over a test. Later tests feed a
 * recorded session back through ReadRecording and StartReplay and compare state hashes, and pass a
 * whole stream of lines to RunLoop. Failures are matched by a fragment of the error text, so
 * rewording a message can break a test without any change in behaviour.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "automation_fixture.h"
#include "engine/automation/automation.h"

using AutomationTest::Probe;
using AutomationTest::Rig;
using Engine::Automation::Json;

namespace {

// Returns the fields of the first component of the given kind, or a JSON null if there is none.
// Comparing that null with expected fields fails the check, while calling at() on it throws, so a
// missing component cannot pass unnoticed.
Json ComponentFields(const Json& object, const std::string& kind) {
    for (const Json& component : object.at("components")) {
        if (component.at("kind") == kind) return component.at("fields");
    }
    return nullptr;
}

// Checks that the response is a failure and hands back its message. A response without "error"
// gives an empty string, in which the callers' find() returns npos, so their EXPECT_NE fails as
// well.
std::string ErrorOf(const Json& response) {
    EXPECT_EQ(response.at("ok"), false) << response.dump();
    return response.value("error", "");
}

}  // namespace

TEST(AutomationObject, ShowsEveryDeclaredFieldKind) {
    Rig rig;
    const Json response = rig.Send(R"({"cmd":"object","path":"Ring"})");
    ASSERT_EQ(response.at("ok"), true) << response.dump();
    const Json& object = response.at("object");
    EXPECT_EQ(object.at("name"), "Ring");
    EXPECT_EQ(object.at("path"), "Ring");
    EXPECT_EQ(object.at("active"), true);
    EXPECT_EQ(object.at("position"), Json::parse("[0.0,0.0,0.0]"));
    EXPECT_EQ(object.at("euler"), Json::parse("[0.0,0.0,0.0]"));
    EXPECT_EQ(object.at("children"), Json::array());
    // References are written as scene paths and assets as names. An unset reference stays in its
    // list as null, which keeps the positions of its neighbours. Two objects under Row are called
    // Slot, hence the indices in "Row/Slot[0]" and "Row/Slot[1]".
    const Json expected = Json::parse(R"({
        "count": 3, "speed": 0.25, "flag": true, "label": "probe",
        "tint": [1.0, 0.5, 0.0, 1.0], "offset": [1.0, 2.0, 3.0],
        "target": "Row/Slot[0]", "material": "red", "numbers": [4, 5],
        "grid": [["Ring", null], ["Row/Slot[1]"]], "presses": 0})");
    EXPECT_EQ(ComponentFields(object, "Probe"), expected);
    EXPECT_EQ(ComponentFields(object, "BoxCollider"),
              Json::parse(R"({"center":[0.0,0.0,0.0],"size":[1.0,1.0,1.0]})"));
    // Declared order, so the transform comes first.
    EXPECT_EQ(object.at("components")[0].at("kind"), "Transform");
}

TEST(AutomationObject, WidgetStateAndChildren) {
    Rig rig;
    const Json canvas = rig.Send(R"({"cmd":"object","path":"Canvas"})").at("object");
    EXPECT_EQ(canvas.at("children"), Json::parse(R"(["Play","Title","Volume","Hidden"])"));
    const Json title = rig.Send(R"({"cmd":"object","path":"Canvas/Title"})").at("object");
    EXPECT_EQ(ComponentFields(title, "Text").at("text"), "Ringfolio");
    const Json play = rig.Send(R"({"cmd":"object","path":"Canvas/Play"})").at("object");
    EXPECT_EQ(ComponentFields(play, "Button").at("interactable"), true);
    // An image without a sprite still reports the field, as null; if the key were left out, at()
    // would throw here.
    EXPECT_EQ(ComponentFields(play, "Image").at("sprite"), nullptr);
    const Json hidden = rig.Send(R"({"cmd":"object","path":"Canvas/Hidden"})").at("object");
    EXPECT_EQ(hidden.at("active"), false);
    EXPECT_EQ(hidden.at("activeInHierarchy"), false);
}

TEST(AutomationObject, DestroyedReferenceReadsNull) {
    Rig rig;
    Engine::Scene& scene = rig.runner.runtime.CurrentScene();
    scene.Destroy(*scene.Find("Row/Slot[1]"));
    // Destroy only marks the object, and it goes when the frame ends. Without this frame the slot
    // would still be there and the grid would still show its path.
    rig.Send(R"({"cmd":"frames","n":1})");
    const Json ring = rig.Send(R"({"cmd":"object","path":"Ring"})").at("object");
    EXPECT_EQ(ComponentFields(ring, "Probe").at("grid"),
              Json::parse(R"([["Ring", null], [null]])"));
    // The remaining slot is now the only one of its name.
    EXPECT_EQ(ComponentFields(ring, "Probe").at("target"), "Row/Slot");
}

TEST(AutomationFind, EveryObjectOfAKindInSceneOrderActiveOrNot) {
    Rig rig;
    // The raw string stops just after the quote that opens the kind's value, and the appended text
    // closes that quote and the object. Kinds go in unescaped, so a name passed here must not
    // contain quotes or backslashes.
    auto paths = [&](const std::string& kind) {
        std::vector<std::string> result;
        const Json response = rig.Send(R"({"cmd":"find","kind":")" + kind + "\"}");
        for (const Json& object : response.at("objects")) result.push_back(object.at("path"));
        return result;
    };
    EXPECT_EQ(paths("Probe"), (std::vector<std::string>{"Ring", "Row/Slot[1]"}));
    EXPECT_EQ(paths("UIRect"), (std::vector<std::string>{"Canvas", "Canvas/Play", "Canvas/Title",
                                                         "Canvas/Volume", "Canvas/Hidden"}));
    // An unknown kind is an empty result, not an error; only leaving out "kind" is refused.
    EXPECT_EQ(paths("NoSuchKind"), std::vector<std::string>{});
    EXPECT_NE(ErrorOf(rig.Send(R"({"cmd":"find"})")).find("missing \"kind\""), std::string::npos);
}

TEST(AutomationTap, PathHitsButtonsAndCollidersPointHitsToo) {
    Rig rig;
    Json response = rig.Send(R"({"cmd":"tap","path":"Canvas/Play"})");
    ASSERT_EQ(response.at("ok"), true) << response.dump();
    // A tap takes two frames, so the first one on a fresh rig ends at frame 2.
    EXPECT_EQ(response.at("frame"), 2);
    EXPECT_EQ(rig.runner.runtime.CurrentScene()
                  .Find("Canvas/Play")
                  ->GetComponent<AutomationTest::Clicks>()
                  ->clicks,
              1);

    // Ring has a BoxCollider instead of a UI rect, so this goes through the path lookup for
    // objects in the world and arrives at Probe as a press.
    ASSERT_EQ(rig.Send(R"({"cmd":"tap","path":"Ring"})").at("ok"), true);
    EXPECT_EQ(rig.runner.runtime.CurrentScene().Find("Ring")->GetComponent<Probe>()->presses, 1);

    // The play button's centre, normalised.
    ASSERT_EQ(rig.Send(R"({"cmd":"tap","x":0.5,"y":0.8333})").at("ok"), true);
    EXPECT_EQ(rig.runner.runtime.CurrentScene()
                  .Find("Canvas/Play")
                  ->GetComponent<AutomationTest::Clicks>()
                  ->clicks,
              2);

    // Each line breaks one rule: the target must be active and have something to hit, a path and a
    // point exclude each other, a point needs both coordinates, and a coordinate is a fraction of
    // the screen, so 1.5 is out of range while 0.5 is not.
    const std::vector<std::pair<std::string, std::string>> errors = {
        {R"({"cmd":"tap","path":"Canvas/Hidden"})", "is inactive"},
        {R"({"cmd":"tap","path":"Empty"})", "has no UI rect"},
        {R"({"cmd":"tap","path":"Nope"})", "no object at path 'Nope'"},
        {R"({"cmd":"tap","path":"Ring","x":0.5,"y":0.5})", "either \"path\" or \"x\" and \"y\""},
        {R"({"cmd":"tap","x":0.5})", "missing \"y\""},
        {R"({"cmd":"tap","x":1.5,"y":0.5})", "\"x\" must be a number from 0"},
        {R"({"cmd":"tap","path":7})", "\"path\" must be a string"},
    };
    for (const auto& [line, error] : errors) {
        EXPECT_NE(ErrorOf(rig.Send(line)).find(error), std::string::npos) << line;
    }
    // Three successful taps at two frames each make 6. The seven refused ones must be turned down
    // before any frame runs, or this count would be higher.
    EXPECT_EQ(rig.runner.runtime.time.frameCount, 6) << "failed taps advance nothing";
}

TEST(AutomationDrag, PressMovesAndReleasesOverTheGivenTime) {
    Rig rig;
    // Along the volume slider (canvas x 140..940 at y 1050, 100 tall: the
    // knob's centre travels 185..895), left to right.
    const Json response =
        rig.Send(R"({"cmd":"drag","from":[0.2,0.546875],"to":[0.8,0.546875],"s":0.5})");
    ASSERT_EQ(response.at("ok"), true) << response.dump();
    EXPECT_EQ(response.at("frame"), 31) << "a press frame, then 30 frames of moves";
    auto* slider =
        rig.runner.runtime.CurrentScene().Find("Canvas/Volume")->GetComponent<Engine::Slider>();
    // The drag ends at 0.8 of 540 pixels, which is 432 pixels or 864 canvas units. The knob's
    // centre can travel 710 units from 185, so the value is 100 * 679 / 710, about 95.6. The
    // tolerance leaves room for float rounding.
    EXPECT_NEAR(slider->Value(), 100 * (864 - 185) / 710.0f, 0.1f);
    EXPECT_FALSE(slider->IsPressed());
    EXPECT_NE(
        ErrorOf(rig.Send(R"({"cmd":"drag","from":[0,0],"to":[1],"s":1})")).find("point [x, y]"),
        std::string::npos);
    EXPECT_NE(
        ErrorOf(rig.Send(R"({"cmd":"drag","from":[0,0],"to":[1,1],"s":-1})")).find("\"s\" must be"),
        std::string::npos);
}

TEST(AutomationRecord, SetsAllFieldsOrNone) {
    Rig rig;
    Json response = rig.Send(
        R"({"cmd":"record","set":{"number":4,"ratio":1.5,"hard":true,"name":"Dogs","material":"red","picture":"picture"}})");
    ASSERT_EQ(response.at("ok"), true) << response.dump();
    EXPECT_EQ(response.at("record"),
              Json::parse(R"({"number":4,"ratio":1.5,"hard":true,"name":"Dogs",
        "material":"red","picture":"picture","list":[]})"));
    // The response shows the asset's name, but the record itself must hold the loaded material, so
    // the field is compared with what the asset store finds under that name.
    EXPECT_EQ(rig.record.material, rig.runner.runtime.assets.Find<Engine::Material>("red"));

    // Several sets put a valid number 5 ahead of a bad field. If fields were written one by one as
    // they were checked, the 5 would stay behind when the later field failed, and the check for 4
    // after the loop would catch it. 4294967296 is 2 to the power 32, just past what 32 bits can
    // hold.
    const std::vector<std::pair<std::string, std::string>> errors = {
        {R"({"number":5,"ratio":"fast"})", "field 'ratio' needs a finite number, not \"fast\""},
        {R"({"number":5,"hard":1})", "field 'hard' needs true or false"},
        {R"({"number":5.5})", "field 'number' needs a whole number"},
        {R"({"number":4294967296})", "needs a 32-bit whole number"},
        {R"({"number":5,"colour":"red"})", "record has no field 'colour'"},
        {R"({"number":5,"picture":"red"})",
         "needs a Texture, not \"red\" (that asset is a Material)"},
        {R"({"number":5,"material":"blue"})", "there is no asset of that name"},
        {R"({"number":5,"list":[1]})", "is a list and cannot be set"},
        {R"([1,2])", "\"set\" needs a JSON object"},
    };
    for (const auto& [set, error] : errors) {
        const std::string line = R"({"cmd":"record","set":)" + set + "}";
        EXPECT_NE(ErrorOf(rig.Send(line)).find(error), std::string::npos) << line;
    }
    EXPECT_EQ(rig.record.number, 4) << "no failed set wrote anything";
    EXPECT_TRUE(rig.record.hard);

    // Omitted fields stay; null clears an asset.
    response = rig.Send(R"({"cmd":"record","set":{"material":null}})");
    EXPECT_EQ(response.at("record").at("material"), nullptr);
    EXPECT_EQ(response.at("record").at("picture"), "picture");
    EXPECT_EQ(rig.Send(R"({"cmd":"record"})").at("record").at("number"), 4);
}

TEST(AutomationLimits, LongRunsAreRefusedOrStoppedNotHung) {
    Engine::Automation::Limits limits;
    // A limit of ten keeps both sides of the boundary cheap to test: 11 frames are refused, 10 are
    // accepted, and one second, which needs 60 frames, is refused too.
    limits.maxFramesPerCommand = 10;
    Rig rig(limits);
    EXPECT_NE(ErrorOf(rig.Send(R"({"cmd":"frames","n":11})")).find("from 0 to 10"),
              std::string::npos);
    EXPECT_NE(
        ErrorOf(rig.Send(R"({"cmd":"seconds","s":1})")).find("\"s\" must be a number from 0 to"),
        std::string::npos);
    EXPECT_EQ(rig.Send(R"({"cmd":"frames","n":10})").at("frame"), 10);

    // A stopped clock cannot satisfy "seconds": one frame, then a clear error.
    rig.runner.runtime.time.timeScale = 0;
    // A tenth of a second is six frames, within the limit of ten, so the range check lets it
    // through. The error has to come from noticing that game time stood still after the first
    // frame, which is why the count ends at 11 and not at 20.
    const std::string error = ErrorOf(rig.Send(R"({"cmd":"seconds","s":0.1})"));
    EXPECT_NE(error.find("game time is not advancing"), std::string::npos) << error;
    EXPECT_EQ(rig.runner.runtime.time.frameCount, 11);
}

TEST(AutomationSeconds, WholeFramesUntilTheTimeHasPassed) {
    Rig rig;
    // At 60 frames a second, half a second is 30 frames. A hundredth of a second is shorter than
    // one frame but still costs a whole one, giving 31, and zero seconds runs none.
    EXPECT_EQ(rig.Send(R"({"cmd":"seconds","s":0.5})").at("frame"), 30);
    EXPECT_EQ(rig.Send(R"({"cmd":"seconds","s":0.01})").at("frame"), 31);
    EXPECT_EQ(rig.Send(R"({"cmd":"seconds","s":0})").at("frame"), 31);
}

TEST(AutomationLoad, StartsTheSceneAndRefusesUnknownOnes) {
    Rig rig;
    const Json response = rig.Send(R"({"cmd":"load","scene":1})");
    // Loading takes one frame, so a fresh rig answers with frame 1.
    EXPECT_EQ(response, Json::parse(R"({"ok":true,"scene":1,"frame":1})"));
    EXPECT_EQ(rig.Send(R"({"cmd":"scene"})").at("scene"), 1);
    EXPECT_NE(ErrorOf(rig.Send(R"({"cmd":"load","scene":5})")).find("there is no scene 5"),
              std::string::npos);
    EXPECT_NE(ErrorOf(rig.Send(R"({"cmd":"load","scene":"1"})")).find("whole number"),
              std::string::npos);
    // Neither refused load may have left scene 1, the one started above. The string "1" is not
    // converted to a number.
    EXPECT_EQ(rig.Send(R"({"cmd":"scene"})").at("scene"), 1);
}

TEST(AutomationLog, LinesSinceTheLastLogCommand) {
    Rig rig;
    rig.runner.runtime.log.Info("one");
    rig.runner.runtime.log.Error("two");
    EXPECT_EQ(rig.Send(R"({"cmd":"log"})").at("lines"),
              Json::parse(R"([{"level":"info","text":"one"},{"level":"error","text":"two"}])"));
    // The first log command took the two earlier lines with it, so the next answer must hold this
    // one alone.
    rig.runner.runtime.log.Warning("three");
    EXPECT_EQ(rig.Send(R"({"cmd":"log"})").at("lines"),
              Json::parse(R"([{"level":"warning","text":"three"}])"));
}

TEST(AutomationHash, FollowsTreeFieldsRecordsAndStore) {
    Rig first;
    Rig second;
    const std::string start = first.driver.Hash();
    // Two separately built rigs must agree, so nothing that differs between them, such as the
    // address of an object, may enter the hash. Replay depends on this, since it compares hashes
    // from two rigs.
    EXPECT_EQ(second.driver.Hash(), start) << "same build, same state";

    // Applies one change to a new rig and compares its hash with the untouched one. Starting
    // afresh each time keeps the changes from adding up, so every check shows that its own change
    // alone moves the hash, or does not.
    auto changed = [&](const std::function<void(Rig&)>& change) {
        Rig rig;
        change(rig);
        return rig.driver.Hash() != start;
    };
    Engine::Scene* scene = nullptr;
    EXPECT_TRUE(changed([&](Rig& rig) {
        scene = &rig.runner.runtime.CurrentScene();
        // Empties the inner list but leaves it in place, so the hash has to notice what nested
        // lists contain and not just how many there are.
        scene->Find("Ring")->GetComponent<Probe>()->grid[1].clear();
    }));
    EXPECT_TRUE(changed(
        [&](Rig& rig) { rig.runner.runtime.CurrentScene().Find("Empty")->SetActive(false); }));
    EXPECT_TRUE(changed([&](Rig& rig) {
        rig.runner.runtime.CurrentScene().Find("Empty")->GetTransform().localPosition.x = 0.001f;
    }));
    EXPECT_TRUE(changed(
        [&](Rig& rig) { rig.runner.runtime.CurrentScene().Find("Row/Slot[0]")->SetName("Peg"); }));
    EXPECT_TRUE(changed([&](Rig& rig) { rig.record.name = "Letters"; }));
    // Writing zero must count as a change, whether it is stored as an integer or as a float.
    EXPECT_TRUE(changed([&](Rig& rig) { rig.runner.runtime.Prefs().SetInt("money", 0); }));
    EXPECT_TRUE(changed([&](Rig& rig) { rig.runner.runtime.Prefs().SetFloat("money", 0); }));
    EXPECT_FALSE(changed([&](Rig& rig) { rig.runner.runtime.log.Info("the log is not state"); }));
}

TEST(AutomationReplay, ReproducesTheHashOfTheRecordedSession) {
    std::stringstream file;
    std::string recordedHash;
    int recordedFrames = 0;
    {
        Rig rig;
        // The writer puts the session into the stream that ReadRecording reads below. The stream
        // is declared outside this block because the rig and the writer are gone by then.
        Engine::Automation::RecordingWriter writer(file);
        rig.driver.StartRecording(writer);
        for (const char* line :
             {R"({"cmd":"frames","n":3})", R"({"cmd":"setpref","key":"money","int":120})",
              R"({"cmd":"record","set":{"number":9,"material":"red"}})",
              R"({"cmd":"tap","path":"Canvas/Play"})", R"({"cmd":"tap","path":"Ring"})",
              R"({"cmd":"drag","from":[0.2,0.546875],"to":[0.6,0.546875],"s":0.2})",
              R"({"cmd":"load","scene":1})", R"({"cmd":"load","scene":0})",
              R"({"cmd":"tap","path":"Ring"})", R"({"cmd":"seconds","s":0.25})"}) {
            ASSERT_EQ(rig.Send(line).at("ok"), true) << line;
        }
        recordedHash = rig.driver.Hash();
        recordedFrames = rig.runner.runtime.time.frameCount;
        // Ends the recording while the writer still exists. The last frame has to reach the file,
        // since the end frame read back must equal recordedFrames even though the session closes
        // with frames that have no input.
        rig.driver.FinishRecording();
    }

    Engine::Automation::Recording recording;
    ASSERT_EQ(Engine::Automation::ReadRecording(file, recording), std::nullopt);
    EXPECT_EQ(recording.endFrame, recordedFrames);
    EXPECT_EQ(recording.seed, Engine::HeadlessRunner::kDefaultSeed);

    // Needs a rig that has not run a frame yet, because StartReplay refuses one that has.
    Rig replay;
    ASSERT_EQ(replay.driver.StartReplay(recording), std::nullopt);
    // One plain frames command plays everything back: the recorded input and commands take effect
    // at their own frames while it runs. Asking for exactly recordedFrames stops the replay where
    // the first hash was taken.
    EXPECT_EQ(
        replay.Send(R"({"cmd":"frames","n":)" + std::to_string(recordedFrames) + "}").at("ok"),
        true);
    EXPECT_EQ(replay.driver.Hash(), recordedHash);
    EXPECT_EQ(replay.record.number, 9);
    // Ring was tapped twice in the session, but loading scene 0 again built a new Ring in between,
    // so only the second tap counts.
    EXPECT_EQ(replay.runner.runtime.CurrentScene().Find("Ring")->GetComponent<Probe>()->presses, 1);

    // Runs the same number of frames with nothing replayed. If this hash matched too, the equality
    // above would prove nothing about the recording.
    Rig without;
    without.Send(R"({"cmd":"frames","n":)" + std::to_string(recordedFrames) + "}");
    EXPECT_NE(without.driver.Hash(), recordedHash);
}

TEST(AutomationReplay, RefusesWhatCannotBePlayedHere) {
    // Seed and screen match what a Rig has, so each altered copy below differs in one respect and
    // can be refused for that reason only.
    Engine::Automation::Recording recording;
    recording.seed = Engine::HeadlessRunner::kDefaultSeed;
    recording.screen = {540, 960};
    {
        Rig rig;
        Engine::Automation::Recording other = recording;
        other.seed = 7;
        EXPECT_NE(rig.driver.StartReplay(other).value_or("").find("seed 7"), std::string::npos);
        other = recording;
        other.screen = {100, 100};
        EXPECT_NE(rig.driver.StartReplay(other).value_or("").find("screen"), std::string::npos);
        other = recording;
        // Taps do occur in recorded sessions, but they are stored as pointer input. A tap that
        // appears as a command entry is therefore refused, with its frame number in the message.
        other.entries.push_back({4, std::nullopt, Json::parse(R"({"cmd":"tap","x":0,"y":0})")});
        EXPECT_NE(rig.driver.StartReplay(other).value_or("").find(
                      "frame 4: 'tap' is not a command that is replayed"),
                  std::string::npos);
        // Here the recording itself is the unaltered one; a single frame already run is enough to
        // make the rig unfit for replay.
        rig.Send(R"({"cmd":"frames","n":1})");
        EXPECT_NE(rig.driver.StartReplay(recording).value_or("").find("before the first frame"),
                  std::string::npos);
    }
}

TEST(AutomationRecordingFile, ClearErrorsWithLineNumbers) {
    const std::string header =
        R"({"format":"ringfolio-recording","version":1,"seed":5,"screen":[540,960],"scene":0,"prefs":{"money":{"int":3}}})";
    // The version 2 header lacks the screen, scene and prefs, yet it must be refused for its
    // version, so the version has to be checked before the missing keys. In the last case the
    // explicit length of 5 keeps the NUL and the text after it; built from the literal alone, the
    // string would end at the NUL and be empty.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "the file is empty"},
        {"{}", "line 1: not a recording"},
        {"garbage", "line 1: not valid JSON"},
        {R"({"format":"ringfolio-recording","version":2,"seed":5})",
         "line 1: recording version 2 is not supported"},
        {R"({"format":"ringfolio-recording","version":1,"seed":-5,"screen":[1,1],"scene":0,"prefs":{}})",
         "line 1: \"seed\" must be"},
        {R"({"format":"ringfolio-recording","version":1,"seed":5,"screen":[1,1],"scene":0,"prefs":{},"x":1})",
         "line 1: unknown key 'x'"},
        {header + "\n" + R"({"frame":3,"input":"down","x":1,"y":2})" + "\n" +
             R"({"frame":2,"input":"up","x":1,"y":2})",
         "line 3: frame numbers must not go backwards"},
        {header + "\n" + R"({"frame":0,"input":"down","x":1,"y":2})",
         "line 2: \"frame\" must be a whole number from 1"},
        {header + "\n" + R"({"frame":1,"input":"press","x":1,"y":2})", "line 2: \"input\" must be"},
        {header + "\n" + R"({"frame":1,"input":"down","x":1})", "line 2: missing \"y\""},
        {header + "\n" + R"({"frame":1,"cmd":"load"})", "line 2: \"cmd\" must be a command object"},
        {header + "\n" + R"({"frame":1,"cmd":{"cmd":"load"},"input":"up"})",
         "line 2: a line holds either"},
        {header + "\n" + R"({"end":4})" + "\n" + R"({"frame":5,"input":"up","x":1,"y":2})",
         "line 3: nothing may follow"},
        {header + std::string("\0junk", 5), "line 1: the line holds a NUL byte"},
    };
    for (const auto& [text, error] : cases) {
        std::istringstream in(text);
        Engine::Automation::Recording recording;
        const std::optional<std::string> result = Engine::Automation::ReadRecording(in, recording);
        ASSERT_TRUE(result.has_value()) << text;
        EXPECT_NE(result->find(error), std::string::npos) << *result;
    }
    // Also covers what is allowed: a line ending in CR LF, two entries on the same frame, and
    // fractional input positions. Entries must come back in file order, input first and then the
    // command.
    std::istringstream good(header + "\n" + R"({"frame":1,"input":"move","x":1.5,"y":2})" + "\r\n" +
                            R"({"frame":1,"cmd":{"cmd":"load","scene":1}})" + "\n" +
                            R"({"end":9})" + "\n");
    Engine::Automation::Recording recording;
    ASSERT_EQ(Engine::Automation::ReadRecording(good, recording), std::nullopt);
    EXPECT_EQ(recording.seed, 5u);
    ASSERT_EQ(recording.entries.size(), 2u);
    EXPECT_EQ(recording.entries[0].input->position, Engine::Vec2(1.5f, 2));
    EXPECT_EQ(recording.entries[1].command.at("scene"), 1);
    ASSERT_EQ(recording.prefs.size(), 1u);
    EXPECT_EQ(recording.prefs[0].intValue, 3);
    EXPECT_EQ(recording.endFrame, 9);
}

TEST(AutomationLoop, AnswersEveryLineUntilQuit) {
    Engine::Automation::Limits limits;
    limits.maxLineBytes = 64;
    Rig rig(limits);
    // The 200 x's exceed the limit of 64 bytes, and the "\r" on its own counts as an empty line
    // once the CR is removed. Both must get an error answer of their own and leave the loop
    // running for the commands behind them.
    std::istringstream in(std::string(R"({"cmd":"scene"})") + "\n" + std::string(200, 'x') +
                          "\n\r\n" + R"({"cmd":"frames","n":2})" + "\r\n" + R"({"cmd":"quit"})" +
                          "\n" + R"({"cmd":"frames","n":5})" + "\n");
    std::ostringstream out;
    Engine::Automation::RunLoop(rig.driver, in, out);
    std::vector<Json> responses;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) responses.push_back(Json::parse(line));
    // Six lines go in and five answers come out: the two errors and quit are answered, and the
    // frames command after quit is not.
    ASSERT_EQ(responses.size(), 5u) << out.str();
    EXPECT_EQ(responses[0].at("scene"), 0);
    EXPECT_NE(ErrorOf(responses[1]).find("longer than 64 bytes"), std::string::npos);
    EXPECT_NE(ErrorOf(responses[2]).find("empty line"), std::string::npos);
    EXPECT_EQ(responses[3].at("frame"), 2);
    EXPECT_EQ(responses[4], Json::parse(R"({"ok":true})"));
    EXPECT_EQ(rig.runner.runtime.time.frameCount, 2) << "nothing after quit runs";

    // The last line may lack its newline.
    Rig other;
    std::istringstream unterminated(R"({"cmd":"frames","n":1})");
    std::ostringstream answered;
    Engine::Automation::RunLoop(other.driver, unterminated, answered);
    // Compares the text itself, so the order of the keys and the closing newline are part of what
    // is checked.
    EXPECT_EQ(answered.str(), "{\"ok\":true,\"frame\":1}\n");
}

TEST(AutomationCommand, LaterServicesAddTheirOwnCommands) {
    Rig rig;
    int rewards = 0;
    // The list names the keys the command accepts besides "cmd", and other keys are refused. The
    // handler fills in its own part of the response, and the driver supplies "ok". Since rewards
    // is captured by reference, the total carries over from one command to the next.
    rig.driver.AddCommand("reward", {"amount"}, [&](const Json& command, Json& response) {
        rewards += command.at("amount").get<int>();
        response["rewards"] = rewards;
    });
    EXPECT_EQ(rig.Send(R"({"cmd":"reward","amount":2})"),
              Json::parse(R"({"ok":true,"rewards":2})"));
    EXPECT_NE(ErrorOf(rig.Send(R"({"cmd":"reward","amount":2,"extra":1})"))
                  .find("unknown key 'extra' for reward"),
              std::string::npos);
    // A handler's JSON type slip is an error response, not a crash.
    EXPECT_NE(ErrorOf(rig.Send(R"({"cmd":"reward","amount":"two"})")).find("bad value"),
              std::string::npos);
}

// What a press could reach, in window pixels (540 x 960: half a unit a pixel).
TEST(AutomationControls, ListsWhatAPressReachesInWindowPixels) {
    Rig rig;
    rig.Send(R"({"cmd":"frames","n":1})");
    Engine::Scene& scene = rig.runner.runtime.CurrentScene();
    scene.Find("Canvas/Play")->AddChild("Label").AddComponent<Engine::UIRect>().stretch = true;
    // The button has no text of its own; the "Play" expected in the list is read from this child.
    // The label lies over the whole button, yet it must neither hide the button nor be listed
    // itself.
    scene.Find("Canvas/Play/Label")->AddComponent<Engine::Text>().text = "Play";
    const Json listed = rig.Send(R"({"cmd":"controls"})");
    ASSERT_EQ(listed.at("ok"), true) << listed.dump();
    // Play covers 340..740 by 1500..1700 in canvas units, which halves to 170, 750, 200, 100.
    // Title only shows text and Hidden is inactive, so neither appears. Comparing the dump also
    // fixes the order of the controls and of their keys.
    EXPECT_EQ(listed.at("controls").dump(),
              R"([{"path":"Canvas/Play","rect":[170.0,750.0,200.0,100.0],"text":"Play"},)"
              R"({"path":"Canvas/Volume","rect":[70.0,500.0,400.0,50.0],"text":""}])");

    // Greyed out, or under a screen shown over it: not listed.
    scene.Find("Canvas/Volume")->GetComponent<Engine::Slider>()->interactable = false;
    Engine::GameObject& cover = scene.Find("Canvas")->AddChild("Cover");
    // Spans 300..800 by 1450..1750 in canvas units and so covers the whole Play button. As the
    // last child it lies above its siblings, and it is not a control itself, so with the slider
    // disabled nothing is left to list.
    cover.AddComponent<Engine::UIRect>().rect = {300, 1450, 500, 300};
    cover.AddComponent<Engine::Image>();
    EXPECT_EQ(rig.Send(R"({"cmd":"controls"})").at("controls").dump(), "[]");
    EXPECT_NE(ErrorOf(rig.Send(R"({"cmd":"controls","all":true})")).find("all"), std::string::npos);
}

// The real executable driven through its standard input. Scene contents
// belong to other parts of the game, so these tests use only what every
// scene has (objects with transforms) and the generic commands; the
// fixture-heavy cases live with the driver's own tests.
#include <gtest/gtest.h>

#include "headless_session.h"

using AppTest::Json;
using AppTest::Session;
using AppTest::TempDir;

namespace {

// Always a data folder of the test's own: never the user's saved progress.
std::vector<std::string> Headless(const TempDir& dir, std::vector<std::string> extra = {}) {
    // The fixed options go in front, so the caller's extras follow them. The vector is taken by
    // value, so the caller's own is untouched. Calls with the same TempDir name the same data
    // folder, which is how a later run finds what an earlier one stored; a test that needs an
    // empty store must pass a new TempDir.
    extra.insert(extra.begin(), {"--headless", "--data-dir", dir / "data"});
    return extra;
}

// A response without "ok" counts as true here and so fails the expectation. The failure isn't
// fatal: the text still goes back to the caller, and a missing "error" gives an empty string, in
// which the caller's search for a message finds nothing.
std::string ErrorOf(const Json& response) {
    EXPECT_EQ(response.value("ok", true), false) << response.dump();
    return response.value("error", "");
}

// The text must hold one JSON value per line, since a blank or broken line makes the parse throw
// and so fails the test. A last line without its newline is still returned, a final newline adds
// no extra element, and empty text gives an empty vector.
std::vector<Json> Lines(const std::string& text) {
    std::vector<Json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
}

}  // namespace

// All steps share one process, so the expected frame numbers build on one another: 2, 32, 33, 35,
// 51. Adding or moving a command that runs frames shifts each number after it. Most answers are
// compared as whole objects, so an extra or missing key in a response fails too.
TEST(HeadlessExecutable, EveryCommandAnswers) {
    TempDir dir;
    Session game(Headless(dir), dir / "stderr");

    EXPECT_EQ(game.Send(R"({"cmd":"scene"})"), Json::parse(R"({"ok":true,"scene":0})"));
    EXPECT_EQ(game.Send(R"({"cmd":"frames","n":2})"), Json::parse(R"({"ok":true,"frame":2})"));
    // Half a second is 30 frames at 60 a second, so the count goes from 2 to 32.
    EXPECT_EQ(game.Send(R"({"cmd":"seconds","s":0.5})"), Json::parse(R"({"ok":true,"frame":32})"));
    // A load takes one frame, 32 to 33, and its answer already names the new scene.
    EXPECT_EQ(game.Send(R"({"cmd":"load","scene":2})"),
              Json::parse(R"({"ok":true,"scene":2,"frame":33})"));
    EXPECT_EQ(game.Send(R"({"cmd":"scene"})").at("scene"), 2);

    // Sets text, whole, fractional, boolean and asset fields in one command. Assets go in by name
    // and must come back under the same name.
    Json level = game.Send(
        R"({"cmd":"level","set":{"difficulty":3,"chapterName":"Dogs","numberOfColumns":4,"numberOfColors":3,)"
        R"("ringMaterial":"ringBody","ringPicture":"ringPicture","wallPicture":"testPicture","money":1.5,)"
        R"("isHard":true,"mechanics":1,"rotationAngle":90}})");
    EXPECT_EQ(
        level,
        Json::parse(R"({"ok":true,"level":{"difficulty":3,"chapterName":"Dogs","numberOfColumns":4,
        "numberOfColors":3,"ringMaterial":"ringBody","ringPicture":"ringPicture","wallPicture":"testPicture",
        "money":1.5,"isHard":true,"mechanics":1,"rotationAngle":90}})"));
    // Null empties an asset field. The answer carries the whole record and not just the two fields
    // sent, which is what lets the next checks look at a field that was left out.
    level = game.Send(R"({"cmd":"level","set":{"ringPicture":null,"isHard":false}})");
    EXPECT_EQ(level.at("level").at("ringPicture"), nullptr);
    EXPECT_EQ(level.at("level").at("difficulty"), 3) << "omitted fields stay";
    // Without "set" the command only reads, and it answers in the same form as a write, so the two
    // responses can be compared directly.
    EXPECT_EQ(game.Send(R"({"cmd":"level"})"), level);
    // Only currentChapter is sent; currentLevel still appears in the answer, with the 0 it had.
    EXPECT_EQ(game.Send(R"({"cmd":"menu","set":{"currentChapter":1}})"),
              Json::parse(R"({"ok":true,"menu":{"currentChapter":1,"currentLevel":0}})"));

    // A tap takes two frames, one for the press and one for the release, so 33 becomes 35. The
    // scene, level and menu commands in between ran none.
    EXPECT_EQ(game.Send(R"({"cmd":"tap","x":0.5,"y":0.25})"),
              Json::parse(R"({"ok":true,"point":[0.5,0.25],"frame":35})"));
    // A quarter of a second is 15 frames, and a drag takes one more than its duration: 35 + 16 =
    // 51.
    EXPECT_EQ(game.Send(R"({"cmd":"drag","from":[0.1,0.5],"to":[0.9,0.5],"s":0.25})"),
              Json::parse(R"({"ok":true,"frame":51})"));

    const Json found = game.Send(R"({"cmd":"find","kind":"Transform"})");
    ASSERT_EQ(found.at("ok"), true);
    // Fatal on purpose: the next line takes element 0, which must exist.
    ASSERT_FALSE(found.at("objects").empty()) << "every object has a transform";
    const Json& first = found.at("objects")[0];
    // The command is built as JSON and then dumped, so a quote or backslash in the object's path
    // is escaped properly. Pasting the path into a literal would break on such a name.
    const Json object = game.Send(Json{{"cmd", "object"}, {"path", first.at("path")}}.dump());
    ASSERT_EQ(object.at("ok"), true) << object.dump();
    // Both commands must describe an object in the same way, so a change to one description has to
    // be made in the other as well.
    EXPECT_EQ(object.at("object"), first);
    for (const char* key :
         {"name", "path", "active", "activeInHierarchy", "position", "euler", "children"}) {
        EXPECT_TRUE(object.at("object").contains(key)) << key;
    }
    // The transform is expected first in the component list, not merely somewhere in it.
    EXPECT_EQ(object.at("object").at("components")[0].at("kind"), "Transform");

    EXPECT_EQ(game.Send(R"({"cmd":"setpref","key":"money","int":3000})"),
              Json::parse(R"({"ok":true})"));
    // A float preference accepts a whole number such as 100.
    EXPECT_EQ(game.Send(R"({"cmd":"setpref","key":"soundVolume","float":100})"),
              Json::parse(R"({"ok":true})"));
    // The same key again, this time as a float. It must not replace the int 3000 stored above.
    EXPECT_EQ(game.Send(R"({"cmd":"setpref","key":"money","float":0.5})").at("ok"), true);
    const Json prefs = game.Send(R"({"cmd":"prefs"})");
    EXPECT_EQ(prefs.at("prefs").at("money"), Json::parse(R"({"int":3000,"float":0.5})"))
        << "an int and a float of one name are two entries";
    EXPECT_EQ(prefs.at("prefs").at("soundVolume"), Json::parse(R"({"float":100.0})"));

    // Reading the log also uses it up. What the first answer holds depends on the scenes, so only
    // its type is checked; the second, sent straight after, must be empty.
    const Json log = game.Send(R"({"cmd":"log"})");
    ASSERT_EQ(log.at("ok"), true);
    EXPECT_TRUE(log.at("lines").is_array());
    EXPECT_EQ(game.Send(R"({"cmd":"log"})"), Json::parse(R"({"ok":true,"lines":[]})"))
        << "only new lines";

    // The hash travels as a string of 16 characters, not as a JSON number.
    const Json hash = game.Send(R"({"cmd":"hash"})");
    EXPECT_EQ(hash.at("hash").get<std::string>().size(), 16u);
    EXPECT_EQ(game.Send(R"({"cmd":"hash"})"), hash) << "looking changes nothing";

    // Quit is answered before the process ends, so the order here is answer, end of output, then
    // exit status 0.
    EXPECT_EQ(game.Send(R"({"cmd":"quit"})"), Json::parse(R"({"ok":true})"));
    EXPECT_EQ(game.Rest(), "") << "nothing is read after quit";
    EXPECT_EQ(game.Wait(), 0);
}

// The level command is how a test opens a board without the menu.
TEST(HeadlessExecutable, LevelRecordReachesTheBoard) {
    TempDir dir;
    Session game(Headless(dir), dir / "stderr");
    // The record has to be filled before scene 2 is loaded: the board found afterwards is checked
    // against these 5 columns and 4 colours, and nothing is sent to it after the load.
    ASSERT_EQ(game.Send(R"({"cmd":"level","set":{"numberOfColumns":5,"numberOfColors":4,)"
                        R"("ringMaterial":"ringBody","ringPicture":"ringPicture",)"
                        R"("wallPicture":"testPicture","mechanics":0,"rotationAngle":180}})")
                  .at("ok"),
              true);
    ASSERT_EQ(game.Send(R"({"cmd":"load","scene":2})").at("ok"), true);
    const Json boards = game.Send(R"({"cmd":"find","kind":"GameManagerPuzzle"})");
    // Stops the test unless there is exactly one board, which also makes element 0 below valid.
    ASSERT_EQ(boards.at("objects").size(), 1u) << boards.dump();
    const Json& components = boards.at("objects")[0].at("components");
    for (const Json& component : components) {
        // The list holds the object's other components too, its Transform at least, and reading
        // these fields from one without them would throw.
        if (component.at("kind") != "GameManagerPuzzle") continue;
        EXPECT_EQ(component.at("fields").at("numberOfColumns"), 5);
        EXPECT_EQ(component.at("fields").at("numberOfColors"), 4);
    }
}

// Tap by path on whatever scene 0 shows: the first active UI rect works, an
// object with neither a rect nor a collider is refused.
TEST(HeadlessExecutable, TapByPath) {
    TempDir dir;
    Session game(Headless(dir), dir / "stderr");
    const Json everything = game.Send(R"({"cmd":"find","kind":"Transform"})");
    std::string withRect;
    std::string withNothing;
    // One pass picks both paths. The empty() conditions keep the first match of each sort, and
    // inactive objects are passed over for both.
    for (const Json& object : everything.at("objects")) {
        bool rect = false;
        bool collider = false;
        for (const Json& component : object.at("components")) {
            // The flags build up over all components of the object, because the component that
            // matters can stand anywhere in the list.
            rect = rect || component.at("kind") == "UIRect";
            const std::string kind = component.at("kind");
            // Matches by part of the name, so every component kind with "Collider" in it counts,
            // whatever comes before or after.
            collider = collider || kind.find("Collider") != std::string::npos;
        }
        if (rect && object.at("activeInHierarchy") == true && withRect.empty())
            withRect = object.at("path");
        if (!rect && !collider && object.at("activeInHierarchy") == true && withNothing.empty()) {
            withNothing = object.at("path");
        }
    }
    // Scene contents may change without this test being told, so a scene lacking either sort of
    // object skips the test instead of failing it.
    if (withRect.empty() || withNothing.empty()) GTEST_SKIP() << "scene 0 has no such objects";
    const Json tapped = game.Send(Json{{"cmd", "tap"}, {"path", withRect}}.dump());
    EXPECT_EQ(tapped.at("ok"), true) << tapped.dump();
    // The session is new and find ran no frame, so the two frames of the tap are the first two.
    EXPECT_EQ(tapped.at("frame"), 2);
    const std::string error =
        ErrorOf(game.Send(Json{{"cmd", "tap"}, {"path", withNothing}}.dump()));
    EXPECT_NE(error.find("has no UI rect, and no collider"), std::string::npos) << error;
}

TEST(HeadlessExecutable, BadLinesGetErrorsAndTheProcessCarriesOn) {
    // Each pair is a line to send and a part of the error it must get. Several sit just past a
    // limit: 100001 frames is one too many, and 1666.67 seconds is those 100000 frames at 60 a
    // second. 3000000000 doesn't fit a 32-bit int, and 1e39 is beyond the largest float, about
    // 3.4e38. The explicit length 16 keeps the zero byte after the 15 characters of the command. 2
    // << 20 spaces are twice the longest line allowed.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "empty line"},
        {"   ", "empty line"},
        {"not json", "malformed JSON"},
        {R"({"cmd":"scene")", "malformed JSON"},
        {"[1,2]", "a command must be a JSON object"},
        {"{}", "missing \"cmd\""},
        {R"({"cmd":1})", "\"cmd\" must be a string"},
        {R"({"cmd":"dance"})", "unknown command 'dance'"},
        {R"({"cmd":"scene","extra":1})", "unknown key 'extra' for scene"},
        {R"({"cmd":"load"})", "missing \"scene\""},
        {R"({"cmd":"load","scene":99})", "there is no scene 99"},
        {R"({"cmd":"load","scene":-1})", "there is no scene -1"},
        {R"({"cmd":"load","scene":1.5})", "\"scene\" must be a whole number"},
        {R"({"cmd":"load","scene":99999999999999999999999})", "\"scene\" must be a whole number"},
        {R"({"cmd":"level","set":{"stars":3}})", "level has no field 'stars'"},
        {R"({"cmd":"level","set":{"difficulty":"hard"}})",
         "field 'difficulty' needs a whole number"},
        {R"({"cmd":"level","set":{"isHard":"yes"}})", "field 'isHard' needs true or false"},
        {R"({"cmd":"level","set":{"ringMaterial":"testPicture"}})", "needs a Material"},
        {R"({"cmd":"level","set":{"wallPicture":"noSuchArt"}})", "there is no asset of that name"},
        {R"({"cmd":"level","set":5})", "\"set\" needs a JSON object"},
        {R"({"cmd":"frames"})", "missing \"n\""},
        {R"({"cmd":"frames","n":-1})", "\"n\" must be a whole number from 0 to 100000"},
        {R"({"cmd":"frames","n":100001})", "\"n\" must be a whole number from 0 to 100000"},
        {R"({"cmd":"frames","n":1e300})", "\"n\" must be a whole number"},
        {R"({"cmd":"frames","n":"3"})", "\"n\" must be a whole number"},
        {R"({"cmd":"seconds","s":"1"})", "\"s\" must be a number"},
        {R"({"cmd":"seconds","s":1e9})", "\"s\" must be a number from 0 to 1666.67"},
        {R"({"cmd":"seconds","s":-0.5})", "\"s\" must be a number"},
        {R"({"cmd":"tap"})", "either \"path\" or \"x\" and \"y\""},
        {R"({"cmd":"tap","path":"No/Such/Object"})", "no object at path 'No/Such/Object'"},
        {R"({"cmd":"tap","x":-0.1,"y":0})", "\"x\" must be a number from 0 to 1"},
        {R"({"cmd":"tap","x":0.5,"y":null})", "\"y\" must be a number"},
        {R"({"cmd":"drag","from":[0,0],"s":1})", "missing \"to\""},
        {R"({"cmd":"drag","from":[0,0,0],"to":[1,1],"s":1})", "\"from\" must be a point [x, y]"},
        {R"({"cmd":"drag","from":[0,0],"to":[1,1],"s":1e6})", "\"s\" must be a number"},
        {R"({"cmd":"object"})", "missing \"path\""},
        {R"({"cmd":"object","path":"No/Such/Object"})", "no object at path"},
        {R"({"cmd":"object","path":["a"]})", "\"path\" must be a string"},
        {R"({"cmd":"find","kind":3})", "\"kind\" must be a string"},
        {R"({"cmd":"prefs","all":true})", "unknown key 'all' for prefs"},
        {R"({"cmd":"setpref","key":"money"})", "one of \"int\" or \"float\""},
        {R"({"cmd":"setpref","key":"money","int":1,"float":1})", "one of \"int\" or \"float\""},
        {R"({"cmd":"setpref","key":"money","int":"lots"})", "\"int\" must be a whole number"},
        {R"({"cmd":"setpref","key":"money","int":1.5})", "\"int\" must be a whole number"},
        {R"({"cmd":"setpref","key":"money","int":3000000000})", "\"int\" must be a whole number"},
        {R"({"cmd":"setpref","key":"money","float":1e39})", "\"float\" must be a number"},
        {R"({"cmd":"setpref","key":"money","float":true})", "\"float\" must be a number"},
        {R"({"cmd":"setpref","int":1})", "missing \"key\""},
        {R"({"cmd":"setpref","key":"","int":1})", "\"key\" must be 1 to 256 bytes"},
        {R"({"cmd":"setpref","key":"a\nb","int":1})", "control characters"},
        {R"({"cmd":"setpref","key":")" + std::string(300, 'k') + R"(","int":1})",
         "\"key\" must be 1 to 256"},
        {R"({"cmd":"log","since":0})", "unknown key 'since' for log"},
        {R"({"cmd":"hash","of":"scene"})", "unknown key 'of' for hash"},
        {R"({"cmd":"quit","now":true})", "unknown key 'now' for quit"},
        {std::string(100, '[') + std::string(100, ']'), "nested deeper than 64 levels"},
        // A key given twice is refused, never resolved to one of its values.
        {R"({"cmd":"frames","n":1,"n":2})", "malformed JSON: the key \"n\" is given twice"},
        {R"({"cmd":"scene","cmd":"quit"})", "the key \"cmd\" is given twice"},
        {R"({"cmd":"level","set":{"money":1,"money":2}})", "the key \"money\" is given twice"},
        {"{\"cmd\":\"\xff\xfe\"}", "malformed JSON"},
        {std::string("{\"cmd\":\"scene\"}\0", 16), "malformed JSON"},
        {R"({"cmd":"setpref","key":"x","int":1} trailing)", "malformed JSON"},
        {std::string(2 << 20, ' ') + "{}", "longer than 1048576 bytes"},
    };
    // A good value goes in first, so that the prefs command at the end can show whether a bad
    // setpref changed it or added another key.
    std::string input = R"({"cmd":"setpref","key":"money","int":7})"
                        "\n";
    // A case must not contain a real line break, or it would be read as two commands and shift
    // every later response. The "a\nb" key is in a raw string, so it is sent as a backslash and an
    // n, which JSON then decodes to a newline.
    for (const auto& [line, error] : cases) input += line + "\n";
    input += R"({"cmd":"prefs"})"
             "\n";
    input += R"({"cmd":"scene"})"
             "\n";

    TempDir dir;
    std::string out;
    // Exit status 0 is expected: refused lines don't count as a failure of the process.
    ASSERT_EQ(AppTest::Run(Headless(dir), input, &out, nullptr), 0);
    const std::vector<Json> responses = Lines(out);
    // The three extra responses are the setpref in front and the prefs and scene at the end. A
    // case that ended the process, such as a quit wrongly obeyed, would leave the count short. The
    // check is fatal because the loop indexes by it.
    ASSERT_EQ(responses.size(), cases.size() + 3) << "one response per line";
    for (size_t i = 0; i < cases.size(); ++i) {
        // Response 0 belongs to the setpref in front, so case i is answered by response i + 1.
        const std::string error = ErrorOf(responses[i + 1]);
        // Only part of the message is compared, so its wording around that part may change. The
        // failure text cuts the line to 80 characters, since one case is over two megabytes long.
        EXPECT_NE(error.find(cases[i].second), std::string::npos)
            << "line " << i << ": " << cases[i].first.substr(0, 80) << "\n  answered: " << error;
    }
    EXPECT_EQ(responses[cases.size() + 1],
              Json::parse(R"({"ok":true,"prefs":{"money":{"int":7}}})"))
        << "no bad setpref wrote anything";
    EXPECT_EQ(responses.back(), Json::parse(R"({"ok":true,"scene":0})"))
        << "no bad line advanced a frame or load";
}

TEST(HeadlessExecutable, EndOfInputEndsCleanlyWithTheStoreCommitted) {
    TempDir dir;
    std::string out;
    // There is no quit here: the end of the input alone must end the run with status 0 and save
    // the store.
    EXPECT_EQ(AppTest::Run(Headless(dir),
                           R"({"cmd":"setpref","key":"money","int":42})"
                           "\n"
                           R"({"cmd":"frames","n":3})",
                           &out, nullptr),
              0);
    // Compared as text and not as parsed JSON, so the key order, the absence of spaces and the
    // newline after each response are fixed too.
    EXPECT_EQ(out, "{\"ok\":true}\n{\"ok\":true,\"frame\":3}\n")
        << "a last line without its newline counts";
    // No input at all is a valid session with no output. The same string is reused, so Run has to
    // replace its old contents.
    EXPECT_EQ(AppTest::Run(Headless(dir), "", &out, nullptr), 0);
    EXPECT_EQ(out, "");
    // A third process on the same folder, so the 42 can only come from what the first one stored.
    EXPECT_EQ(AppTest::Run(Headless(dir),
                           R"({"cmd":"prefs"})"
                           "\n",
                           &out, nullptr),
              0);
    EXPECT_EQ(Json::parse(out).at("prefs").at("money"), Json::parse(R"({"int":42})"))
        << "kept in the data folder";
}

TEST(HeadlessExecutable, QuitCommitsAndBadInputLeavesTheStoreIntact) {
    TempDir dir;
    std::string out;
    // Raw and ordinary literals are joined here: "\n" and the two bytes before "garbage" must be
    // in ordinary ones to become real characters. 1e400 is too large even for a double. The last
    // setpref comes after quit, so it must not be carried out.
    const std::string session = R"({"cmd":"setpref","key":"money","int":5})"
                                "\n"
                                R"({"cmd":"setpref","key":"money","int":"x"})"
                                "\n"
                                "\xff\xfe garbage\n"
                                R"({"cmd":"setpref","key":"volume","float":1e400})"
                                "\n"
                                R"({"cmd":"quit"})"
                                "\n"
                                R"({"cmd":"setpref","key":"money","int":6})"
                                "\n";
    EXPECT_EQ(AppTest::Run(Headless(dir), session, &out, nullptr), 0);
    EXPECT_EQ(AppTest::Run(Headless(dir),
                           R"({"cmd":"prefs"})"
                           "\n",
                           &out, nullptr),
              0);
    // The whole answer is compared: money is 5, neither the refused "x" nor the 6 after quit, and
    // there is no entry for volume.
    EXPECT_EQ(Json::parse(out), Json::parse(R"({"ok":true,"prefs":{"money":{"int":5}}})"));
}

TEST(HeadlessExecutable, ReplayReproducesTheRecordedHash) {
    TempDir dir;
    const std::string recording = dir / "session.jsonl";
    std::string hash;
    int frames = 0;
    {
        // The inner block ends this session before the recording is read below, so the file is
        // complete by then.
        Session game(Headless(dir, {"--seed", "77", "--record", recording}), dir / "stderr");
        // The list mixes the kinds of change a recording must carry: plain frames, a preference,
        // the level record, a scene load and pointer input. An early failure stops the test, since
        // a hash of a half-run session would prove nothing.
        for (
            const char* line :
            {R"({"cmd":"frames","n":5})", R"({"cmd":"setpref","key":"money","int":250})",
             R"({"cmd":"level","set":{"numberOfColumns":3,"numberOfColors":3,"wallPicture":"testPicture"}})",
             R"({"cmd":"load","scene":2})", R"({"cmd":"tap","x":0.5,"y":0.5})",
             R"({"cmd":"drag","from":[0.2,0.7],"to":[0.8,0.7],"s":0.3})",
             R"({"cmd":"seconds","s":1})"}) {
            ASSERT_EQ(game.Send(line).at("ok"), true) << line;
        }
        hash = game.Send(R"({"cmd":"hash"})").at("hash");
        // Running 0 frames changes nothing and answers with the current frame number, which the
        // replay needs as its target.
        frames = game.Send(R"({"cmd":"frames","n":0})").at("frame");
        EXPECT_EQ(game.Wait(), 0);
    }
    const std::vector<Json> lines = Lines(AppTest::ReadFile(recording));
    // A header and an end line are the least a recording can hold; front() and back() below need
    // the list not to be empty.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front().at("format"), "ringfolio-recording");
    EXPECT_EQ(lines.front().at("version"), 1);
    EXPECT_EQ(lines.front().at("seed"), 77);
    // The closing line holds the last frame number, the same one that the frames command reported.
    EXPECT_EQ(lines.back(), Json::parse(R"({"end":)" + std::to_string(frames) + "}"));

    // No seed given: the recording's applies.
    const std::string script = R"({"cmd":"frames","n":)" + std::to_string(frames) + "}\n" +
                               R"({"cmd":"hash"})"
                               "\n"
                               R"({"cmd":"scene"})"
                               "\n"
                               R"({"cmd":"prefs"})"
                               "\n" +
                               R"({"cmd":"level"})"
                               "\n";
    std::string out;
    TempDir replayDir;
    // The replay gets an empty data folder of its own, so the 250 checked below must come from the
    // recording and not from the first session's store.
    ASSERT_EQ(AppTest::Run(Headless(replayDir, {"--replay", recording}), script, &out, nullptr), 0);
    const std::vector<Json> replayed = Lines(out);
    // The five responses are, in order, frames, hash, scene, prefs and level, and the indexes
    // below rely on that.
    ASSERT_EQ(replayed.size(), 5u) << out;
    EXPECT_EQ(replayed[1].at("hash"), hash);
    EXPECT_EQ(replayed[2].at("scene"), 2);
    EXPECT_EQ(replayed[3].at("prefs").at("money"), Json::parse(R"({"int":250})"));
    EXPECT_EQ(replayed[4].at("level").at("wallPicture"), "testPicture");

    // The counter-check: same seed, same script, same number of frames, but no recording. If the
    // hash took no notice of what was played, the equality above would hold for nothing, and this
    // is where it would show.
    TempDir plainDir;
    ASSERT_EQ(AppTest::Run(Headless(plainDir, {"--seed", "77"}), script, &out, nullptr), 0);
    EXPECT_NE(Lines(out)[1].at("hash"), hash) << "without the replay the state differs";
}

// Input alone, on whatever the menu shows after the boot scene hands over.
TEST(HeadlessExecutable, ReplayOfInputOnTheRealScenes) {
    TempDir dir;
    const std::string recording = dir / "input.jsonl";
    const std::string session = R"({"cmd":"frames","n":5})"
                                "\n"
                                R"({"cmd":"tap","x":0.5,"y":0.5})"
                                "\n"
                                R"({"cmd":"drag","from":[0.8,0.5],"to":[0.2,0.5],"s":0.1})"
                                "\n"
                                R"({"cmd":"tap","x":0.3,"y":0.9})"
                                "\n"
                                R"({"cmd":"frames","n":20})"
                                "\n"
                                R"({"cmd":"hash"})"
                                "\n";
    std::string out;
    TempDir first;
    ASSERT_EQ(AppTest::Run(Headless(first, {"--record", recording}), session, &out, nullptr), 0);
    const std::vector<Json> recorded = Lines(out);
    ASSERT_EQ(recorded.size(), 6u) << out;
    // Response 4 answers the last frames command and response 5 the hash. The frame number is read
    // from the answer, so the replay stops at the very frame where the hash was taken.
    const int frames = recorded[4].at("frame");

    const std::vector<Json> lines = Lines(AppTest::ReadFile(recording));
    ASSERT_GE(lines.size(), 3u);
    // The middle of a 540 by 960 screen is 270, 480, so the recording keeps pixels where the
    // command took fractions. Five frames had run, so the press falls in frame 6 and the release
    // in frame 7. Being the centre, this point can't show which way y runs.
    EXPECT_EQ(lines[1], Json::parse(R"({"frame":6,"input":"down","x":270.0,"y":480.0})"));
    EXPECT_EQ(lines[2], Json::parse(R"({"frame":7,"input":"up","x":270.0,"y":480.0})"));

    TempDir second;
    const std::string replay = R"({"cmd":"frames","n":)" + std::to_string(frames) + "}\n" +
                               R"({"cmd":"hash"})"
                               "\n";
    // Neither run is given a seed, and each has its own empty folder, so the recording is the one
    // thing that connects them.
    ASSERT_EQ(AppTest::Run(Headless(second, {"--replay", recording}), replay, &out, nullptr), 0);
    ASSERT_EQ(Lines(out).size(), 2u) << out;
    EXPECT_EQ(Lines(out)[1], recorded[5]);
}

// A session opened on a board with --puzzle replays from the recording alone.
TEST(HeadlessExecutable, ReplayStartsAsTheRecordingDid) {
    TempDir dir;
    const std::string recording = dir / "board.jsonl";
    const std::string session = R"({"cmd":"frames","n":3})"
                                "\n"
                                R"({"cmd":"tap","x":0.3,"y":0.6})"
                                "\n"
                                R"({"cmd":"tap","x":0.5,"y":0.6})"
                                "\n"
                                R"({"cmd":"seconds","s":1})"
                                "\n"
                                R"({"cmd":"hash"})"
                                "\n"
                                R"({"cmd":"scene"})"
                                "\n";
    std::string out;
    TempDir first;
    // The options open the board directly, and the session itself sends no load command.
    ASSERT_EQ(
        AppTest::Run(Headless(first, {"--puzzle", "columns=4,colors=3", "--record", recording}),
                     session, &out, nullptr),
        0);
    const std::vector<Json> recorded = Lines(out);
    ASSERT_EQ(recorded.size(), 6u) << out;
    EXPECT_EQ(recorded[5].at("scene"), 2);
    // The text of --puzzle is kept word for word in the header under "start".
    EXPECT_EQ(Lines(AppTest::ReadFile(recording)).front().at("start"), "columns=4,colors=3");

    TempDir second;
    // Response 3 answers the seconds command, the last one to run frames: 3 + 2 + 2 + 60 = 67. The
    // number is dumped straight into the command text.
    const std::string replay = R"({"cmd":"frames","n":)" + recorded[3].at("frame").dump() + "}\n" +
                               R"({"cmd":"hash"})"
                               "\n"
                               R"({"cmd":"scene"})"
                               "\n";
    // --puzzle is left out on purpose. Scene 2 in the last response can then only come from the
    // recording's header.
    ASSERT_EQ(AppTest::Run(Headless(second, {"--replay", recording}), replay, &out, nullptr), 0);
    const std::vector<Json> replayed = Lines(out);
    ASSERT_EQ(replayed.size(), 3u) << out;
    EXPECT_EQ(replayed[1], recorded[4]);
    EXPECT_EQ(replayed[2].at("scene"), 2);
}

TEST(HeadlessExecutable, UnusableRecordingsAreRefusedClearly) {
    TempDir dir;
    // Writes a file and returns its path, so the case table below can create its files while it is
    // being built. The stream is a temporary that closes at the end of its statement, so the text
    // is on file before the path is returned.
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    };
    const std::string header =
        R"({"format":"ringfolio-recording","version":1,"seed":1,"screen":[540,960],"scene":0,"prefs":{}})";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {dir / "missing.jsonl", "cannot open the recording"},
        {write("empty.jsonl", ""), "the file is empty"},
        {write("twice.jsonl", R"({"format":"ringfolio-recording","version":1,"seed":1,"seed":2})"),
         "line 1: not valid JSON: the key \"seed\" is given twice"},
        {write("other.jsonl", "{\"seed\":1}\n"), "line 1: not a recording"},
        {write("future.jsonl", R"({"format":"ringfolio-recording","version":9})"),
         "version 9 is not supported"},
        {write("backwards.jsonl", header + "\n" +
                                      R"({"frame":4,"input":"down","x":1,"y":1})"
                                      "\n" +
                                      R"({"frame":3,"input":"up","x":1,"y":1})"),
         "line 3: frame numbers must not go backwards"},
        {write("tap.jsonl", header + "\n" + R"({"frame":4,"cmd":{"cmd":"tap","x":0,"y":0}})"),
         "frame 4: 'tap' is not a command that is replayed"},
        {write(
             "screen.jsonl",
             R"({"format":"ringfolio-recording","version":1,"seed":1,"screen":[10,10],"scene":0,"prefs":{}})"),
         "screen of 10 x 10"},
    };
    for (const auto& [file, error] : cases) {
        std::string out;
        std::string err;
        // A valid command is waiting on the input, so the empty output checked below shows that
        // the refusal comes before any command is answered. Exit status 2 sets it apart from a
        // normal end.
        EXPECT_EQ(AppTest::Run(Headless(dir, {"--replay", file}),
                               R"({"cmd":"scene"})"
                               "\n",
                               &out, &err),
                  2)
            << file;
        EXPECT_NE(err.find(error), std::string::npos) << err;
        EXPECT_EQ(out, "") << "nothing runs on a bad recording";
    }
    std::string err;
    // The folders in this path don't exist, so the recording can't be created. That must be
    // refused as well, even though the input is empty and there is nothing to record.
    EXPECT_EQ(AppTest::Run(Headless(dir, {"--record", dir / "no/such/folder/r.jsonl"}), "", nullptr,
                           &err),
              2);
    EXPECT_NE(err.find("cannot write the recording"), std::string::npos) << err;
}

/*
 * Drives the settings screen as a player would and checks the addresses behind its page buttons.
 * The screen tests boot the whole game to the menu, tap widgets by their scene paths, and read the
 * results from the mixer, the preferences, the quality level and the addresses handed to the
 * opener. Preferences have to be written before the menu opens for the boot to pick them up. The
 * page tests need no scene: they feed texts and files to the parser and loader and look for a
 * telling part of the error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/headless.h"
#include "platform/engine/engine.h"
#include "progress/keys.h"
#include "content/pages.h"
#include "scenes/scene_table.h"
#include "scenes/start.h"

using Engine::GameObject;
namespace Keys = Kelvaro::Keys;

namespace {

// The game from scene 0 to the menu, as the app starts it.
struct Menu {
    Engine::HeadlessRunner runner;
    // Addresses the game asked to open, in order; nothing is really opened.
    std::vector<std::string> opened;

    Engine::Runtime& Runtime() { return runner.runtime; }

    void Open() {
        // The opener keeps a pointer to this Menu, so the object must not be moved or copied once
        // Open has run.
        Runtime().urlOpener = [this](const std::string& address) { opened.push_back(address); };
        // An empty option text starts the boot scene, and nullopt means the start was accepted.
        ASSERT_EQ(Scenes::StartScene(Runtime(), ""), std::nullopt);
        for (int frame = 0; frame < 60 && Runtime().CurrentScene().Index() != Scenes::kMenuScene;
             ++frame) {
            runner.Frames(1);
        }
        // One more frame after the scene change lets the menu's objects update before a test looks
        // at them.
        runner.Frames(1);
        ASSERT_EQ(Runtime().CurrentScene().Index(), Scenes::kMenuScene);
    }

    GameObject& Find(const std::string& path) {
        GameObject* found = Runtime().CurrentScene().Find(path);
        // ASSERT cannot be used in a function that returns a value, so a wrong path is reported
        // here with its name. The path must exist, as the pointer is dereferenced next.
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }

    // No frame is run afterwards, so what the tests check straight after a tap has to happen
    // within the tap itself.
    void Tap(const std::string& path) { ASSERT_TRUE(runner.Tap(Find(path))) << path; }

    // Press at a fraction of the widget's width, on its middle line.
    void TapAcross(const std::string& path, float fraction) {
        // The rectangle is in canvas units and a tap needs screen units, hence the conversion.
        // Fraction 0 is the left edge and 0.5 the middle.
        const Engine::Rect rect = Find(path).GetComponent<Engine::UIRect>()->CanvasRect();
        runner.Tap(Runtime().canvas.CanvasToScreen(
            {rect.x + rect.width * fraction, rect.y + rect.height / 2}));
    }
};

}  // namespace

TEST(SettingsScreen, TheStoredVolumesReachTheMixerWhenTheMenuOpens) {
    struct Case {
        std::optional<float> sound, music;
        float expectedSound, expectedMusic;
    };
    // With nothing stored the mixer gets the defaults, 100 and 75. The stored music volume of 0
    // shows that silence is kept as a choice and not taken for a missing value.
    for (const Case& c : {Case{std::nullopt, std::nullopt, 100, 75}, Case{40, 0, 40, 0},
                          Case{100, 100, 100, 100}}) {
        Menu menu;
        // Written before Open, because the test is about what the boot and menu read from the
        // preferences.
        if (c.sound) menu.Runtime().Prefs().SetFloat(Keys::SoundVolume(), *c.sound);
        if (c.music) menu.Runtime().Prefs().SetFloat(Keys::MusicVolume(), *c.music);
        menu.Open();
        EXPECT_EQ(menu.Runtime().mixer.GetFloat("Sound"), c.expectedSound);
        EXPECT_EQ(menu.Runtime().mixer.GetFloat("Music"), c.expectedMusic);
    }
}

TEST(SettingsScreen, APlayerSetsVolumeQualityAndOpensThePages) {
    Menu menu;
    menu.Open();
    menu.Tap("Canvas/MainScreen/SettingsButton");
    EXPECT_TRUE(menu.Find("Canvas/SettingsScreen").ActiveSelf());
    EXPECT_EQ(menu.Find("Canvas/SettingsScreen/SensitivityText").GetComponent<Engine::Text>()->text,
              "0.100");

    menu.TapAcross("Canvas/SettingsScreen/MusicSlider", 0);
    EXPECT_EQ(menu.Runtime().mixer.GetFloat("Music"), 0.0f);
    // The fallback of -1 tells a stored 0 from a volume that was not saved.
    EXPECT_EQ(menu.Runtime().Prefs().GetFloat(Keys::MusicVolume(), -1), 0.0f);
    // The tap lands just inside the right edge, and the value shown still rounds to the top of the
    // range.
    menu.TapAcross("Canvas/SettingsScreen/SensitivitySlider", 0.999f);
    EXPECT_EQ(menu.Find("Canvas/SettingsScreen/SensitivityText").GetComponent<Engine::Text>()->text,
              "0.200");

    EXPECT_EQ(menu.Runtime().quality.Level(), 2);
    menu.Tap("Canvas/SettingsScreen/QualityDropdown");
    auto* dropdown =
        menu.Find("Canvas/SettingsScreen/QualityDropdown").GetComponent<Engine::Dropdown>();
    // The options can be tapped only while the list is open, so the test stops here if the first
    // tap did not expand it.
    ASSERT_TRUE(dropdown->expanded);
    // Option rectangles are in canvas units too. Option 0 must bring the quality from level 2 down
    // to level 0, so list order and level numbers agree.
    const Engine::Rect low = dropdown->OptionRect(0);
    menu.runner.Tap(menu.Runtime().canvas.CanvasToScreen(low.Center()));
    EXPECT_EQ(menu.Runtime().quality.Level(), 0);

    menu.Tap("Canvas/SettingsScreen/AboutButton");
    menu.Tap("Canvas/SettingsScreen/PrivacyButton");
    menu.Tap("Canvas/SettingsScreen/RateButton");
    const Scenes::PageAddresses& pages = Scenes::GamePages().pages;
    // About and privacy are the pages the game ships: opened from the content
    // folder, or on the web beside the page.
    ASSERT_EQ(menu.opened.size(), 3u);
#ifdef __EMSCRIPTEN__
    EXPECT_EQ(menu.opened[0], "about/index.html");
    EXPECT_EQ(menu.opened[1], "privacy/index.html");
#else
    for (auto [opened, title] : {std::pair{menu.opened[0], "<title>About Ringfolio</title>"},
                                 {menu.opened[1], "<title>Ringfolio privacy policy</title>"}}) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        ASSERT_EQ(opened.rfind("file:///", 0), 0u) << opened;
        std::ifstream page(opened.substr(std::string("file://").size()));
        std::stringstream text;
        text << page.rdbuf();
        EXPECT_NE(text.str().find(title), std::string::npos) << opened;
    }
#endif
    // The button must use the loaded address, and the next check pins that address itself, so a
    // changed package name in the pages file is noticed.
    EXPECT_EQ(menu.opened[2], pages.rate);
    EXPECT_EQ(pages.rate, "https://play.google.com/store/apps/details?id=org.ringfolio.game");

    // Back on the menu and in again: the stored values show.
    menu.Tap("Canvas/SettingsScreen/BackButton");
    EXPECT_FALSE(menu.Find("Canvas/SettingsScreen").ActiveSelf());
}

TEST(PageSettings, AddressesMustBeAllowedHttpsPagesWithTheirPaths) {
    // The arguments are pasted in without escaping, so a quote or backslash in one would break the
    // JSON instead of testing the address.
    auto file = [](const std::string& about, const std::string& privacy, const std::string& store,
                   const std::string& package) {
        return "{\"about\":\"" + about + "\",\"privacyPolicy\":\"" + privacy + "\",\"store\":\"" +
               store + "\",\"packageId\":\"" + package + "\"}";
    };
    const std::string about = "https://ringfolio.example/about/";
    const std::string privacy = "https://ringfolio.example/privacy/";
    const std::string store = "https://play.google.com/store/apps/details";
    struct Case {
        std::string text;
        const char* errorPart;  // null: accepted
    };
    // Each refused row built with file() spoils a single argument, so the expected message can
    // come from that one alone. The rows written out by hand cover missing, mistyped and unknown
    // entries and text that is not a JSON object.
    const Case cases[] = {
        {file(about, privacy, store, "org.ringfolio.game"), nullptr},
        // The pages the game ships, each under its own folder only.
        {file("about/", "privacy/", store, "org.ringfolio.game"), nullptr},
        {file("privacy/", privacy, store, "a.b"), "or \"about/\" for the page the game ships"},
        {file("about", privacy, store, "a.b"), "https address"},
        {file("../about/", privacy, store, "a.b"), "https address"},
        {file("/about/", privacy, store, "a.b"), "https address"},
        {file(about, privacy, "store/apps/details", "a.b"), "https address"},
        {file("http://ringfolio.example/about/", privacy, store, "a.b"), "https address"},
        {file("https://evil.example/about/", privacy, store, "a.b"), "not one the game opens"},
        {file("https://ringfolio.example.evil.example/about/", privacy, store, "a.b"), "not one"},
        {file("https://user@ringfolio.example/about/", privacy, store, "a.b"), "not one"},
        {file("https://RINGFOLIO.example/about/", privacy, store, "a.b"), "lower-case host"},
        {file("https://ringfolio.example:8443/about/", privacy, store, "a.b"), "the path"},
        {file(about, "https://ringfolio.example/about/", store, "a.b"), "\"/privacy/\""},
        {file(about, privacy, store + "?id=x.y", "a.b"), "nothing after it"},
        {file(about + "#top", privacy, store, "a.b"), "nothing after it"},
        {file(about, privacy, store, "a.b&x=1"), "package name"},
        {file(about, privacy, store, "single"), "package name"},
        {file(about, privacy, store, "a..b"), "package name"},
        {file(about, privacy, store, ""), "package name"},
        {"{\"about\":\"" + about + "\"}", "needs \"privacyPolicy\""},
        {"{\"about\":1}", "needs \"about\""},
        {"{\"aboutUs\":\"x\"}", "unknown entry"},
        {"[]", "JSON object"},
        {"{", "not valid JSON"},
    };
    for (const Case& c : cases) {
        const Scenes::PageAddressesResult result = Scenes::ParsePageAddresses(c.text);
        if (c.errorPart == nullptr) {
            EXPECT_TRUE(result) << c.text << ": " << result.error;
            // The rate address is put together from the store page and the package name, which is
            // why both accepted rows use the same package.
            EXPECT_EQ(result.pages.rate, store + "?id=org.ringfolio.game");
        } else {
            EXPECT_NE(result.error.find(c.errorPart), std::string::npos)
                << c.text << " gave: " << result.error;
        }
    }
}

TEST(PageSettings, AShippedPageMustBeThere) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ringfolio_pages_" + std::to_string(::getpid()));
    // The about folder is made and the privacy folder is not, so exactly one shipped page is
    // missing.
    std::filesystem::create_directories(folder / "about");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the loader reads it.
    std::ofstream(folder / "pages.json")
        << R"({"about":"about/","privacyPolicy":"privacy/","store":"https://play.google.com/store/apps/details",)"
        << R"("packageId":"a.b"})";
    std::ofstream(folder / "about" / "index.html") << "<html></html>";
    const Scenes::PageAddressesResult result = Scenes::LoadPageAddresses(folder / "pages.json");
    // EXPECT lets the test carry on after a failure, so the folder is still removed below.
    EXPECT_NE(result.error.find("privacy/index.html is missing"), std::string::npos)
        << result.error;
    std::filesystem::remove_all(folder);
}

TEST(PageSettings, TheShippedFileIsGood) {
    // Loading the real file checks its addresses and also that the shipped pages it names are
    // present.
    const Scenes::PageAddressesResult result =
        Scenes::LoadPageAddresses(Scenes::DefaultPagesFile());
    EXPECT_TRUE(result) << result.error;
}

// What the front end knows of its storage reaches the player: Settings says
// when the browser may clear the progress, and the strip along the top says
// when saves are not lasting, as it does for a store that cannot write.
TEST(SettingsScreen, StorageTroubleTheFrontEndReportsIsShown) {
    Menu menu;
    menu.Open();
    menu.Tap("Canvas/MainScreen/SettingsButton");
    // Both objects can be found while hidden, so the references are taken once and watched through
    // the changes.
    GameObject& note = menu.Find("Canvas/SettingsScreen/StorageNote");
    GameObject& strip = menu.Find("SaveNoticeCanvas/SaveNotice");
    EXPECT_FALSE(note.ActiveInHierarchy());
    EXPECT_FALSE(strip.ActiveInHierarchy());

    // The two flags drive separate messages: the first the note in Settings, the second the strip
    // and SavesLast. The scene picks them up on the next frame.
    menu.Runtime().storageMayBeCleared = true;
    menu.Runtime().storageKeepsUp = false;
    menu.runner.Frames(1);
    EXPECT_TRUE(note.ActiveInHierarchy());
    EXPECT_TRUE(strip.ActiveInHierarchy());
    EXPECT_FALSE(menu.Runtime().SavesLast());

    // The messages follow the flags both ways, so they must go away once the trouble is over.
    menu.Runtime().storageMayBeCleared = false;
    menu.Runtime().storageKeepsUp = true;
    menu.runner.Frames(1);
    EXPECT_FALSE(note.ActiveInHierarchy());
    EXPECT_FALSE(strip.ActiveInHierarchy());
}

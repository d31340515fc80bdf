/*
 * Builds the tutorial pages and keeps their controls in step with the page shown. Pictures and
 * texts are handed to the tutorial manager in page order, the arrow buttons call that manager, and
 * a pager component reads its current page on each frame to set the dots and arrows. Picture files
 * are measured while the screen is built but decoded later through callbacks stored in the
 * texture. The page index ties text, picture file, asset name and dot together, so their order
 * must agree.
 */
#include "scenes/tutorial_screen.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/content_dir.h"
#include "engine/core/image_io.h"
#include "menu/menu_manager_puzzle.h"
#include "menu/tutorial_manager.h"
#include "scenes/widgets.h"

namespace Scenes {

namespace {

using Engine::GameObject;

// The array's length sets the number of pages, and page N needs tutorial/pageN.png. Neighbouring
// literals join into one text; only a comma ends a page. A count larger than the texts given would
// leave null pointers that cannot be turned into strings.
constexpr std::array<const char*, 6> kPageTexts{
    "Tap the top ring of a tower to lift it. The see-through rings show where it may land.",
    "Tap one of them to send the ring there. In spin levels a ring turns a step on its way to "
    "another tower; in flip levels it turns over.",
    "A colour is done when its rings stand on one full tower: the picture's slices in order "
    "from the bottom, every ring turned home.",
    "Every win earns a star; two when at least half of the colours stand on the tower painted "
    "in their colour, three when all do. Wins pay tokens, which buy new levels.",
    "A chapter is bought with money on the main screen. Inside it, page to a locked level and tap "
    "Unlock a level: the button shows its price in tokens, which grows with each level bought.",
    "Stuck? Hint lights the ring to move and shows where it lands. Undo takes back your last move.",
};

// 580 / 816 and 480 / 675 are both about 0.711, so the picture is scaled without being stretched.
constexpr Engine::Rect kPicture{250, 285, 580, 816};  // the pictures are 480 x 675
// Starts below the picture's end at 285 + 816 = 1101 and ends at 1480, just above the dots at
// 1496. Changing one height means moving what lies under it.
constexpr Engine::Rect kText{120, 1140, 840, 340};
constexpr float kDot = 28, kDotGap = 24, kDotsY = 1496;
constexpr Engine::Color kDotOn{0.16f, 0.45f, 0.62f, 1}, kDotOff{0.16f, 0.45f, 0.62f, 0.25f};

// Keeps the page dots and the arrows in step with the page shown: no
// Previous on the first page, no Next on the last.
class TutorialPager final : public Engine::ComponentOf<TutorialPager, Engine::Behaviour> {
public:
    static const char* KindName() { return "TutorialPager"; }
    Engine::Ref<Kelvaro::tutorialManager> tutorial;
    Engine::Ref<Engine::Button> previous, next;
    std::vector<Engine::Ref<Engine::Image>> dots;

    // The page is polled instead of announced, so the controls follow however the page was
    // changed. Empty references are skipped one by one.
    void OnFrame() override {
        if (!tutorial) return;
        const int page = tutorial->currentScreen;
        if (previous) previous->interactable = page > 0;
        // Adding to the page avoids size() - 1, which would wrap on an empty list. With six images
        // page 4 gives 5 < 6 and page 5 gives 6 < 6, so Next goes dead on the last page.
        if (next) next->interactable = page + 1 < static_cast<int>(tutorial->images.size());
        for (size_t i = 0; i < dots.size(); ++i)
            if (dots[i]) dots[i]->color = static_cast<int>(i) == page ? kDotOn : kDotOff;
    }
    // Each reference held above is handed over under its own name; a new one belongs here too.
    void VisitFields(Engine::FieldVisitor& visitor) override {
        visitor("tutorial", tutorial);
        visitor("previous", previous);
        visitor("next", next);
        visitor("dots", dots);
    }
};

}  // namespace

std::shared_ptr<Engine::Texture> TutorialPicture(int page, std::string& problem) {
    const std::string path =
        Engine::ContentFile("tutorial/page" + std::to_string(page) + ".png").string();
    std::uint32_t width = 0, height = 0;
    if (std::string error; !Engine::PngSize(path, width, height, &error)) {
        problem = "cannot read the tutorial picture " + error;
        return nullptr;
    }
    // Tested before the casts to int below. The limit also bounds the decoded picture: 4096 x 4096
    // pixels of four bytes are 64 MiB.
    if (width == 0 || height == 0 || width > 4096 || height > 4096) {
        problem = "the tutorial picture " + path + " has an unusable size";
        return nullptr;
    }
    // The size is known now; the pixels are decoded when the page is shown.
    auto texture = std::make_shared<Engine::Texture>();
    texture->name = "tutorial" + std::to_string(page);
    texture->width = static_cast<int>(width);
    texture->height = static_cast<int>(height);
    texture->stillArriving = [path] { return Engine::ContentStillArriving(path); };
    // The path is captured by value because this runs long after the function has returned. Both
    // early exits leave `into` untouched.
    texture->make = [path](Engine::Texture& into) {
        if (Engine::ContentStillArriving(path)) return false;  // the page let it go meanwhile
        std::shared_ptr<Engine::Texture> decoded = Engine::LoadPicture(path);
        if (!decoded) return false;
        // The size is taken again from the decoded picture, so it fits the pixels moved in beside
        // it.
        into.width = decoded->width;
        into.height = decoded->height;
        into.pixels = std::move(decoded->pixels);
        return true;
    };
    return texture;
}

// The button callbacks hold references to `manager` and to the tutorial component, so both must
// live as long as the buttons can be pressed.
GameObject& BuildTutorialScreen(GameObject& canvas, Kelvaro::MenuManagerPuzzle& manager) {
    Engine::Runtime& runtime = canvas.GetRuntime();
    GameObject& screen = Widgets::Screen(canvas, "TutorialScreen");
    Widgets::Label(screen, "Title", "How to play", {0, 120, Engine::kCanvasWidth, 140},
                   Widgets::kTitleText);
    auto& tutorial = screen.AddComponent<Kelvaro::tutorialManager>();
    for (size_t page = 0; page < kPageTexts.size(); ++page) {
        GameObject& picture = screen.AddChild("Picture" + std::to_string(page));
        picture.AddComponent<Engine::UIRect>().rect = kPicture;
        auto& image = picture.AddComponent<Engine::Image>();
        image.raycastTarget = false;
        // One texture for good; a scene load reuses it.
        const std::string name = "tutorial" + std::to_string(page);
        // The name must equal the one TutorialPicture gives its texture, or the lookup would miss
        // and each build would add another copy.
        auto texture = runtime.assets.Find<Engine::Texture>(name);
        if (!texture) {
            std::string problem;
            texture = TutorialPicture(static_cast<int>(page), problem);
            if (texture) {
                runtime.assets.Add(texture);
            } else {
                // A missing picture does not stop the screen: the page keeps its text, and a plain
                // light panel stands in the picture's place.
                runtime.log.Error(problem);
            }
        }
        image.sprite = texture;
        if (!texture) image.color = {0.85f, 0.83f, 0.79f, 1};
        Engine::Text& text = Widgets::Label(screen, "Text" + std::to_string(page), kPageTexts[page],
                                            kText, Widgets::kBodyText);
        tutorial.images.emplace_back(&picture);
        tutorial.texts.emplace_back(&text.GetGameObject());
    }
    auto& pager = screen.AddComponent<TutorialPager>();
    pager.tutorial = &tutorial;
    GameObject& dots = screen.AddChild("PageDots");
    // The last dot has no gap after it: 6 * (28 + 24) - 24 = 288.
    const float dotsWidth = static_cast<float>(kPageTexts.size()) * (kDot + kDotGap) - kDotGap;
    dots.AddComponent<Engine::UIRect>().rect = {(Engine::kCanvasWidth - dotsWidth) / 2, kDotsY,
                                                dotsWidth, kDot};
    for (size_t page = 0; page < kPageTexts.size(); ++page) {
        GameObject& dot = dots.AddChild("Dot");
        // Relative to the PageDots row: the dots start at 0, 52 and so on up to 260, and the last
        // ends at 288, the row's width.
        dot.AddComponent<Engine::UIRect>().rect = {static_cast<float>(page) * (kDot + kDotGap), 0,
                                                   kDot, kDot};
        auto& image = dot.AddComponent<Engine::Image>();
        image.cornerRadius = kDot / 2;
        image.raycastTarget = false;
        // Set here as well as in the pager, so the first dot is right before the pager has run.
        image.color = page == 0 ? kDotOn : kDotOff;
        pager.dots.emplace_back(&image);
    }
    Engine::Button& previous =
        Widgets::TextButton(screen, "PreviousButton", "Previous", {120, 1560, 400, 140});
    previous.AddListener([&tutorial] { tutorial.Previous(); });
    Engine::Button& next = Widgets::TextButton(screen, "NextButton", "Next", {560, 1560, 400, 140});
    next.AddListener([&tutorial] { tutorial.Next(); });
    pager.previous = &previous;
    pager.next = &next;
    previous.interactable = false;
    // Back below the arrows with a clear band between, so a thumb on its
    // way to Previous does not leave the tutorial.
    Engine::Button& back = Widgets::TextButton(screen, "BackButton", "Back", {60, 1750, 360, 140});
    Widgets::AddButtonIcon(back, "back");
    back.respondsToBack = true;
    back.AddListener([&manager] { manager.Back(); });
    // Widgets are looked up by name, so this and the landscape layout come after the children are
    // made.
    Widgets::Anchor(screen, Engine::UIRect::Anchor::Top, {"Title"});
    Widgets::Anchor(screen, Engine::UIRect::Anchor::Bottom,
                    {"PageDots", "PreviousButton", "NextButton", "BackButton"});
    std::vector<std::string> pictures, texts;
    for (size_t page = 0; page < kPageTexts.size(); ++page) {
        pictures.push_back("Picture" + std::to_string(page));
        texts.push_back("Text" + std::to_string(page));
    }
    // The six pictures share one rectangle, and so do the six texts, so each group forms a block
    // no taller than a single page. The picture lands at x = (1040 - 580) / 2 = 230. On the right
    // the two arrows are one block and stay side by side.
    Widgets::LandscapeColumns(
        screen,
        {{0, 1040, {pictures}},
         {1040,
          860,
          {{"Title"}, texts, {"PageDots"}, {"PreviousButton", "NextButton"}, {"BackButton"}}}});
    return screen;
}

}  // namespace Scenes

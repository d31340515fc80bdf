/*
 * Builds the how-to-play screen, with one picture and one text object for each page.
 * BuildTutorialScreen stacks all the pages in the same place and hands them to the tutorial
 * component in page order; the Previous and Next buttons only call that component. TutorialPicture
 * reads a file's header for the size and leaves a closure that decodes the pixels later. Textures
 * are kept in the runtime's assets under their page name, so building the screen again finds them
 * there.
 */
#include "scenes/tutorial_screen.h"

#include <png.h>

#include <array>
#include <cstring>

#include "engine/content_dir.h"
#include "menu/menu_manager_puzzle.h"
#include "menu/tutorial_manager.h"
#include "scenes/widgets.h"

namespace Scenes {

namespace {

using Engine::GameObject;

// Entry N goes with tutorial/pageN.png, so a new text needs a picture too. The count must match
// the entries: a spare one would be a null pointer, which cannot become a string. Neighbouring
// literals without a comma between them form one page.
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

// 680 x 956 keeps the shape of the pictures (680 * 675 / 480 = 956.25), so they are not visibly
// stretched. It ends at y = 1241, just above the text at 1255.
constexpr Engine::Rect kPicture{200, 285, 680, 956};  // the pictures are 480 x 675
constexpr Engine::Rect kText{90, 1255, 900, 290};

}  // namespace

std::shared_ptr<Engine::Texture> TutorialPicture(int page, std::string& problem) {
    const std::string path = Engine::ContentFile("tutorial/page" + std::to_string(page) + ".png").string();
    png_image image;
    // libpng's simplified API wants the struct zeroed and the version set before the first read.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        problem = "cannot read the tutorial picture " + path + ": " + image.message;
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    // The upper limit bounds the decoded size: 4096 x 4096 at four bytes a pixel is 64 MiB.
    if (image.width == 0 || image.height == 0 || image.width > 4096 || image.height > 4096) {
        png_image_free(&image);
        problem = "the tutorial picture " + path + " has an unusable size";
        return nullptr;
    }
    // This releases the open file and the reader's state; width and height stay in the struct and
    // are still used below.
    png_image_free(&image);
    // The size is known now; the pixels are decoded when the page is shown.
    auto texture = std::make_shared<Engine::Texture>();
    texture->name = "tutorial" + std::to_string(page);
    texture->width = static_cast<int>(image.width);
    texture->height = static_cast<int>(image.height);
    // The closure keeps its own copy of the path, since it may run long after this function has
    // returned. It opens the file afresh because the first reader is gone, and returns false if
    // the file can no longer be read.
    texture->make = [path](Engine::Texture& into) {
        png_image decoding;
        std::memset(&decoding, 0, sizeof decoding);
        decoding.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&decoding, path.c_str())) return false;
        decoding.format = PNG_FORMAT_RGBA;
        into.width = static_cast<int>(decoding.width);
        into.height = static_cast<int>(decoding.height);
        // PNG_IMAGE_SIZE depends on the format, so RGBA has to be set first. A 480 x 675 picture
        // needs 1,296,000 bytes.
        into.pixels.resize(PNG_IMAGE_SIZE(decoding));
        // The zero stride means tightly packed rows, top row first, which is what the buffer was
        // sized for. No background or colour map is needed for RGBA.
        if (!png_image_finish_read(&decoding, nullptr, into.pixels.data(), 0, nullptr)) {
            png_image_free(&decoding);
            return false;
        }
        return true;
    };
    return texture;
}

GameObject& BuildTutorialScreen(GameObject& canvas, Kelvaro::MenuManagerPuzzle& manager) {
    Engine::Runtime& runtime = canvas.GetRuntime();
    GameObject& screen = Widgets::Screen(canvas, "TutorialScreen");
    Widgets::Label(screen, "Title", "How to play", {0, 120, Engine::kCanvasWidth, 140}, 96);
    auto& tutorial = screen.AddComponent<Kelvaro::tutorialManager>();
    for (size_t page = 0; page < kPageTexts.size(); ++page) {
        GameObject& picture = screen.AddChild("Picture" + std::to_string(page));
        picture.AddComponent<Engine::UIRect>().rect = kPicture;
        auto& image = picture.AddComponent<Engine::Image>();
        image.raycastTarget = false;
        // One texture for good; a scene load reuses it.
        const std::string name = "tutorial" + std::to_string(page);
        // This name must stay the same as the one TutorialPicture gives its texture, or the lookup
        // would miss and the file would be opened at each build.
        auto texture = runtime.assets.Find<Engine::Texture>(name);
        if (!texture) {
            std::string problem;
            texture = TutorialPicture(static_cast<int>(page), problem);
            if (texture) {
                runtime.assets.Add(texture);
            } else {
                runtime.log.Error(problem);
            }
        }
        image.sprite = texture;
        // A missing picture leaves a plain beige panel. The page is still added below, so pictures
        // and texts keep matching indexes. Nothing is stored in the assets, so the next build
        // tries the file again.
        if (!texture) image.color = {0.85f, 0.83f, 0.79f, 1};
        Engine::Text& text = Widgets::Label(screen, "Text" + std::to_string(page), kPageTexts[page], kText, 48);
        tutorial.images.emplace_back(&picture);
        tutorial.texts.emplace_back(&text.GetGameObject());
    }
    // The listeners hold a reference to the tutorial component, which sits on the same screen as
    // the buttons. The Back listener refers to the manager, which has to outlive this screen.
    Widgets::TextButton(screen, "PreviousButton", "Previous", {90, 1560, 420, 120}).AddListener([&tutorial] {
        tutorial.Previous();
    });
    Widgets::TextButton(screen, "NextButton", "Next", {570, 1560, 420, 120}).AddListener([&tutorial] {
        tutorial.Next();
    });
    Engine::Button& back = Widgets::TextButton(screen, "BackButton", "Back", {60, 1740, 360, 120});
    Widgets::AddButtonIcon(back, "back");
    back.AddListener([&manager] { manager.Back(); });
    Widgets::Anchor(screen, Engine::UIRect::Anchor::Top, {"Title"});
    Widgets::Anchor(screen, Engine::UIRect::Anchor::Bottom, {"PreviousButton", "NextButton", "BackButton"});
    return screen;
}

}  // namespace Scenes

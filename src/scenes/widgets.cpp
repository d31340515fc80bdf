/*
 * Assembles the menu's common widgets from engine components and arranges them for both canvas
 * shapes. Builders add a named child to a parent and return a reference for further tuning. Those
 * names matter afterwards: the caption, anchoring, mirroring and column helpers find children by
 * name, so they run once the children exist. Each widget has a portrait rectangle and may have a
 * landscape one; the column layout computes the second from the first.
 */
#include "scenes/widgets.h"

#include <algorithm>

#include "scenes/icons.h"
#include "scenes/screen_entrance.h"

namespace Scenes::Widgets {

using Engine::GameObject;

GameObject& Canvas(Engine::Scene& scene, const std::string& name, int sortOrder) {
    GameObject& canvas = scene.CreateObject(name);
    canvas.AddComponent<Engine::Canvas>().sortOrder = sortOrder;
    canvas.AddComponent<Engine::UIRect>().stretch = true;
    return canvas;
}

void MakeCard(Engine::Image& image) {
    image.cornerRadius = kCardRadius;
    image.castsShadow = true;
}

// Stretched over its parent, so it takes no rectangle. The frame count at building time is stored
// for the entrance component.
GameObject& Screen(GameObject& parent, const std::string& name, Engine::Color color) {
    GameObject& screen = parent.AddChild(name);
    screen.AddComponent<Engine::UIRect>().stretch = true;
    screen.AddComponent<Engine::Image>().color = color;
    screen.AddComponent<Engine::Animator>();
    screen.AddComponent<ScreenEntrance>().builtAtFrame = parent.GetRuntime().time.frameCount;
    return screen;
}

// The rectangle is relative to the parent. Colour and alignment are left for the caller to set on
// the returned text.
Engine::Text& Label(GameObject& parent, const std::string& name, const std::string& text,
                    const Engine::Rect& rect, float fontSize) {
    GameObject& object = parent.AddChild(name);
    object.AddComponent<Engine::UIRect>().rect = rect;
    Engine::Text& label = object.AddComponent<Engine::Text>();
    label.text = text;
    label.fontSize = fontSize;
    return label;
}

Engine::Button& TextButton(GameObject& parent, const std::string& name, const std::string& caption,
                           const Engine::Rect& rect) {
    GameObject& object = parent.AddChild(name);
    object.AddComponent<Engine::UIRect>().rect = rect;
    object.AddComponent<Engine::Image>().color = kButtonColor;
    Engine::Button& button = object.AddComponent<Engine::Button>();
    // The child must be called "Label", the name CaptionOf and AddButtonIcon search for. Its
    // rectangle starts at 0, 0 because it is measured from the button's corner.
    Engine::Text& label = Label(object, "Label", caption, {0, 0, rect.width, rect.height});
    label.color = kButtonTextColor;
    return button;
}

// Only for buttons with a "Label" child that carries a text, as TextButton makes them: neither
// lookup is tested for null.
Engine::Text& CaptionOf(Engine::Button& button) {
    return *button.GetGameObject().Find("Label")->GetComponent<Engine::Text>();
}

Engine::Image& IconImage(GameObject& parent, const std::string& name, const std::string& icon,
                         const Engine::Rect& rect, Engine::Color color) {
    GameObject& object = parent.AddChild(name);
    object.AddComponent<Engine::UIRect>().rect = rect;
    Engine::Image& image = object.AddComponent<Engine::Image>();
    image.sprite = Icon(icon);
    image.color = color;
    // The icon takes no taps itself, so it does not cover the button it sits on.
    image.raycastTarget = false;
    return image;
}

float EstimatedTextWidth(const Engine::Text& text) {
    // DejaVu Sans averages about 0.6 em a character; multi-byte
    // characters count once.
    float characters = 0;
    // UTF-8 continuation bytes have the top bits 10 and are not counted. "Loading…" is 10 bytes
    // but 8 characters, so at size 72 it is estimated at 0.6 * 72 * 8 = 345.6 wide.
    for (unsigned char c : text.text) characters += (c & 0xC0) != 0x80 ? 1 : 0;
    return 0.6f * text.fontSize * characters;
}

// The caption is measured once, here, so its text and font size must be final before the call. On
// a 360 x 140 button with "Back" at size 40, the icon is 64, the gap 22.4 and the text about 96,
// so the icon starts at (360 - 182.4) / 2 = 88.8 and the caption at 175.2.
void AddButtonIcon(Engine::Button& button, const std::string& icon) {
    GameObject& object = button.GetGameObject();
    const Engine::Rect rect = object.GetComponent<Engine::UIRect>()->rect;
    const float size = std::min(rect.height * 0.5f, 64.0f);
    const float gap = size * 0.35f, margin = std::min(rect.height * 0.3f, 40.0f);
    GameObject* label = object.Find("Label");
    Engine::Text* caption = label != nullptr ? label->GetComponent<Engine::Text>() : nullptr;
    // The icon and the caption centred together as one piece.
    const float textWidth = caption != nullptr ? EstimatedTextWidth(*caption) : 0;
    // A long caption would make the centred start negative; the margin keeps the icon inside the
    // button.
    const float start = std::max(margin, (rect.width - size - gap - textWidth) / 2);
    IconImage(object, "Icon", icon, {start, (rect.height - size) / 2, size, size},
              kButtonTextColor);
    if (caption != nullptr) {
        Engine::Rect& place = label->GetComponent<Engine::UIRect>()->rect;
        place.x = start + size + gap;
        place.width = std::max(rect.width - place.x - margin / 2, 0.0f);
        // Left alignment holds the text against the icon; centred text would drift away from it
        // within its box.
        caption->alignment = Engine::Text::Align::Left;
    }
}

// The icon and the text are two siblings, `name` + "Icon" and `name`, so a call that anchors,
// mirrors or lays them out has to list both. With height 60 and font size 40 the icon is 46, set 7
// down, and the text starts 55.2 to the right of the rectangle's edge.
Engine::Text& IconLabel(GameObject& parent, const std::string& name, const std::string& icon,
                        const std::string& text, const Engine::Rect& rect, float fontSize) {
    const float size = std::min(rect.height, fontSize * 1.15f);
    IconImage(parent, name + "Icon", icon, {rect.x, rect.y + (rect.height - size) / 2, size, size});
    const float gap = size * 0.2f;
    Engine::Text& label =
        Label(parent, name, text,
              {rect.x + size + gap, rect.y, std::max(rect.width - size - gap, 0.0f), rect.height},
              fontSize);
    label.alignment = Engine::Text::Align::Left;
    return label;
}

// A name that is not found is logged and skipped, and the others are still anchored. Only the
// anchor changes, not the rectangle.
void Anchor(GameObject& screen, Engine::UIRect::Anchor anchor,
            std::initializer_list<const char*> children) {
    for (const char* name : children) {
        GameObject* child = screen.Find(name);
        auto* rect = child != nullptr ? child->GetComponent<Engine::UIRect>() : nullptr;
        if (rect == nullptr) {
            screen.GetRuntime().log.Error(std::string("no widget '") + name + "' to anchor on " +
                                          screen.Path());
            continue;
        }
        rect->anchor = anchor;
    }
}

// Call it after LandscapeColumns, which would overwrite the mirrored landscape places. A second
// call on the same widgets puts them back.
void Mirror(GameObject& parent, std::initializer_list<const char*> children) {
    for (const char* name : children) {
        GameObject* child = parent.Find(name);
        auto* rect = child != nullptr ? child->GetComponent<Engine::UIRect>() : nullptr;
        if (rect == nullptr) {
            parent.GetRuntime().log.Error(std::string("no widget '") + name + "' to mirror on " +
                                          parent.Path());
            continue;
        }
        // Without a landscape place of its own it stands at its portrait x
        // there too: mirrored across the wider canvas, it gets one.
        if (!rect->landscape) rect->landscape = rect->rect;
        // The landscape copy is taken before this line; taken after it, that copy would be
        // mirrored twice. A widget 100 from the left edge ends up 100 from the right edge.
        rect->rect.x = Engine::kCanvasWidth - rect->rect.x - rect->rect.width;
        rect->landscape->x =
            Engine::kLandscapeCanvasWidth - rect->landscape->x - rect->landscape->width;
        // Centred text reads the same both ways and is left alone.
        if (auto* text = child->GetComponent<Engine::Text>()) {
            if (text->alignment == Engine::Text::Align::Left)
                text->alignment = Engine::Text::Align::Right;
            else if (text->alignment == Engine::Text::Align::Right)
                text->alignment = Engine::Text::Align::Left;
        }
    }
}

// Blocks are stacked in the order given, with equal gaps above, between and below. From top 0 to
// bottom 1000, blocks of 300 and 400 leave 300 for three gaps, so they start at 100 and 500.
// Portrait rectangles are only read, so repeating the call gives the same result.
void LandscapeColumns(GameObject& screen, const std::vector<LandscapeColumn>& columns, float top,
                      float bottom) {
    for (const LandscapeColumn& column : columns) {
        struct Block {
            std::vector<Engine::UIRect*> members;
            Engine::Rect box;
        };
        std::vector<Block> blocks;
        float total = 0;
        for (const auto& names : column.blocks) {
            Block block;
            // Start values far outside a canvas, so the first member found sets all four sides of
            // the box.
            float left = 1e9f, up = 1e9f, right = -1e9f, down = -1e9f;
            for (const std::string& name : names) {
                GameObject* child = screen.Find(name);
                auto* rect = child != nullptr ? child->GetComponent<Engine::UIRect>() : nullptr;
                if (rect == nullptr) {
                    screen.GetRuntime().log.Error("no widget '" + name + "' to lay out on " +
                                                  screen.Path());
                    continue;
                }
                block.members.push_back(rect);
                left = std::min(left, rect->rect.x);
                up = std::min(up, rect->rect.y);
                right = std::max(right, rect->rect.x + rect->rect.width);
                down = std::max(down, rect->rect.y + rect->rect.height);
            }
            // A block whose names were all missing is dropped, so it leaves no extra gap.
            if (block.members.empty()) continue;
            block.box = {left, up, right - left, down - up};
            total += block.box.height;
            blocks.push_back(std::move(block));
        }
        // One gap more than there are blocks, which also keeps the divisor above zero for an empty
        // column. Blocks too tall for the space get a gap of 0 and run past the bottom.
        const float gap =
            std::max((bottom - top - total) / static_cast<float>(blocks.size() + 1), 0.0f);
        float y = top + gap;
        for (const Block& block : blocks) {
            // One shift serves the whole block, so its members keep their distances. Two buttons
            // spanning 120 to 960 in a column at 1040, 860 wide, move by 1040 + 10 - 120 = 930.
            const float dx = column.x + (column.width - block.box.width) / 2 - block.box.x;
            const float dy = y - block.box.y;
            for (Engine::UIRect* rect : block.members)
                rect->landscape = Engine::Rect{rect->rect.x + dx, rect->rect.y + dy,
                                               rect->rect.width, rect->rect.height};
            y += block.box.height + gap;
        }
    }
}

// Returned as Screen makes it; hiding it until a load begins is up to the caller.
GameObject& LoadingScreen(GameObject& parent) {
    GameObject& screen = Screen(parent, "LoadingScreen", {0.08f, 0.09f, 0.12f, 1});
    Label(screen, "Label", "Loading…", {0, 900, Engine::kCanvasWidth, 120}, 72).color = {1, 1, 1,
                                                                                         1};
    return screen;
}

}  // namespace Scenes::Widgets

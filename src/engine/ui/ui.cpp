/*
 * Works out where widgets lie on the canvas and keeps the values of sliders and dropdowns. A
 * widget's rectangle is found by walking up its parents to the screen or safe area, which
 * CanvasScaler derives from the screen size and the reference canvas; clipping then cuts it by its
 * masking ancestors. The rectangles are computed afresh on each call, so a new screen size shows
 * at once. Controls store a new value before running their listeners, and run them from a copy of
 * the list.
 */
#include "platform/engine/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/scroll_snap.h"

namespace Engine {

// A returned rectangle has a positive width and height, since edges that only touch count as no
// overlap: spans 0 to 10 and 10 to 20 give right 10 and left 10, so nothing.
std::optional<Rect> Rect::Intersect(const Rect& other) const {
    const float left = std::max(x, other.x), top = std::max(y, other.y);
    const float right = std::min(x + width, other.x + other.width);
    const float bottom = std::min(y + height, other.y + other.height);
    if (right <= left || bottom <= top) return std::nullopt;
    return Rect{left, top, right - left, bottom - top};
}

bool ClipsChildren(const GameObject& object) {
    return object.GetComponent<RectMask>() != nullptr ||
           object.GetComponent<ScrollSnap>() != nullptr;
}

std::optional<Rect> VisibleCanvasRect(const GameObject& object) {
    const UIRect* own = object.GetComponent<UIRect>();
    if (own == nullptr) return std::nullopt;
    std::optional<Rect> visible =
        own->CanvasRect().Intersect(object.GetRuntime().canvas.ScreenCanvasRect());
    // The walk begins at the object itself and ends early once nothing is left to see. A clipping
    // ancestor without a UIRect has no area to cut by and is passed over.
    for (const GameObject* at = &object; at != nullptr && visible; at = at->Parent()) {
        if (!ClipsChildren(*at)) continue;
        if (const UIRect* mask = at->GetComponent<UIRect>())
            visible = visible->Intersect(mask->CanvasRect());
    }
    return visible;
}

namespace {

const UIRect* ParentRect(const UIRect& rect) {
    GameObject* parent = rect.GetGameObject().Parent();
    return parent != nullptr ? parent->GetComponent<UIRect>() : nullptr;
}

}  // namespace

const Rect& UIRect::Placement() const {
    if (landscape && GetGameObject().GetRuntime().canvas.Landscape()) return *landscape;
    return rect;
}

bool UIRect::FillsScreen() const {
    const UIRect* parent = ParentRect(*this);
    // Stretching covers only the parent, so the chain of parents must stretch as well. A parent
    // without a UIRect ends the chain just as having no parent does.
    return stretch && (parent == nullptr || parent->FillsScreen());
}

Rect UIRect::CanvasRect() const {
    const UIRect* parent = ParentRect(*this);
    if (parent != nullptr && !parent->FillsScreen()) {
        // Inside a parent that does not fill the screen, positions count from the parent's corner
        // and the anchor plays no part: a parent at (100, 50) and an own position of (10, 20) give
        // (110, 70).
        const Rect base = parent->CanvasRect();
        if (stretch) return base;
        const Rect& own = Placement();
        return {base.x + own.x, base.y + own.y, own.width, own.height};
    }
    // Top-level widgets (or children of a full-screen one): laid out in the
    // centred reference canvas, then moved by the screen's extra height to
    // the edge they are anchored to; a stretched one covers the screen.
    const CanvasScaler& canvas = GetGameObject().GetRuntime().canvas;
    if (stretch) return canvas.ScreenCanvasRect();
    const Rect safe = canvas.SafeCanvasRect();
    const Rect& own = Placement();
    float y = own.y;
    if (anchor == Anchor::Top) y += safe.y;
    // The shift is the distance from the reference's bottom edge to the safe area's. With a
    // reference height of 1000 and a safe area starting at -100 and 1200 high, it is 100, so a
    // widget at 900 moves to 1000.
    if (anchor == Anchor::Bottom) y += safe.y + safe.height - canvas.Reference().y;
    return {own.x, y, own.width, own.height};
}

void UIRect::VisitFields(FieldVisitor& visitor) {
    visitor("x", rect.x);
    visitor("y", rect.y);
    visitor("width", rect.width);
    visitor("height", rect.height);
    visitor("stretch", stretch);
    // The visitor may change what it is handed, so the enum travels as an int, and a number
    // outside 0 to 2 leaves the anchor as it was.
    int anchorNumber = static_cast<int>(anchor);
    visitor("anchor", anchorNumber);
    if (anchorNumber >= 0 && anchorNumber <= 2) anchor = static_cast<Anchor>(anchorNumber);
}

void Canvas::VisitFields(FieldVisitor& visitor) { visitor("sortOrder", sortOrder); }

void Image::VisitFields(FieldVisitor& visitor) {
    visitor("sprite", sprite);
    visitor("color", color);
    visitor("raycastTarget", raycastTarget);
    visitor("cornerRadius", cornerRadius);
    visitor("castsShadow", castsShadow);
}

void Text::VisitFields(FieldVisitor& visitor) {
    visitor("text", text);
    visitor("fontSize", fontSize);
    visitor("color", color);
    visitor("alignment", alignment);
}

void Button::Click() {
    // Copy first: an action may replace the button's actions.
    const auto actions = actions_;
    for (const auto& action : actions) action();
}

void Button::VisitFields(FieldVisitor& visitor) {
    visitor("interactable", interactable);
    visitor("respondsToBack", respondsToBack);
    // Only a local count is handed over, so a visitor that writes to it changes no listeners.
    int listeners = static_cast<int>(actions_.size());
    visitor("listeners", listeners);
}

void Slider::SetValue(float value) {
    // std::clamp needs its bounds in order, so they are sorted first and minValue may be the
    // larger: limits of 10 and 0 hold 12 at 10.
    float limited = std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) limited = std::round(limited);
    // An unchanged value runs no actions, which also lets a listener set the same value again
    // without looping.
    if (limited == value_) return;
    value_ = limited;
    const auto actions = actions_;
    for (const auto& action : actions) action(value_);
}

void Slider::VisitFields(FieldVisitor& visitor) {
    visitor("interactable", interactable);
    visitor("minValue", minValue);
    visitor("maxValue", maxValue);
    visitor("wholeNumbers", wholeNumbers);
    float value = value_;
    visitor("value", value);
    // A changed value goes through SetValue, so it is limited and the listeners run. The limits
    // are visited earlier, so new ones already apply here.
    if (value != value_) SetValue(value);
}

void Dropdown::SetValue(int value) {
    // With no options this is 0 rather than -1, which keeps the clamp's bounds in order and the
    // value at 0.
    const int last = std::max(0, static_cast<int>(options.size()) - 1);
    const int limited = std::clamp(value, 0, last);
    if (limited == value_) return;
    value_ = limited;
    const auto actions = actions_;
    for (const auto& action : actions) action(value_);
}

Rect Dropdown::OptionRect(size_t index) const {
    const UIRect* own = GetGameObject().GetComponent<UIRect>();
    const Rect base = own != nullptr ? own->CanvasRect() : Rect{};
    // The list hangs below the closed control in rows of the same height: with y 100 and height
    // 40, option 0 starts at 140 and option 1 at 180.
    return {base.x, base.y + base.height * static_cast<float>(index + 1), base.width, base.height};
}

void Dropdown::VisitFields(FieldVisitor& visitor) {
    visitor("interactable", interactable);
    visitor("options", options);
    visitor("expanded", expanded);
    int value = value_;
    visitor("value", value);
    if (value != value_) SetValue(value);
}

Vec2 CanvasScaler::Reference() const {
    return Landscape() ? Vec2(kLandscapeCanvasWidth, kLandscapeCanvasHeight)
                       : Vec2(kCanvasWidth, kCanvasHeight);
}

float CanvasScaler::Scale() const {
    const Vec2 reference = Reference();
    // The smaller ratio lets the whole reference fit, and Offset() centres it in what remains. A
    // 1000 by 2000 reference on a 500 by 1200 screen gives 0.5 and an offset of (0, 100), so the
    // screen spans -200 to 2200 in canvas height.
    return std::min(screenSize.x / reference.x, screenSize.y / reference.y);
}

Vec2 CanvasScaler::Offset() const {
    const float scale = Scale();
    const Vec2 reference = Reference();
    return {(screenSize.x - reference.x * scale) / 2, (screenSize.y - reference.y * scale) / 2};
}

Rect CanvasScaler::ScreenCanvasRect() const {
    const float scale = Scale();
    // Without a usable screen size the division below would fail, so the reference canvas is
    // returned instead.
    if (scale <= 0) return {0, 0, Reference().x, Reference().y};
    const Vec2 offset = Offset() / scale;
    return {-offset.x, -offset.y, screenSize.x / scale, screenSize.y / scale};
}

Rect CanvasScaler::SafeCanvasRect() const {
    Rect screen = ScreenCanvasRect();
    const float scale = Scale();
    if (scale <= 0) return screen;
    // Insets are in screen units and are divided by the scale to become canvas units; negative
    // ones count as zero.
    const float top = std::max(safeInsets.top, 0.0f) / scale;
    const float bottom = std::max(safeInsets.bottom, 0.0f) / scale;
    const float left = std::max(safeInsets.left, 0.0f) / scale;
    const float right = std::max(safeInsets.right, 0.0f) / scale;
    screen.x += left;
    screen.width = std::max(screen.width - left - right, 0.0f);
    screen.y += top;
    screen.height = std::max(screen.height - top - bottom, 0.0f);
    return screen;
}

Vec2 CanvasScaler::CanvasToScreen(const Vec2& canvasPoint) const {
    return canvasPoint * Scale() + Offset();
}

Vec2 CanvasScaler::ScreenToCanvas(const Vec2& screenPoint) const {
    const float scale = Scale();
    return scale > 0 ? (screenPoint - Offset()) / scale : Vec2(0);
}

}  // namespace Engine

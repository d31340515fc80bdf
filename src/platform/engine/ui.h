#pragma once
// UI widgets on a portrait canvas of 1080 x 1920 reference units, origin at
// the top left, scaled to fit the screen. Every widget object carries a
// UIRect; a rect is placed relative to its parent's rect.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/game_object.h"

namespace Engine {

inline constexpr float kCanvasWidth = 1080;
inline constexpr float kCanvasHeight = 1920;
// A screen wider than tall is laid out on a landscape canvas of the same
// units turned on its side, so a control keeps its size in either.
inline constexpr float kLandscapeCanvasWidth = 1920;
inline constexpr float kLandscapeCanvasHeight = 1080;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(const Vec2& point) const {
        return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    }
    Vec2 Center() const { return {x + width / 2, y + height / 2}; }
    // The overlap of two rects; none when they do not overlap.
    std::optional<Rect> Intersect(const Rect& other) const;
};

// Canvas units a press may travel and still count as a click; further, it
// is a drag (a swipe of a carousel) and clicks nothing.
inline constexpr float kDragThreshold = 40;

class UIRect final : public ComponentOf<UIRect> {
public:
    static const char* KindName() { return "UIRect"; }
    Rect rect;
    // Fill the parent's rect (full-screen overlays, backgrounds); at the
    // top level, the whole screen.
    bool stretch = false;
    // At the top level, the screen edge the rect keeps its distance to when
    // the screen is taller than the reference canvas (controls and titles
    // at the top, buttons at the bottom), measured from the safe area's
    // edge (clear of a notch or a home bar); Middle stays centred.
    enum class Anchor { Middle, Top, Bottom };
    Anchor anchor = Anchor::Middle;
    // Where the rect goes on a landscape canvas, when not where `rect` says.
    std::optional<Rect> landscape;
    // `rect` or `landscape`, whichever the screen's shape uses now.
    const Rect& Placement() const;
    // Rect in canvas units, after the parents' offsets.
    Rect CanvasRect() const;
    // Stretched over the whole screen: this and every parent rect stretch.
    // Its children are laid out as top-level widgets.
    bool FillsScreen() const;
    void VisitFields(FieldVisitor& visitor) override;
};

// Clips its subtree to its rect, for drawing and for presses: panels of a
// scroll view outside the view neither show nor take presses.
class RectMask final : public ComponentOf<RectMask> {
public:
    static const char* KindName() { return "RectMask"; }
};

// A RectMask or a scroll view (panels outside a carousel's rect are hidden).
bool ClipsChildren(const GameObject& object);

// The part of the object's rect that shows: inside the canvas and every
// clipping rect on it or above it. None when nothing of it shows.
std::optional<Rect> VisibleCanvasRect(const GameObject& object);

// Root of a UI tree; canvases draw in sortOrder, then scene order.
class Canvas final : public ComponentOf<Canvas> {
public:
    static const char* KindName() { return "Canvas"; }
    int sortOrder = 0;
    void VisitFields(FieldVisitor& visitor) override;
};

class Image final : public ComponentOf<Image> {
public:
    static const char* KindName() { return "Image"; }
    std::shared_ptr<Texture> sprite;  // none: a flat rectangle in `color`
    Color color = kWhite;
    // Takes presses, so widgets below it get none (overlays block the UI).
    bool raycastTarget = true;
    // Canvas units; rounds the corners of panels and pills, sprite or not.
    // 0: square, or the rounded look of a widget's own background.
    float cornerRadius = 0;
    // A card: drawn over the game's one drop shadow (kCardShadow).
    bool castsShadow = false;
    void VisitFields(FieldVisitor& visitor) override;
};

// Every card's shadow: the card's own shape, this far below it (canvas
// units), in black at this opacity.
struct CardShadowStyle {
    float drop;
    float alpha;
};
inline constexpr CardShadowStyle kCardShadow{18, 0.3f};

class Text final : public ComponentOf<Text> {
public:
    static const char* KindName() { return "Text"; }
    enum class Align { Left, Center, Right };
    std::string text;
    float fontSize = 56;
    Color color{0.1f, 0.1f, 0.12f, 1};
    Align alignment = Align::Center;
    void VisitFields(FieldVisitor& visitor) override;
};

class Selectable : public Component {
public:
    static const char* KindName() { return "Selectable"; }
    bool interactable = true;
    // Held by the pointer right now (drawn pressed).
    bool IsPressed() const { return pressed_; }

private:
    friend class UISystem;
    bool pressed_ = false;
};

class Button final : public ComponentOf<Button, Selectable> {
public:
    static const char* KindName() { return "Button"; }
    using Action = std::function<void()>;

    // The device's back action presses the topmost such button on screen
    // (a Back or Pause button).
    bool respondsToBack = false;

    void AddListener(Action action) { actions_.push_back(std::move(action)); }
    void RemoveAllListeners() { actions_.clear(); }
    size_t ListenerCount() const { return actions_.size(); }
    // Runs the click actions in the order they were added.
    void Click();

    void VisitFields(FieldVisitor& visitor) override;

private:
    std::vector<Action> actions_;
};

class Slider final : public ComponentOf<Slider, Selectable> {
public:
    static const char* KindName() { return "Slider"; }
    using Action = std::function<void(float)>;

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    // The knob is this share of the rect's height; its centre travels the
    // rect less half a knob at each end, so it stops under the finger.
    static constexpr float kKnobShare = 0.9f;

    float Value() const { return value_; }
    // Limits to the range (and whole numbers); runs the change actions when
    // the value differs from the previous one, whoever set it.
    void SetValue(float value);
    void AddListener(Action action) { actions_.push_back(std::move(action)); }
    void RemoveAllListeners() { actions_.clear(); }

    void VisitFields(FieldVisitor& visitor) override;

private:
    float value_ = 0;
    std::vector<Action> actions_;
};

class Dropdown final : public ComponentOf<Dropdown, Selectable> {
public:
    static const char* KindName() { return "Dropdown"; }
    using Action = std::function<void(int)>;

    std::vector<std::string> options;
    // The option list is open below the dropdown.
    bool expanded = false;

    int Value() const { return value_; }
    // Limits to the options; runs the change actions when the value differs.
    void SetValue(int value);
    void AddListener(Action action) { actions_.push_back(std::move(action)); }
    void RemoveAllListeners() { actions_.clear(); }
    // Rect of option `index` in the open list, in canvas units.
    Rect OptionRect(size_t index) const;

    void VisitFields(FieldVisitor& visitor) override;

private:
    int value_ = 0;
    std::vector<Action> actions_;
};

// Screen pixels at each edge that a notch, a status bar or a home bar
// covers; anchored widgets keep clear of them.
struct SafeInsets {
    float top = 0, bottom = 0, left = 0, right = 0;
    bool operator==(const SafeInsets&) const = default;
};

// Maps the reference canvas onto a screen of the given pixel size: scaled to
// fit and centred. The portrait canvas on a screen as tall as wide or
// taller, else the landscape one.
struct CanvasScaler {
    Vec2 screenSize{540, 960};
    SafeInsets safeInsets;
    // Every text is drawn this much larger (the larger-text choice), as far
    // as it still fits its rect once wrapped; never smaller than its size.
    float textScale = 1;
    bool Landscape() const { return screenSize.x > screenSize.y; }
    // The reference canvas in use: kCanvasWidth x kCanvasHeight, or the landscape one.
    Vec2 Reference() const;
    float Scale() const;
    Vec2 Offset() const;
    // The whole screen in canvas units (wider or taller than the canvas).
    Rect ScreenCanvasRect() const;
    // The screen less its safe insets, in canvas units.
    Rect SafeCanvasRect() const;
    Vec2 CanvasToScreen(const Vec2& canvasPoint) const;
    Vec2 ScreenToCanvas(const Vec2& screenPoint) const;
};

}  // namespace Engine

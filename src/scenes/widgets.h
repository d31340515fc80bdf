#pragma once
// Small builders for the UI of authored scenes: screens, labels, buttons
// and the loading overlay.

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace Scenes::Widgets {

inline constexpr Engine::Color kScreenColor{0.95f, 0.93f, 0.89f, 1};
// Every card's corners (canvas units); cards also cast the one shadow.
inline constexpr float kCardRadius = 60;
// Makes `image` a card: the game's corner radius and its drop shadow.
void MakeCard(Engine::Image& image);
inline constexpr Engine::Color kButtonColor{0.12f, 0.38f, 0.55f, 1};  // white on it 6.7:1
inline constexpr Engine::Color kButtonTextColor{1, 1, 1, 1};

// The game's one type scale (canvas units; larger text multiplies them where
// text is drawn). Every screen's text is one of these four.
inline constexpr float kTitleText = 96;    // a screen's name, a card's headline
inline constexpr float kHeadingText = 64;  // the main button, a panel's name, a balance
inline constexpr float kBodyText = 52;     // buttons, rows, values
inline constexpr float kCaptionText = 40;  // notes, small buttons, explanations
// The win card's counting reward: a number read at a glance, bigger than a heading.
inline constexpr float kCountText = 80;

// A root object with a canvas over the whole screen.
Engine::GameObject& Canvas(Engine::Scene& scene, const std::string& name, int sortOrder);
// A full-size child with a background that takes presses, so nothing below
// it can be pressed while it shows.
Engine::GameObject& Screen(Engine::GameObject& parent, const std::string& name,
                           Engine::Color color = kScreenColor);
Engine::Text& Label(Engine::GameObject& parent, const std::string& name, const std::string& text,
                    const Engine::Rect& rect, float fontSize = kBodyText);
// A coloured button with a centred caption in its "Label" child.
Engine::Button& TextButton(Engine::GameObject& parent, const std::string& name,
                           const std::string& caption, const Engine::Rect& rect);
// The caption of a button TextButton made.
Engine::Text& CaptionOf(Engine::Button& button);
// A tinted icon (see icons.h) that takes no presses; a coin or a token
// keeps its own colours under white.
Engine::Image& IconImage(Engine::GameObject& parent, const std::string& name,
                         const std::string& icon, const Engine::Rect& rect,
                         Engine::Color color = Engine::kWhite);
// Puts an icon in the "Icon" child before the button's caption, the two
// centred together.
void AddButtonIcon(Engine::Button& button, const std::string& icon);
// An icon followed by a left-aligned label in `rect` (a balance, a price):
// the icon is `rect.height` square at the left, the label in the rest.
Engine::Text& IconLabel(Engine::GameObject& parent, const std::string& name,
                        const std::string& icon, const std::string& text, const Engine::Rect& rect,
                        float fontSize);

// About how wide the text draws, in canvas units (to place icons beside it).
float EstimatedTextWidth(const Engine::Text& text);

// Keeps these children of a full-screen object at the top or the bottom
// edge of the screen's safe area (tall phones, notches); the rest stays
// centred. A name that is not there is a fault in the scene's code.
void Anchor(Engine::GameObject& screen, Engine::UIRect::Anchor anchor,
            std::initializer_list<const char*> children);
// The least a control measures on its short side, and the smallest text, in
// canvas units: 44 and 12 px on the smallest phone the game supports
// (360 x 640, a third of a pixel to a unit).
inline constexpr float kMinControl = 132;
inline constexpr float kMinText = 36;

// Where a screen's children go on a landscape screen: columns side by side,
// each a list of blocks stacked top down with even gaps, centred in the
// column; a block is one or more children that keep their portrait places
// relative to each other. A name that is not there is a fault in the
// scene's code.
// Turns the named children of `parent` left for right, on the portrait
// and the landscape canvas both (a left-handed layout); left-aligned text
// becomes right-aligned and back.
void Mirror(Engine::GameObject& parent, std::initializer_list<const char*> children);

struct LandscapeColumn {
    float x = 0, width = 0;
    std::vector<std::vector<std::string>> blocks;
};
void LandscapeColumns(Engine::GameObject& screen, const std::vector<LandscapeColumn>& columns,
                      float top = 40, float bottom = Engine::kLandscapeCanvasHeight - 40);

// The overlay shown while the next scene loads: a stretched image with a
// "Loading…" text.
Engine::GameObject& LoadingScreen(Engine::GameObject& parent);

}  // namespace Scenes::Widgets

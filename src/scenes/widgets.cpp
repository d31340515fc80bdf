#include "scenes/widgets.h"

namespace Scenes::Widgets {

using Engine::GameObject;

GameObject& Canvas(Engine::Scene& scene, const std::string& name, int sortOrder) {
    GameObject& canvas = scene.CreateObject(name);
    canvas.AddComponent<Engine::Canvas>().sortOrder = sortOrder;
    canvas.AddComponent<Engine::UIRect>().stretch = true;
    return canvas;
}

GameObject& Screen(GameObject& parent, const std::string& name, Engine::Color color) {
    GameObject& screen = parent.AddChild(name);
    screen.AddComponent<Engine::UIRect>().stretch = true;
    screen.AddComponent<Engine::Image>().color = color;
    return screen;
}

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
    Engine::Text& label = Label(object, "Label", caption, {0, 0, rect.width, rect.height});
    label.color = kButtonTextColor;
    return button;
}

GameObject& LoadingScreen(GameObject& parent) {
    GameObject& screen = Screen(parent, "LoadingScreen", {0.08f, 0.09f, 0.12f, 1});
    Label(screen, "Label", "Loading…", {0, 900, Engine::kCanvasWidth, 120}, 72).color = {1, 1, 1,
                                                                                         1};
    return screen;
}

}  // namespace Scenes::Widgets

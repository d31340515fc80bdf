#include "classic/selectable.h"

#include "platform/engine/engine.h"

namespace Kelvaro {

void Selectable::OnStart() {
    // Reading the colour must not give the renderer a material of its own.
    if (auto* renderer = GetGameObject().GetComponent<Engine::Renderer>()) {
        objectColor =
            renderer->SharedMaterial() ? renderer->SharedMaterial()->color : Engine::kWhite;
    }
    pos = &GetTransform();
    // Look once now: until the first fixed step every dealt ring would
    // count as free, and a press then could pull a ring from under another.
    obj = Probe(oRay);
    canSelected = !obj;
}

void Selectable::OnFrame() {
    const bool pressed = GetRuntime().input.PointerPressedThisFrame();
    if (pressed && isSelected && canSelected && !isT) isUp = true;
    if (pressed && isSelected && isT) isReady = true;
    canSelected = !obj;
}

void Selectable::OnFixedStep() {
    obj = Probe(oRay);
    obj1 = Probe(oRay1);
    if (obj1 && isT) {
        const auto* below = obj1->GetComponent<Selectable>();
        if (below != nullptr && below->ringSize < ringSize) isVisible = false;
    }
    if (isT) {
        if (isVisible) {
            if (auto* renderer = GetGameObject().GetComponent<Engine::Renderer>()) {
                renderer->SetEnabled(true);
            }
        } else {
            SetEnabled(false);
        }
    }
    Move();
}

void Selectable::Move() {
    if (!pos) return;
    Engine::Transform& transform = GetTransform();
    const float step = speed * GetRuntime().time.DeltaTime();
    transform.SetPosition(Engine::MoveTowards(transform.Position(), pos->Position(), step));
}

void Selectable::Select() {
    isSelected = true;
    if (auto* renderer = GetGameObject().GetComponent<Engine::Renderer>()) {
        // White, but a see-through marker stays see-through: drawn opaque in
        // the transparent pass its inner faces would show through.
        Engine::Color& color = renderer->GetMaterial().color;
        color = {1, 1, 1, color.a};
    }
}

void Selectable::Deselect() {
    isSelected = false;
    if (auto* renderer = GetGameObject().GetComponent<Engine::Renderer>()) {
        renderer->GetMaterial().color = objectColor;
    }
}

Engine::GameObject* Selectable::Probe(const Engine::Ref<Engine::GameObject>& probe) const {
    if (!probe) return nullptr;
    const Engine::Transform& from = probe->GetTransform();
    const Engine::Ray ray{from.Position(), from.Rotation() * Engine::Vec3(0, 1, 0)};
    const auto hit = GetRuntime().Raycast(ray);
    return hit ? &hit->collider->GetGameObject() : nullptr;
}

void Selectable::VisitFields(Engine::FieldVisitor& visitor) {
    visitor("ringSize", ringSize);
    visitor("row", row);
    visitor("oRay", oRay);
    visitor("oRay1", oRay1);
    visitor("pos", pos);
    visitor("isSelected", isSelected);
    visitor("isUp", isUp);
    visitor("isReady", isReady);
    visitor("isT", isT);
    visitor("speed", speed);
    visitor("objectColor", objectColor);
    visitor("obj", obj);
    visitor("obj1", obj1);
    visitor("canSelected", canSelected);
    visitor("isVisible", isVisible);
}

}  // namespace Kelvaro

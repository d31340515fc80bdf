#pragma once
// Scene objects, their components and their transforms.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/fields.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace Engine {

class Runtime;
class Behaviour;
class Component;
class Collider;
class GameObject;
class Scene;
class Transform;

// Frees a component, except an object's transform, which lives inside its
// object (one allocation less for every object made).
struct ComponentDelete {
    void operator()(Component* component) const noexcept;
};
using ComponentPtr = std::unique_ptr<Component, ComponentDelete>;

class Component : public Object {
public:
    Component() = default;
    // A copy belongs to no object until it is attached.
    Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
    ~Component() override = default;

    static const char* KindName() { return "Component"; }
    virtual const char* Kind() const = 0;
    virtual ComponentPtr Clone() const = 0;
    // What Clone makes, in memory the caller provides: CloneSize() bytes at
    // the largest fundamental alignment (Scene::Instantiate's one block).
    virtual std::size_t CloneSize() const = 0;
    virtual Component* CloneInto(void* memory) const = 0;
    // Declares the component's fields by their code names.
    virtual void VisitFields(FieldVisitor&) {}

    GameObject& GetGameObject() const { return *owner_; }
    Transform& GetTransform() const;
    Runtime& GetRuntime() const;

    bool IsEnabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled) { enabled_ = enabled; }

    // The two open kinds the scene sorts every component by, without a cast.
    virtual Behaviour* AsBehaviour() { return nullptr; }
    virtual Collider* AsCollider() { return nullptr; }

private:
    friend class GameObject;
    friend class Scene;
    friend struct ComponentDelete;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
};

// `component` as a T, or null, without a dynamic_cast for the kinds the
// engine asks about most.
template <class T>
T* ComponentAs(Component* component) {
    if (component == nullptr) return nullptr;
    if constexpr (std::is_same_v<std::remove_const_t<T>, Behaviour>) {
        return component->AsBehaviour();
    } else if constexpr (std::is_same_v<std::remove_const_t<T>, Collider>) {
        return component->AsCollider();
    } else {
        return As<T>(component);
    }
}

// Gives a component its kind name and copy-based cloning.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
public:
    using KindSelf = Derived;
    KindId GetKindId() const override { return KindIdOf<Derived>(); }
    const char* Kind() const override { return Derived::KindName(); }
    ComponentPtr Clone() const override {
        return ComponentPtr(new Derived(static_cast<const Derived&>(*this)));
    }
    std::size_t CloneSize() const override {
        static_assert(alignof(Derived) <= alignof(std::max_align_t),
                      "objects get at most the fundamental alignment");
        return sizeof(Derived);
    }
    Component* CloneInto(void* memory) const override {
        return ::new (memory) Derived(static_cast<const Derived&>(*this));
    }
};

class Transform final : public ComponentOf<Transform> {
public:
    static const char* KindName() { return "Transform"; }

    Vec3 localPosition{0};
    Quat localRotation{1, 0, 0, 0};
    Vec3 localScale{1};

    Transform* Parent() const;

    Vec3 Position() const;
    void SetPosition(const Vec3& world);
    Quat Rotation() const;
    void SetRotation(const Quat& world);

    // Euler angles in degrees, each in [0, 360); see QuatFromEuler for the order.
    Vec3 EulerAngles() const { return EulerFromQuat(Rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }
    Vec3 LocalEulerAngles() const { return EulerFromQuat(localRotation); }
    void SetLocalEulerAngles(const Vec3& degrees) { localRotation = QuatFromEuler(degrees); }

    // Turns the object by `degrees` about a world axis through its own position.
    void RotateAroundWorldAxis(const Vec3& axis, float degrees);

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorld() const;
    glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }

    void VisitFields(FieldVisitor& visitor) override;
};

class GameObject final : public Object {
public:
    static const char* KindName() { return "GameObject"; }
    using KindSelf = GameObject;
    KindId GetKindId() const override { return KindIdOf<GameObject>(); }

    GameObject(const GameObject&) = delete;
    ~GameObject() override;

    Scene& GetScene() const { return *scene_; }
    Runtime& GetRuntime() const;
    Transform& GetTransform() const { return transform_; }
    GameObject* Parent() const { return parent_; }

    const std::string& Name() const { return name_; }
    // Through here only, so the siblings' path indices stay right.
    void SetName(std::string name);

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Runs enable/disable hooks of the subtree as its effective state changes.
    void SetActive(bool active);
    // Destroy was requested; the object lives until the end of the frame.
    bool IsDestroyPending() const { return destroyPending_; }

    const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }
    size_t ChildCount() const { return children_.size(); }
    GameObject* Child(size_t index) const {
        return index < children_.size() ? children_[index].get() : nullptr;
    }
    // First direct child with this name.
    GameObject* FindChild(std::string_view childName) const;
    // Path of names below this object joined by "/", "name[k]" for the k-th of repeats.
    GameObject* Find(std::string_view path) const;
    // Path from the scene root in the same form.
    std::string Path() const;

    // Creates a child at the origin of this object.
    GameObject& AddChild(std::string childName);

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(!std::is_same_v<T, Transform>, "every object has its one transform already");
        auto component = ComponentPtr(new T(std::forward<Args>(args)...));
        T& result = static_cast<T&>(*component);
        Attach(std::move(component));
        return result;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& component : components_) {
            if (auto* typed = ComponentAs<T>(component.get())) return typed;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> result;
        for (const auto& component : components_) {
            if (auto* typed = ComponentAs<T>(component.get())) result.push_back(typed);
        }
        return result;
    }
    // This object first, then its descendants in scene order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* found = GetComponent<T>()) return found;
        for (const auto& child : children_) {
            if (auto* found = child->GetComponentInChildren<T>(includeInactive)) return found;
        }
        return nullptr;
    }
    const std::vector<ComponentPtr>& Components() const { return components_; }

private:
    friend class Scene;
    friend struct ComponentDelete;
    // `componentRoom`: how many components the object will have, so the
    // list is allocated once.
    GameObject(Scene& scene, std::string objectName, GameObject* parent, size_t componentRoom = 1);
    void Attach(ComponentPtr component);
    void RefreshActiveInHierarchy();
    // Marks the index of the list this object is in (its parent's children
    // or the scene's roots) as out of date.
    void SiblingsChanged();
    void AppendPath(std::string& path) const;
    // Sets sameNameIndex_ and nameRepeated_ of every object in `siblings`.
    static void IndexSiblings(const std::vector<std::unique_ptr<GameObject>>& siblings);

    Scene* scene_;
    GameObject* parent_;
    std::string name_;
    mutable Transform transform_;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<ComponentPtr> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    // Path(): the k of "name[k]" and whether the name repeats among the
    // siblings, valid while the list's index is not stale; rebuilt for the
    // whole list at once, so a path costs its depth, not its siblings.
    mutable bool childIndexStale_ = true;
    mutable bool nameRepeated_ = false;
    mutable std::uint32_t sameNameIndex_ = 0;
};

}  // namespace Engine

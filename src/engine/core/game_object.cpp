/*
 * Implements the tree of game objects: transforms relative to a parent, active state that flows
 * down, and text paths that name an object. World positions and rotations are worked out by
 * walking up the parents on each call, so nothing needs refreshing after a move. Active state is
 * cached instead, and a change is pushed through components and children. Paths number same-named
 * siblings; those numbers are cached per sibling list and recomputed on demand once the list is
 * marked stale.
 */
#include "platform/engine/game_object.h"

#include <unordered_map>

#include "engine/core/object_paths.h"
#include "engine/core/parse_number.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/scene.h"

namespace Engine {

Transform& Component::GetTransform() const { return owner_->GetTransform(); }

// The transform is a member of its GameObject yet also sits in the list of owned components, so it
// must not be deleted here. A component that was never attached has no owner and is simply
// deleted.
void ComponentDelete::operator()(Component* component) const noexcept {
    if (component->owner_ != nullptr && component == &component->owner_->transform_) return;
    delete component;
}
Runtime& Component::GetRuntime() const { return owner_->GetRuntime(); }

// --- Transform ---

Transform* Transform::Parent() const {
    GameObject* parent = GetGameObject().Parent();
    return parent != nullptr ? &parent->GetTransform() : nullptr;
}

// Scaling the rotation's columns and then setting the fourth one equals translation * rotation *
// scale, without two matrix products.
glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 matrix = glm::mat4_cast(localRotation);
    matrix[0] *= localScale.x;
    matrix[1] *= localScale.y;
    matrix[2] *= localScale.z;
    matrix[3] = glm::vec4(localPosition, 1);
    return matrix;
}

glm::mat4 Transform::LocalToWorld() const {
    const Transform* parent = Parent();
    return parent != nullptr ? parent->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

Vec3 Transform::Position() const {
    const Transform* parent = Parent();
    if (parent == nullptr) return localPosition;
    // An object's own rotation and scale do not move its origin, so the parent's matrix is enough.
    return Vec3(parent->LocalToWorld() * glm::vec4(localPosition, 1));
}

void Transform::SetPosition(const Vec3& world) {
    const Transform* parent = Parent();
    localPosition = parent == nullptr ? world : Vec3(parent->WorldToLocal() * glm::vec4(world, 1));
}

Quat Transform::Rotation() const {
    const Transform* parent = Parent();
    return parent == nullptr ? localRotation : parent->Rotation() * localRotation;
}

void Transform::SetRotation(const Quat& world) {
    const Transform* parent = Parent();
    // World rotation is parent * local, so the parent's inverse goes on the left.
    localRotation = parent == nullptr ? world : glm::inverse(parent->Rotation()) * world;
}

void Transform::RotateAroundWorldAxis(const Vec3& axis, float degrees) {
    // Multiplying on the left turns about a world axis; on the right it would be the object's own
    // axis. Normalising keeps rounding errors from building up over many small turns.
    SetRotation(glm::normalize(AngleAxis(degrees, axis) * Rotation()));
}

void Transform::VisitFields(FieldVisitor& visitor) {
    visitor("localPosition", localPosition);
    Vec3 euler = LocalEulerAngles();
    const Vec3 before = euler;
    visitor("localEulerAngles", euler);
    // Only a real change goes back: a round trip through degrees is lossy.
    if (euler != before) SetLocalEulerAngles(euler);
    visitor("localScale", localScale);
}

// --- GameObject ---

GameObject::GameObject(Scene& scene, std::string objectName, GameObject* parent,
                       size_t componentRoom)
    : scene_(&scene), parent_(parent), name_(std::move(objectName)) {
    activeInHierarchy_ = parent == nullptr || parent->ActiveInHierarchy();
    transform_.owner_ = this;
    components_.reserve(componentRoom);
    // The transform is always the first component.
    components_.emplace_back(&transform_);
}

GameObject::~GameObject() = default;

Runtime& GameObject::GetRuntime() const { return scene_->GetRuntime(); }

void GameObject::SetName(std::string name) {
    if (name == name_) return;
    name_ = std::move(name);
    SiblingsChanged();
}

// Only marks the list; AppendPath renumbers it when a path is next asked for, so many renames in a
// row cost one pass.
void GameObject::SiblingsChanged() {
    (parent_ != nullptr ? parent_->childIndexStale_ : scene_->rootIndexStale_) = true;
}

void GameObject::IndexSiblings(const std::vector<std::unique_ptr<GameObject>>& siblings) {
    std::unordered_map<std::string_view, std::uint32_t> seen;
    seen.reserve(siblings.size());
    // Siblings Tile, Door, Tile get 0, 0 and 1. After this pass seen holds the total for each
    // name, which the second pass needs to mark the first Tile as repeated too.
    for (const auto& sibling : siblings) sibling->sameNameIndex_ = seen[sibling->name_]++;
    for (const auto& sibling : siblings) sibling->nameRepeated_ = seen[sibling->name_] > 1;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
    const bool now = activeSelf_ && (parent_ == nullptr || parent_->ActiveInHierarchy());
    // An unchanged state ends the walk here: activating a child of an inactive parent calls no
    // hooks, and the subtree below needs no visit.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    for (size_t i = 0; i < components_.size(); ++i) {
        if (auto* behaviour = components_[i]->AsBehaviour()) {
            scene_->UpdateBehaviour(*behaviour);
        }
    }
    // Hooks above may add children; index so the loop sees them.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActiveInHierarchy();
}

GameObject* GameObject::FindChild(std::string_view childName) const {
    for (const auto& child : children_) {
        if (child->Name() == childName) return child.get();
    }
    return nullptr;
}

namespace {

// Splits "name[k]" into the name and k (0 when there is no index).
bool ParsePathPart(std::string_view part, std::string_view& name, size_t& index) {
    // "Tile[2]" gives Tile and 2, "Tile" gives index 0, and "Tile[x]" stays a plain name. Only an
    // empty part fails, as in "Board//Tile".
    index = 0;
    name = part;
    if (part.empty() || part.back() != ']') return !part.empty();
    const size_t open = part.rfind('[');
    if (open == std::string_view::npos) return true;
    const std::string_view digits = part.substr(open + 1, part.size() - open - 2);
    size_t value = 0;
    if (!ParseNumber(digits, value))
        return true;  // not an index: the brackets are part of the name
    name = part.substr(0, open);
    index = value;
    return true;
}

}  // namespace

// Takes one part of the path per call and searches the rest among the children of the object
// found. "Board/Tile[1]" finds the first Board, then its second Tile; if that Board has no such
// child, a second Board is not tried.
GameObject* FindInList(const std::vector<std::unique_ptr<GameObject>>& list,
                       std::string_view path) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    std::string_view partName;
    size_t index = 0;
    if (!ParsePathPart(part, partName, index)) return nullptr;
    GameObject* found = nullptr;
    size_t seen = 0;
    for (const auto& object : list) {
        // The count goes up only when the name matches, so the index counts same-named siblings
        // and not list positions.
        if (object->Name() == partName && seen++ == index) {
            found = object.get();
            break;
        }
    }
    if (found == nullptr || slash == std::string_view::npos) return found;
    return FindInList(found->Children(), path.substr(slash + 1));
}

GameObject* GameObject::Find(std::string_view path) const { return FindInList(children_, path); }

std::string GameObject::Path() const {
    std::string path;
    AppendPath(path);
    return path;
}

void GameObject::AppendPath(std::string& path) const {
    if (parent_ != nullptr) {
        parent_->AppendPath(path);
        path += '/';
    }
    // The flag belongs to the list this object stands in: its parent's children, or the scene's
    // roots.
    bool& stale = parent_ != nullptr ? parent_->childIndexStale_ : scene_->rootIndexStale_;
    if (stale) {
        IndexSiblings(parent_ != nullptr ? parent_->children_ : scene_->roots_);
        stale = false;
    }
    path += name_;
    // A unique name stays bare. Among repeated names even the first gets its number, "Tile[0]",
    // which FindInList reads back.
    if (nameRepeated_) {
        path += '[';
        path += std::to_string(sameNameIndex_);
        path += ']';
    }
}

namespace {

void AddPaths(const std::vector<std::unique_ptr<GameObject>>& siblings, const std::string& prefix,
              std::unordered_map<const GameObject*, std::string>& paths) {
    std::unordered_map<std::string_view, size_t> total, seen;
    // Totals have to be known before the first path is written, or the first of several equal
    // names would miss its [0]. Numbering follows the rule of AppendPath, but one pass serves the
    // whole tree.
    for (const auto& sibling : siblings) ++total[sibling->Name()];
    for (const auto& sibling : siblings) {
        std::string path = prefix;
        path += sibling->Name();
        const size_t index = seen[sibling->Name()]++;
        if (total[sibling->Name()] > 1) {
            path += '[';
            path += std::to_string(index);
            path += ']';
        }
        // Copied before the path is moved into the map.
        std::string childPrefix = path;
        childPrefix += '/';
        paths.emplace(sibling.get(), std::move(path));
        AddPaths(sibling->Children(), childPrefix, paths);
    }
}

}  // namespace

std::unordered_map<const GameObject*, std::string> AllPaths(const Scene& scene) {
    std::unordered_map<const GameObject*, std::string> paths;
    AddPaths(scene.Roots(), std::string(), paths);
    return paths;
}

GameObject& GameObject::AddChild(std::string childName) {
    return scene_->CreateObject(std::move(childName), this);
}

void GameObject::Attach(ComponentPtr component) {
    component->owner_ = this;
    // The reference is taken before the pointer is moved and stays valid, since only the pointer
    // changes place. Register comes last, when the component has its owner and is in the list.
    Component& attached = *component;
    components_.push_back(std::move(component));
    scene_->Register(attached);
}

}  // namespace Engine

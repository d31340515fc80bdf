/*
 * Owns a tree of objects and takes their behaviours through the load, enable, start, frame and
 * destroy hooks, along with the timed sequences they start. UpdateBehaviour is the centre: it
 * compares the state a behaviour was last told with the one it should have, and calls hooks for
 * the difference. Destroy only queues; RunDestruction does the work, blanking entries of
 * behaviours_ first and closing the gaps last, so positions hold while hooks run. Instantiate
 * copies a whole tree with hooks held back until references inside it lead to the copies.
 */
#include "platform/engine/scene.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <utility>

#include "engine/core/object_memory.h"
#include "engine/core/object_paths.h"
#include "platform/engine/components.h"
#include "platform/engine/engine.h"

namespace Engine {

namespace {

// A sequence waiting on seconds resumes on the first frame at or past its
// time; the tolerance absorbs float noise in summed frame times.
constexpr double kWaitTolerance = 1e-6;

}  // namespace

// Points references that lead into the original subtree at the copies.
class Scene::RemapVisitor final : public FieldVisitor {
public:
    // Plain values cannot lead to an object, so these do nothing; references and arrays, which may
    // hold references, are handled below.
    void Visit(std::string_view, int&) override {}
    void Visit(std::string_view, float&) override {}
    void Visit(std::string_view, bool&) override {}
    void Visit(std::string_view, std::string&) override {}
    void Visit(std::string_view, Color&) override {}
    void Visit(std::string_view, Vec3&) override {}
    void Visit(std::string_view, AssetAccess&) override {}
    void Visit(std::string_view, RefBase& value) override {
        // CopyTree sets copy_ on each original it copies. A target outside the copied tree has
        // null there, and the reference keeps pointing at it.
        const Object* original = value.GetObject();
        if (original != nullptr && original->copy_ != nullptr) value.SetObject(original->copy_);
    }
    void Visit(std::string_view, ArrayAccess& value) override {
        for (size_t i = 0; i < value.Size(); ++i) value.VisitElement(i, *this);
    }
};

namespace {

// What a copy of `object`'s tree takes in one ObjectBlock.
size_t TreeBytes(const GameObject& object) {
    // Has to add up the same slots that CopyTree places. The transform is left out because
    // CopyTree fills in the one the new object already has. If the sum were too small, the parts
    // that do not fit would get allocations of their own.
    size_t bytes = ObjectBlock::SlotSize(sizeof(GameObject));
    for (const auto& component : object.Components()) {
        if (component.get() != &object.GetTransform())
            bytes += ObjectBlock::SlotSize(component->CloneSize());
    }
    for (const auto& child : object.Children()) bytes += TreeBytes(*child);
    return bytes;
}

void ForEachInTree(GameObject& object, const std::function<void(GameObject&)>& visit) {
    // Parents come before their children. The child count is read again on each turn, so children
    // added by `visit` are reached as well.
    visit(object);
    for (size_t i = 0; i < object.ChildCount(); ++i) ForEachInTree(*object.Child(i), visit);
}

}  // namespace

Scene::Scene(Runtime& runtime, int index) : runtime_(runtime), index_(index) {}

Scene::~Scene() { Unload(); }

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
    return NewObject(std::move(name), parent, 1);
}

GameObject& Scene::NewObject(std::string name, GameObject* parent, size_t componentRoom,
                             ObjectBlock* block) {
    // Without a block, or with a full one, the object gets its own allocation. Either way a header
    // precedes it, so the unique_ptr can delete it the same way.
    void* memory = block != nullptr ? block->Place(sizeof(GameObject)) : nullptr;
    auto object = std::unique_ptr<GameObject>(
        memory != nullptr ? ::new (memory) GameObject(*this, std::move(name), parent, componentRoom)
                          : new GameObject(*this, std::move(name), parent, componentRoom));
    GameObject& created = *object;
    if (parent != nullptr) {
        parent->children_.push_back(std::move(object));
    } else {
        roots_.push_back(std::move(object));
    }
    created.SiblingsChanged();
    return created;
}

GameObject* Scene::Find(std::string_view path) const { return FindInList(roots_, path); }

void Scene::ForEachObject(const std::function<void(GameObject&)>& visit) const {
    for (size_t i = 0; i < roots_.size(); ++i) ForEachInTree(*roots_[i], visit);
}

namespace {

// Adds or removes `component` in the list of its kind, if it has one;
// `kind` is its GetKindId(), asked once for all the lists.
template <class T>
bool TrackAs(Component& component, KindId kind, std::vector<T*>& list, bool add) {
    T* typed = nullptr;
    // Kinds matched by id need one comparison of `kind`; the others have to ask ComponentAs.
    if constexpr (MatchedById<T>) {
        if (kind == KindIdOf<T>()) typed = static_cast<T*>(&component);
    } else {
        typed = ComponentAs<T>(&component);
    }
    if (typed == nullptr) return false;
    if (add) {
        list.push_back(typed);
    } else {
        std::erase(list, typed);
    }
    return true;
}

}  // namespace

void Scene::Untrack(Component& component) {
    const KindId kind = component.GetKindId();
    // The chain stops at the first list that takes the component, so it is in one list at most.
    // Register tries the lists in the same order, which is why removal finds it where it was
    // added.
    TrackAs(component, kind, renderers_, false) || TrackAs(component, kind, colliders_, false) ||
        TrackAs(component, kind, cameras_, false) || TrackAs(component, kind, lights_, false) ||
        TrackAs(component, kind, audioSources_, false);
}

void Scene::Register(Component& component) {
    const KindId kind = component.GetKindId();
    TrackAs(component, kind, renderers_, true) || TrackAs(component, kind, colliders_, true) ||
        TrackAs(component, kind, cameras_, true) || TrackAs(component, kind, lights_, true) ||
        TrackAs(component, kind, audioSources_, true);
    auto* behaviour = component.AsBehaviour();
    if (behaviour == nullptr) return;
    behaviours_.push_back(behaviour);
    // While building, the hooks are left to FinishBuilding, or to the end of Instantiate.
    if (!building_) UpdateBehaviour(*behaviour);
}

void Scene::UpdateBehaviour(Behaviour& behaviour) {
    if (building_ || unloaded_) return;
    GameObject& object = behaviour.GetGameObject();
    const bool objectActive = object.ActiveInHierarchy();
    // Loading needs an active object but not an enabled behaviour, and happens once. The flag is
    // set before the hook, so a hook that leads back here does not load again.
    if (objectActive && !behaviour.loaded_) {
        behaviour.loaded_ = true;
        behaviour.OnLoad();
    }
    // Worked out after OnLoad, so a behaviour that disables itself there is never enabled first.
    const bool shouldRun = objectActive && behaviour.IsEnabled() && behaviour.IsAlive();
    if (shouldRun != behaviour.enabledState_) {
        // Also set before its hook: a SetEnabled call inside OnEnable or OnDisable then compares
        // with the new state, not the old one.
        behaviour.enabledState_ = shouldRun;
        if (shouldRun) {
            behaviour.OnEnable();
            // Turned off and on again before its start has run, a behaviour is still queued just
            // once.
            if (!behaviour.started_ && !behaviour.startQueued_) {
                behaviour.startQueued_ = true;
                pendingStarts_.push_back(&behaviour);
            }
        } else {
            behaviour.OnDisable();
        }
    }
    // Disabling only the behaviour leaves its sequences running; an inactive object stops them.
    if (!objectActive) StopSequences(behaviour);
}

void Scene::UpdateSubtree(GameObject& object) {
    // By index: a hook may add components and children.
    for (size_t i = 0; i < object.components_.size(); ++i) {
        if (Behaviour* behaviour = object.components_[i]->AsBehaviour())
            UpdateBehaviour(*behaviour);
    }
    for (size_t i = 0; i < object.children_.size(); ++i) UpdateSubtree(*object.children_[i]);
}

void Scene::FinishBuilding() {
    // Cleared first, since UpdateBehaviour returns at once while it is set.
    building_ = false;
    // Attach order, so the builder's order is the hook order.
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        if (behaviours_[i] != nullptr) UpdateBehaviour(*behaviours_[i]);
    }
}

GameObject& Scene::CopyTree(const GameObject& source, GameObject* copyParent, ObjectBlock& block) {
    GameObject& copy = NewObject(source.Name(), copyParent, source.components_.size(), &block);
    copy.children_.reserve(source.children_.size());
    copy.activeSelf_ = source.activeSelf_;
    // Parents are copied before their children, so the parent's state is already final here.
    copy.activeInHierarchy_ =
        copy.activeSelf_ && (copyParent == nullptr || copyParent->ActiveInHierarchy());
    source.copy_ = &copy;
    cloneOriginals_.push_back(&source);
    for (const auto& component : source.Components()) {
        // The new object comes with a transform, so the values are copied into it rather than a
        // second one being attached.
        if (component.get() == &source.transform_) {
            Transform& transform = copy.GetTransform();
            transform.localPosition = source.transform_.localPosition;
            transform.localRotation = source.transform_.localRotation;
            transform.localScale = source.transform_.localScale;
            source.transform_.copy_ = &transform;
            cloneOriginals_.push_back(&source.transform_);
            continue;
        }
        void* memory = block.Place(component->CloneSize());
        ComponentPtr cloned =
            memory != nullptr ? ComponentPtr(component->CloneInto(memory)) : component->Clone();
        // Taken before the move below gives the component to the copy.
        Component* raw = cloned.get();
        copy.Attach(std::move(cloned));
        component->copy_ = raw;
        cloneOriginals_.push_back(component.get());
        clonedComponents_.push_back(raw);
    }
    for (const auto& child : source.Children()) CopyTree(*child, &copy, block);
    return copy;
}

GameObject& Scene::Instantiate(const GameObject& original, const Vec3& position,
                               const Quat& rotation, GameObject* parent) {
    // Nothing below runs a hook, so nothing can instantiate into the lists
    // while they are in use.
    cloneOriginals_.clear();
    clonedComponents_.clear();
    // Kept so that a call made during a larger build does not end that build early.
    const bool wasBuilding = building_;
    building_ = true;  // hooks wait until the copy is complete

    // Every part of the copy in one allocation; it goes once all of them have.
    ObjectBlock* block = ObjectBlock::Make(TreeBytes(original));
    GameObject& root = CopyTree(original, parent, *block);
    // Gives up the maker's hold; from here the parts placed in the block keep it alive.
    block->Release();
    // Has to wait for the whole tree, since a reference may lead to a part that is copied later
    // than its holder.
    RemapVisitor remap;
    for (Component* component : clonedComponents_) component->VisitFields(remap);
    // A mark left behind would make the next Instantiate redirect references to this copy.
    for (const Object* copied : cloneOriginals_) copied->copy_ = nullptr;
    root.GetTransform().SetPosition(position);
    root.GetTransform().SetRotation(rotation);

    building_ = wasBuilding;
    // Inside a larger build the hooks wait for that build to finish.
    if (!building_) UpdateSubtree(root);
    return root;
}

void Scene::Destroy(GameObject& object) {
    if (object.destroyPending_) return;
    // The whole subtree is marked, so a later Destroy of a child is ignored: it goes with its
    // parent. If the child was queued first, both are in the queue.
    ForEachInTree(object, [](GameObject& each) { each.destroyPending_ = true; });
    destroyQueue_.emplace_back(&object);
}

void Scene::Destroy(Component& component) {
    // A transform does not go alone; destroying it destroys its object.
    if (As<Transform>(&component) != nullptr) {
        Destroy(component.GetGameObject());
        return;
    }
    componentDestroyQueue_.emplace_back(&component);
}

template <class Hook>
void Scene::ForEachLiveBehaviour(Hook hook) {
    // Behaviours attached during the loop wait for their start.
    const size_t count = behaviours_.size();
    // unloaded_ is read on each turn because a hook may unload the scene, which empties the list
    // that `count` was taken from.
    for (size_t i = 0; i < count && !unloaded_; ++i) {
        Behaviour* behaviour = behaviours_[i];
        // Null marks a behaviour that was destroyed but whose entry is not yet removed.
        if (behaviour == nullptr || !behaviour->started_ || !behaviour->enabledState_) continue;
        hook(*behaviour);
    }
}

void Scene::RunPendingStarts() {
    // Starts may create objects whose starts run in the same pass.
    for (size_t i = 0; i < pendingStarts_.size() && !unloaded_; ++i) {
        Behaviour* behaviour = pendingStarts_[i];
        if (!behaviour->IsAlive()) continue;
        // Cleared even when the start is skipped below, so that the next enable can queue it
        // again.
        behaviour->startQueued_ = false;
        if (behaviour->started_ || !behaviour->enabledState_) continue;
        behaviour->started_ = true;
        behaviour->OnStart();
    }
    pendingStarts_.clear();
    // A behaviour disabled before its start waits for its next enable.
}

void Scene::RunFixedStep() {
    ForEachLiveBehaviour([](Behaviour& behaviour) { behaviour.OnFixedStep(); });
}

void Scene::RunPointerDown(GameObject& object) {
    for (Behaviour* behaviour : object.GetComponents<Behaviour>()) {
        if (behaviour->started_ && behaviour->enabledState_) behaviour->OnPointerDown();
    }
}

void Scene::RunFrameHooks() {
    ForEachLiveBehaviour([](Behaviour& behaviour) { behaviour.OnFrame(); });
}

void Scene::RunLateFrameHooks() {
    ForEachLiveBehaviour([](Behaviour& behaviour) { behaviour.OnLateFrame(); });
}

// --- Timed sequences ---

void Scene::StartSequence(Behaviour& owner, Sequence::Handle handle) {
    if (!owner.GetGameObject().ActiveInHierarchy() || !owner.IsAlive() || unloaded_) {
        runtime_.log.Error("A timed sequence of '" + owner.GetGameObject().Name() +
                           "' was not started: its object is inactive.");
        // The caller has given up the handle, so a refused sequence must be freed here.
        handle.destroy();
        return;
    }
    auto entry = std::make_unique<SequenceEntry>();
    entry->owner = &owner;
    entry->ownerToken = owner.Token();
    entry->handle = handle;
    // Entries live on the heap, so this reference holds even if the sequence starts others and the
    // list grows.
    SequenceEntry& added = *entry;
    sequences_.push_back(std::move(entry));
    // The first part runs right away, up to its first wait, within the caller's StartSequence.
    ResumeSequence(added);
}

void Scene::ResumeSequence(SequenceEntry& entry) {
    // Keeps RunSequences from freeing this frame if it is reached from inside the sequence.
    entry.running = true;
    entry.handle.resume();
    entry.running = false;
    if (entry.handle.done()) {
        entry.stopped = true;
        return;
    }
    auto& promise = entry.handle.promise();
    if (promise.waitKind == WaitKind::Seconds) {
        entry.resumeAt = runtime_.time.time + promise.waitSeconds;
    } else {
        // Any wait that is not in seconds ends on the next frame.
        entry.resumeFrame = runtime_.time.frameCount + 1;
    }
}

void Scene::StopSequences(const Behaviour& owner) {
    for (auto& entry : sequences_) {
        // Only marked, since the call may come from inside one of these sequences; RunSequences
        // frees them later.
        if (entry->owner == &owner) entry->stopped = true;
    }
}

bool Scene::HasPendingWork() const {
    return !pendingStarts_.empty() || !destroyQueue_.empty() || !componentDestroyQueue_.empty();
}

double Scene::NextSequenceTime() const {
    // Infinity means that nothing is waiting, and minus infinity that a sequence waits for a frame
    // rather than a time, so no later time can be named.
    double next = std::numeric_limits<double>::infinity();
    for (const auto& entry : sequences_) {
        if (entry->stopped || !entry->ownerToken->alive) continue;
        if (entry->handle.promise().waitKind != WaitKind::Seconds)
            return -std::numeric_limits<double>::infinity();
        next = std::min(next, entry->resumeAt);
    }
    return next;
}

void Scene::RunSequences(double now, int frame) {
    // Sequences started during the pass have already run their first part and wait for the next
    // call.
    const size_t count = sequences_.size();
    for (size_t i = 0; i < count && !unloaded_; ++i) {
        SequenceEntry& entry = *sequences_[i];
        if (entry.stopped) continue;
        // The token is asked instead of the owner, which may be gone by now.
        if (!entry.ownerToken->alive) {
            entry.stopped = true;
            continue;
        }
        const auto& promise = entry.handle.promise();
        // With resumeAt 1.0, a `now` of 0.9999995 is already due, as the tolerance lifts it to
        // 1.0000005.
        const bool due = promise.waitKind == WaitKind::Seconds
                             ? now + kWaitTolerance >= entry.resumeAt
                             : frame >= entry.resumeFrame;
        if (due) ResumeSequence(entry);
    }
    // Free what finished or was stopped; never a frame that is running.
    std::erase_if(sequences_, [](const std::unique_ptr<SequenceEntry>& entry) {
        if (!entry->stopped || entry->running) return false;
        entry->handle.destroy();
        return true;
    });
}

// --- Destruction ---

void Scene::MarkSubtreeDead(GameObject& object) {
    ForEachInTree(object, [this](GameObject& each) {
        for (const auto& component : each.Components()) {
            if (auto* behaviour = component->AsBehaviour()) {
                // Blanked, not erased, so that loops going through behaviours_ by index neither
                // skip nor repeat an entry.
                std::replace(behaviours_.begin(), behaviours_.end(), behaviour,
                             static_cast<Behaviour*>(nullptr));
                std::erase(pendingStarts_, behaviour);
            }
            // Unload has emptied these lists by the time it gets here.
            if (!unloaded_) Untrack(*component);
            component->MarkDestroyed();
        }
        each.MarkDestroyed();
    });
}

void Scene::DestroyNow(GameObject& object) {
    // Hooks run over the whole subtree before anything is marked dead, so they still find its
    // objects and components alive.
    ForEachInTree(object, [this](GameObject& each) {
        for (Behaviour* behaviour : each.GetComponents<Behaviour>()) {
            StopSequences(*behaviour);
            if (behaviour->enabledState_) {
                behaviour->enabledState_ = false;
                behaviour->OnDisable();
            }
            // OnDestroy answers OnLoad: a behaviour whose object was never active gets neither.
            if (behaviour->loaded_) behaviour->OnDestroy();
        }
    });
    MarkSubtreeDead(object);
    // Must come before the erase, which frees the object and everything below it.
    object.SiblingsChanged();
    auto& siblings = object.parent_ != nullptr ? object.parent_->children_ : roots_;
    std::erase_if(siblings,
                  [&](const std::unique_ptr<GameObject>& each) { return each.get() == &object; });
}

void Scene::DestroyComponentNow(Component& component) {
    GameObject& object = component.GetGameObject();
    if (auto* behaviour = component.AsBehaviour()) {
        StopSequences(*behaviour);
        if (behaviour->enabledState_) {
            behaviour->enabledState_ = false;
            behaviour->OnDisable();
        }
        if (behaviour->loaded_) behaviour->OnDestroy();
        // The lists must let go of the component before the erase below frees it.
        std::replace(behaviours_.begin(), behaviours_.end(), behaviour,
                     static_cast<Behaviour*>(nullptr));
        std::erase(pendingStarts_, behaviour);
    }
    Untrack(component);
    component.MarkDestroyed();
    std::erase_if(object.components_,
                  [&](const ComponentPtr& each) { return each.get() == &component; });
}

void Scene::RunDestruction() {
    // Destroy hooks may queue more; they go in the same pass.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        // Taken out of the member, so hooks can queue more without disturbing this loop. A
        // moved-from vector has no certain contents, hence the clear.
        auto components = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& component : components) {
            // An entry turns false when its target went earlier, for example a component whose
            // object has been destroyed.
            if (component) DestroyComponentNow(*component);
        }
        auto objects = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& object : objects) {
            if (object) DestroyNow(*object);
        }
    }
    // This shifts positions, so RunDestruction belongs outside loops over behaviours_.
    std::erase(behaviours_, static_cast<Behaviour*>(nullptr));
}

void Scene::Unload() {
    if (unloaded_) return;
    // Every behaviour is disabled before the first OnDestroy, so no destroy hook meets one that is
    // still enabled.
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* behaviour = behaviours_[i];
        if (behaviour == nullptr) continue;
        StopSequences(*behaviour);
        if (behaviour->enabledState_) {
            behaviour->enabledState_ = false;
            behaviour->OnDisable();
        }
    }
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        if (behaviours_[i] != nullptr && behaviours_[i]->loaded_) behaviours_[i]->OnDestroy();
    }
    // Set after the hooks; it ends the loops that may have led here and makes UpdateBehaviour do
    // nothing.
    unloaded_ = true;
    renderers_.clear();
    colliders_.clear();
    cameras_.clear();
    lights_.clear();
    audioSources_.clear();
    for (auto& entry : sequences_) entry->handle.destroy();
    sequences_.clear();
    // Everything is marked dead before the first root is freed.
    for (auto& root : roots_) MarkSubtreeDead(*root);
    behaviours_.clear();
    pendingStarts_.clear();
    roots_.clear();
    rootIndexStale_ = true;
}

// --- Behaviour ---

bool Behaviour::IsActiveAndEnabled() const { return enabledState_; }

void Behaviour::SetEnabled(bool enabled) {
    if (enabled == IsEnabled()) return;
    Component::SetEnabled(enabled);
    // The scene decides which hooks follow; on an inactive object the change calls none.
    GetGameObject().GetScene().UpdateBehaviour(*this);
}

void Behaviour::StartSequence(Sequence sequence) {
    // Release hands the coroutine over, and the scene destroys it from then on.
    GetGameObject().GetScene().StartSequence(*this, sequence.Release());
}

void Behaviour::StopAllSequences() { GetGameObject().GetScene().StopSequences(*this); }

}  // namespace Engine

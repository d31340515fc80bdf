#pragma once
// A scene: the tree of objects of one level or menu, and the bookkeeping of
// their lifecycle (hook order, timed sequences, deferred destruction).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"

namespace Engine {

class Runtime;
class Renderer;
class Collider;
class Camera;
class Light;
class AudioSource;

class Scene {
public:
    Scene(Runtime& runtime, int index);
    Scene(const Scene&) = delete;
    ~Scene();

    int Index() const { return index_; }
    Runtime& GetRuntime() const { return runtime_; }

    // A new active object at the origin, under `parent` or at the root.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }
    // Path of names from the root joined by "/"; "name[k]" is the k-th
    // (0-based) of several siblings with that name.
    GameObject* Find(std::string_view path) const;

    // Deep copy of `original` with its children and components; references
    // into the copied subtree point at the copies. The copy's hooks run as
    // for any new object: load and enable at once, start before its next step.
    GameObject& Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                            GameObject* parent = nullptr);

    // Destruction happens at the end of the frame; until then the object
    // works as before. Afterwards every reference to it reads as absent.
    void Destroy(GameObject& object);
    void Destroy(Component& component);

    // Every object in scene order (depth first), active or not.
    void ForEachObject(const std::function<void(GameObject&)>& visit) const;
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> result;
        ForEachObject([&](GameObject& object) {
            if (!includeInactive && !object.ActiveInHierarchy()) return;
            for (T* component : object.GetComponents<T>()) result.push_back(component);
        });
        return result;
    }

    // Every component of a kind the frame loop needs each frame (renderers,
    // colliders, cameras, lights, audio sources), active or not, in attach
    // order; kept up to date as components are attached and destroyed, so
    // no frame has to walk the whole tree. Callers skip the inactive ones.
    template <class T>
    const std::vector<T*>& Tracked() const;

    // --- Driven by the engine's frame loop. ---
    // Runs load and enable hooks of everything the builder made.
    void FinishBuilding();
    void RunPendingStarts();
    void RunFixedStep();
    void RunPointerDown(GameObject& object);
    void RunFrameHooks();
    void RunSequences(double now, int frame);
    void RunLateFrameHooks();
    void RunDestruction();
    // Starts still to run, or objects waiting for their end of frame.
    bool HasPendingWork() const;
    // The game time the earliest timed sequence resumes at: minus infinity
    // when one waits for the next frame, infinity when none waits.
    double NextSequenceTime() const;
    // Disable and destroy hooks for everything; all references go absent.
    void Unload();

private:
    friend class GameObject;
    friend class Behaviour;

    class RemapVisitor;
    struct SequenceEntry {
        Behaviour* owner;
        std::shared_ptr<LifeToken> ownerToken;
        Sequence::Handle handle;
        double resumeAt = 0;
        int resumeFrame = 0;
        bool stopped = false;
        bool running = false;
    };

    // The object made by CreateObject, its component list sized for
    // `componentRoom` components, in `block` when given.
    GameObject& NewObject(std::string name, GameObject* parent, size_t componentRoom,
                          ObjectBlock* block = nullptr);
    GameObject& CopyTree(const GameObject& source, GameObject* copyParent, ObjectBlock& block);
    void Register(Component& component);
    void Untrack(Component& component);
    // Brings a behaviour's hooks in line with its object's state.
    void UpdateBehaviour(Behaviour& behaviour);
    void UpdateSubtree(GameObject& object);
    void StartSequence(Behaviour& owner, Sequence::Handle handle);
    void StopSequences(const Behaviour& owner);
    void ResumeSequence(SequenceEntry& entry);
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void MarkSubtreeDead(GameObject& object);
    template <class Hook>
    void ForEachLiveBehaviour(Hook hook);

    Runtime& runtime_;
    int index_;
    bool building_ = true;
    bool unloaded_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
    mutable bool rootIndexStale_ = true;  // see GameObject::childIndexStale_
    // Instantiate's working lists, kept so a clone allocates none of its own:
    // the originals (their copy_ set while copying) and the copied components.
    std::vector<const Object*> cloneOriginals_;
    std::vector<Component*> clonedComponents_;
    std::vector<Behaviour*> behaviours_;  // in attach order; null once destroyed
    std::vector<Behaviour*> pendingStarts_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<std::unique_ptr<SequenceEntry>> sequences_;
    std::vector<Renderer*> renderers_;
    std::vector<Collider*> colliders_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<AudioSource*> audioSources_;
};

template <>
inline const std::vector<Renderer*>& Scene::Tracked<Renderer>() const {
    return renderers_;
}
template <>
inline const std::vector<Collider*>& Scene::Tracked<Collider>() const {
    return colliders_;
}
template <>
inline const std::vector<Camera*>& Scene::Tracked<Camera>() const {
    return cameras_;
}
template <>
inline const std::vector<Light*>& Scene::Tracked<Light>() const {
    return lights_;
}
template <>
inline const std::vector<AudioSource*>& Scene::Tracked<AudioSource>() const {
    return audioSources_;
}

}  // namespace Engine

#pragma once
// Built-in components: drawing data, camera and light, colliders, audio and
// animation. They hold data; backends draw and play them.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/game_object.h"

namespace Engine {

class Renderer final : public ComponentOf<Renderer> {
public:
    static const char* KindName() { return "Renderer"; }

    Renderer() = default;
    // A copy shares the material until it is changed.
    Renderer(const Renderer& other)
        : ComponentOf(other), mesh(other.mesh), material_(other.material_) {}

    std::shared_ptr<Mesh> mesh;

    // The renderer's own material: copied from the shared one on first use,
    // so changing it touches no other renderer.
    Material& GetMaterial();
    void SetMaterial(std::shared_ptr<Material> material);
    const std::shared_ptr<Material>& SharedMaterial() const { return material_; }

    void VisitFields(FieldVisitor& visitor) override;

private:
    std::shared_ptr<Material> material_;
    bool ownsMaterial_ = false;
};

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};
};

class Camera final : public ComponentOf<Camera> {
public:
    static const char* KindName() { return "Camera"; }

    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 200;
    Color background{0.1f, 0.1f, 0.12f, 1};
    // With `gradient`, the background shades from `background` at the
    // view's bottom edge to `backgroundTop` at its top (eased, as a sky).
    bool gradient = false;
    Color backgroundTop{0.1f, 0.1f, 0.12f, 1};
    bool isMain = true;

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;
    // Screen points are in pixels with the origin at the top left.
    Ray ScreenPointToRay(const Vec2& screenPoint, const Vec2& screenSize) const;
    // Returns the pixel position and the depth along the view (negative: behind).
    Vec3 WorldToScreenPoint(const Vec3& world, const Vec2& screenSize) const;

    void VisitFields(FieldVisitor& visitor) override;
};

class Light final : public ComponentOf<Light> {
public:
    static const char* KindName() { return "Light"; }
    // Directional: shines along the object's forward (+z) axis.
    Color color = kWhite;
    float intensity = 1;
    Color ambient{0.35f, 0.35f, 0.4f, 1};
    // The ambient on faces turned down, blending into `ambient` on faces
    // turned up: light bounced off the floor.
    Color groundAmbient{0.35f, 0.35f, 0.4f, 1};
    void VisitFields(FieldVisitor& visitor) override;
};

struct RaycastHit;

class Collider : public Component {
public:
    static const char* KindName() { return "Collider"; }
    Collider* AsCollider() override { return this; }
    Vec3 center{0};
    // Distance along the ray in world units, if the ray meets the shape.
    virtual std::optional<float> Intersect(const Ray& worldRay) const = 0;
};

class BoxCollider final : public ComponentOf<BoxCollider, Collider> {
public:
    static const char* KindName() { return "BoxCollider"; }
    Vec3 size{1};
    std::optional<float> Intersect(const Ray& worldRay) const override;
    void VisitFields(FieldVisitor& visitor) override;
};

// Upright cylinder along the object's local y axis.
class CylinderCollider final : public ComponentOf<CylinderCollider, Collider> {
public:
    static const char* KindName() { return "CylinderCollider"; }
    float radius = 0.5f;
    float height = 1;
    std::optional<float> Intersect(const Ray& worldRay) const override;
    void VisitFields(FieldVisitor& visitor) override;
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{0};
    float distance = 0;
};

class AudioSource final : public ComponentOf<AudioSource> {
public:
    static const char* KindName() { return "AudioSource"; }

    AudioSource() = default;
    AudioSource(const AudioSource& other);
    // Stops its sound: nothing plays on past the scene it belongs to.
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    bool mute = false;
    bool loop = false;
    // Mixer group whose volume applies: "Sound" or "Music".
    std::string group = "Sound";

    void Play();
    void Stop();
    // True from Play until the clip's length has elapsed (always while looping).
    bool IsPlaying() const;
    int PlayCount() const { return playCount_; }
    // Takes back plays counted since `count` (an undone action's sounds).
    void RewindPlayCount(int count) { playCount_ = count < playCount_ ? count : playCount_; }

    void VisitFields(FieldVisitor& visitor) override;

private:
    friend class Runtime;
    double startedAt_ = 0;
    bool playing_ = false;
    int playCount_ = 0;
    std::uint64_t voice_ = 0;
};

// How an animated object is drawn at one moment: scaled and turned about
// the middle of its rect, moved, faded. Presentation only: hit tests and
// layout ignore it.
struct AnimationPose {
    float scale = 1;
    float angle = 0;  // degrees, clockwise on screen
    Vec2 offset{0};   // canvas units
    float alpha = 1;
};

// One piece of a burst, drawn square: where its middle is from the middle
// of the animated object's rect (canvas units), its size as a share of the
// rect's width, its turn (degrees, clockwise), fade and tint, and which of
// the clip's sprites it shows.
struct AnimationParticle {
    Vec2 offset{0};
    float size = 1;
    float angle = 0;
    float alpha = 1;
    Color tint = kWhite;
    int sprite = 0;
};

// A short animation of an animation state: the pose `t` seconds after the
// state was played; after `duration` the object rests in the last pose.
// A clip may also throw `particles` pieces (confetti, sparkles) over the
// object while it runs; they are gone once it ends.
struct AnimationClip {
    float duration = 0;
    std::function<AnimationPose(float t)> pose;
    int particles = 0;
    std::vector<std::shared_ptr<Texture>> sprites;
    std::function<AnimationParticle(float t, int index)> particle;
};

// Animation states by name, registered by the content. A state may have a
// calm variant (a fade for a pop, nothing for confetti), played instead
// while the player has asked for reduced motion.
class AnimationLibrary {
public:
    void Add(const std::string& state, AnimationClip clip) { clips_[state] = std::move(clip); }
    void AddCalm(const std::string& state, AnimationClip clip) { calm_[state] = std::move(clip); }
    const AnimationClip* Find(const std::string& state, bool reducedMotion = false) const {
        if (reducedMotion) {
            auto calm = calm_.find(state);
            if (calm != calm_.end()) return &calm->second;
        }
        auto found = clips_.find(state);
        return found == clips_.end() ? nullptr : &found->second;
    }

private:
    std::map<std::string, AnimationClip> clips_;
    std::map<std::string, AnimationClip> calm_;
};

// Plays animation states by name; the front end draws the state's clip,
// timed by the engine's game clock so headless runs and pictures repeat.
class Animator final : public ComponentOf<Animator> {
public:
    static const char* KindName() { return "Animator"; }
    std::string currentState;
    double stateStartedAt = 0;
    std::vector<std::string> playedStates;

    void Play(const std::string& state);
    // The clip the current state plays: its calm variant under reduced motion.
    const AnimationClip* Clip(const AnimationLibrary& library) const;
    // The pose of the current state at game time `now`; the rest pose when
    // the state has no clip.
    AnimationPose PoseAt(const AnimationLibrary& library, double now) const;
    // The pieces the current state's clip throws at game time `now`: none
    // before a state is played, after its clip ends or without a clip.
    std::vector<AnimationParticle> ParticlesAt(const AnimationLibrary& library, double now) const;
    void VisitFields(FieldVisitor& visitor) override;
};

}  // namespace Engine

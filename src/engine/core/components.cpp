/*
 * Implements the behaviour of the built-in components: material ownership, camera projection and
 * picking, ray tests against colliders, sound playback and animation sampling. The camera turns a
 * screen point into a world ray, and a collider takes such a ray into its own space and answers
 * with a world distance. Sounds and animations store a start time and derive their present state
 * from the runtime's clock or a time passed in. The VisitFields methods hand named fields to a
 * visitor, which may read or replace them.
 */
#include "platform/engine/components.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

#include "platform/engine/engine.h"

namespace Engine {

// --- Renderer ---

Material& Renderer::GetMaterial() {
    // Copy on first write: a material set from outside may be shared, so the first call clones it,
    // or makes a default one if there is none. Later calls return the same private copy until
    // SetMaterial is called.
    if (!ownsMaterial_) {
        material_ =
            material_ ? std::make_shared<Material>(*material_) : std::make_shared<Material>();
        ownsMaterial_ = true;
    }
    return *material_;
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    material_ = std::move(material);
    // Marks the material as shared again, so the next GetMaterial clones it and leaves the
    // caller's object unchanged.
    ownsMaterial_ = false;
}

void Renderer::VisitFields(FieldVisitor& visitor) {
    visitor("mesh", mesh);
    // The visitor gets a copy of the pointer, so a visit that only reads keeps ownsMaterial_ as it
    // is. A replaced pointer goes through SetMaterial, which clears the flag.
    std::shared_ptr<Material> shared = material_;
    visitor("material", shared);
    if (shared != material_) SetMaterial(std::move(shared));
}

// --- Camera ---

glm::mat4 Camera::ViewMatrix() const { return GetTransform().WorldToLocal(); }

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    // Looks along local +z, so flip z into the usual right-handed clip space.
    glm::mat4 projection = glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
    // The flip is applied to the point before the projection. A point at local z 5 becomes -5, and
    // the perspective matrix then gives it w = 5, positive in front of the camera.
    return projection * glm::scale(glm::mat4(1), Vec3(1, 1, -1));
}

// Screen y runs downwards from the top left corner. On an 800 by 600 screen, (400, 300) gives ndc
// (0, 0) and a ray straight ahead, while (800, 0) gives (1, 1), the upper right edge. A screen
// without size falls back to the centre instead of dividing by zero.
Ray Camera::ScreenPointToRay(const Vec2& screenPoint, const Vec2& screenSize) const {
    const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1;
    const float ndcX = screenSize.x > 0 ? screenPoint.x / screenSize.x * 2 - 1 : 0;
    const float ndcY = screenSize.y > 0 ? 1 - screenPoint.y / screenSize.y * 2 : 0;
    const float tanHalf = std::tan(glm::radians(fieldOfView) / 2);
    // At local depth 1 the view reaches tanHalf up and down, and aspect times that sideways, so
    // ndc scales directly to a point on that plane.
    const Vec3 local(ndcX * tanHalf * aspect, ndcY * tanHalf, 1);
    const Transform& transform = GetTransform();
    Ray ray;
    ray.origin = transform.Position();
    ray.direction = glm::normalize(transform.Rotation() * local);
    return ray;
}

// Returns pixels in x and y and the depth along the camera's view axis in z. The depth is negative
// behind the camera, where x and y do not mark a visible place, so callers need to look at z
// first.
Vec3 Camera::WorldToScreenPoint(const Vec3& world, const Vec2& screenSize) const {
    const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1;
    const glm::vec4 clip = ProjectionMatrix(aspect) * ViewMatrix() * glm::vec4(world, 1);
    const Vec3 local = Vec3(ViewMatrix() * glm::vec4(world, 1));
    // A point in the camera's own plane has w = 0 and no screen position; this avoids the
    // division.
    if (clip.w == 0) return {0, 0, local.z};
    const Vec2 ndc(clip.x / clip.w, clip.y / clip.w);
    return {(ndc.x + 1) / 2 * screenSize.x, (1 - ndc.y) / 2 * screenSize.y, local.z};
}

void Camera::VisitFields(FieldVisitor& visitor) {
    visitor("fieldOfView", fieldOfView);
    visitor("nearClip", nearClip);
    visitor("farClip", farClip);
    visitor("background", background);
    visitor("gradient", gradient);
    visitor("backgroundTop", backgroundTop);
    visitor("isMain", isMain);
}

void Light::VisitFields(FieldVisitor& visitor) {
    visitor("color", color);
    visitor("intensity", intensity);
    visitor("ambient", ambient);
    visitor("groundAmbient", groundAmbient);
}

// --- Colliders ---

namespace {

struct LocalRay {
    Ray ray;
    glm::mat4 toWorld;
};

// The direction is transformed with w = 0, so translation does not touch it, and it is
// deliberately left unnormalized: t then means the same point on the local and the world ray.
LocalRay ToLocal(const Transform& transform, const Ray& worldRay) {
    const glm::mat4 toWorld = transform.LocalToWorld();
    const glm::mat4 toLocal = glm::inverse(toWorld);
    LocalRay local;
    local.ray.origin = Vec3(toLocal * glm::vec4(worldRay.origin, 1));
    local.ray.direction = Vec3(toLocal * glm::vec4(worldRay.direction, 0));
    local.toWorld = toWorld;
    return local;
}

// World distance of the local hit at parameter t.
float WorldDistance(const LocalRay& local, float t, const Ray& worldRay) {
    // Measured between world points, so a scaled collider still reports world units: with a scale
    // of 2, a hit 3 local units away is 6 away in the world.
    const Vec3 hit = Vec3(local.toWorld * glm::vec4(local.ray.origin + local.ray.direction * t, 1));
    return glm::length(hit - worldRay.origin);
}

}  // namespace

std::optional<float> BoxCollider::Intersect(const Ray& worldRay) const {
    const LocalRay local = ToLocal(GetTransform(), worldRay);
    const Vec3 low = center - size / 2.0f;
    const Vec3 high = center + size / 2.0f;
    // The ray is cut against the three pairs of faces, keeping the span of t that lies inside all
    // so far. Starting near at 0 drops boxes behind the origin and makes a ray that starts inside
    // hit at distance 0.
    float near = 0, far = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        const float origin = local.ray.origin[axis];
        const float direction = local.ray.direction[axis];
        // A ray parallel to this pair of faces would divide by almost zero; it can only hit if it
        // already runs between them.
        if (std::abs(direction) < 1e-12f) {
            if (origin < low[axis] || origin > high[axis]) return std::nullopt;
            continue;
        }
        // For a box from -1 to 1 and a ray from z = -5 along +z, the z axis gives 4 and 6, so near
        // ends as 4. A ray going the other way yields them reversed, hence the swap.
        float t1 = (low[axis] - origin) / direction;
        float t2 = (high[axis] - origin) / direction;
        if (t1 > t2) std::swap(t1, t2);
        near = std::max(near, t1);
        far = std::min(far, t2);
        if (near > far) return std::nullopt;
    }
    return WorldDistance(local, near, worldRay);
}

std::optional<float> CylinderCollider::Intersect(const Ray& worldRay) const {
    const LocalRay local = ToLocal(GetTransform(), worldRay);
    // Moves the cylinder's centre to the origin, with its axis along local y. A shift leaves t
    // unchanged, so best can be used with the unshifted ray at the end.
    const Vec3 origin = local.ray.origin - center;
    const Vec3 direction = local.ray.direction;
    const float halfHeight = height / 2;
    float best = std::numeric_limits<float>::infinity();
    auto consider = [&](float t) {
        if (t >= 0 && t < best) best = t;
    };
    // Side wall.
    const float a = direction.x * direction.x + direction.z * direction.z;
    // Coefficients of a*t*t + b*t + c = 0 for the distance from the axis equalling radius. With
    // radius 1, origin z = -3 and direction +z, a = 1, b = -6 and c = 8, giving t = 2 and t = 4.
    const float b = 2 * (origin.x * direction.x + origin.z * direction.z);
    const float c = origin.x * origin.x + origin.z * origin.z - radius * radius;
    if (a > 1e-12f) {
        const float discriminant = b * b - 4 * a * c;
        if (discriminant >= 0) {
            const float root = std::sqrt(discriminant);
            for (float t : {(-b - root) / (2 * a), (-b + root) / (2 * a)}) {
                // The quadratic describes an endless tube, so roots above or below the real height
                // are thrown out here. Both roots are tried, as the nearer one may be cut off.
                const float y = origin.y + direction.y * t;
                if (y >= -halfHeight && y <= halfHeight) consider(t);
            }
        }
    }
    // Caps.
    if (std::abs(direction.y) > 1e-12f) {
        for (float capY : {-halfHeight, halfHeight}) {
            const float t = (capY - origin.y) / direction.y;
            const float x = origin.x + direction.x * t;
            const float z = origin.z + direction.z * t;
            if (x * x + z * z <= radius * radius) consider(t);
        }
    }
    // A ray starting inside hits at once.
    if (c <= 0 && std::abs(origin.y) <= halfHeight) best = 0;
    if (!std::isfinite(best)) return std::nullopt;
    return WorldDistance(local, best, worldRay);
}

void BoxCollider::VisitFields(FieldVisitor& visitor) {
    visitor("center", center);
    visitor("size", size);
}

void CylinderCollider::VisitFields(FieldVisitor& visitor) {
    visitor("center", center);
    visitor("radius", radius);
    visitor("height", height);
}

// --- Audio ---

AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf(other),
      clip(other.clip),
      volume(other.volume),
      mute(other.mute),
      loop(other.loop),
      group(other.group) {}

// The copy constructor takes over the settings but not the playing state, so a copy does not stop
// its original's voice here.
AudioSource::~AudioSource() {
    // Only an attached source can have started a sound.
    if (playing_) GetRuntime().Audio().Stop(voice_);
}

void AudioSource::Play() {
    Runtime& runtime = GetRuntime();
    if (playing_) runtime.Audio().Stop(voice_);
    // Set before the clip is looked at, so a source without a clip still counts the play, though
    // IsPlaying says false for it.
    playing_ = true;
    ++playCount_;
    startedAt_ = runtime.time.unscaledTime;
    // The output hears of mixer changes at the end of the frame; a sound
    // started before then must already start at the group's new volume.
    if (auto groupVolume = runtime.mixer.GetFloat(group))
        runtime.Audio().SetGroupVolume(group, *groupVolume);
    if (!clip) return;
    // The samples have to exist before the output is given the clip. A failure is logged and
    // playback is still requested.
    if (const std::string problem = clip->MakeSamplesIfDeferred(); !problem.empty())
        runtime.log.Error(problem);
    // A muted source still starts its sound, at volume 0, so it keeps its timing.
    voice_ = runtime.Audio().Play(*clip, mute ? 0.0f : volume, loop, group);
}

void AudioSource::Stop() {
    if (playing_) GetRuntime().Audio().Stop(voice_);
    playing_ = false;
}

// Worked out from the clock, without asking the audio output. A clip of 2 seconds started at 10
// reads as playing until 12, although playing_ stays set until Stop.
bool AudioSource::IsPlaying() const {
    if (!playing_ || !clip) return false;
    if (loop) return true;
    return GetRuntime().time.unscaledTime - startedAt_ < clip->LengthSeconds();
}

void AudioSource::VisitFields(FieldVisitor& visitor) {
    visitor("clip", clip);
    visitor("volume", volume);
    visitor("mute", mute);
    visitor("loop", loop);
    visitor("group", group);
    // A temporary, so a visitor that writes to it changes nothing in the source.
    bool playing = IsPlaying();
    visitor("isPlaying", playing);
    visitor("playCount", playCount_);
}

void Animator::Play(const std::string& state) {
    currentState = state;
    // Uses time.time, unlike sounds, which run on unscaledTime. The now passed to PoseAt and
    // ParticlesAt must come from the same clock.
    stateStartedAt = GetRuntime().time.time;
    playedStates.push_back(state);
}

const AnimationClip* Animator::Clip(const AnimationLibrary& library) const {
    return library.Find(currentState, GetRuntime().ReducedMotion());
}

AnimationPose Animator::PoseAt(const AnimationLibrary& library, double now) const {
    const AnimationClip* clip = Clip(library);
    if (clip == nullptr || !clip->pose) return {};
    // Limited to the clip's span, so the last pose is held after the end: a 0.5 second clip asked
    // 1 second after its start is sampled at 0.5.
    const double elapsed = std::max(0.0, now - stateStartedAt);
    return clip->pose(static_cast<float>(std::min<double>(elapsed, clip->duration)));
}

std::vector<AnimationParticle> Animator::ParticlesAt(const AnimationLibrary& library,
                                                     double now) const {
    const AnimationClip* clip = Clip(library);
    std::vector<AnimationParticle> particles;
    if (clip == nullptr || !clip->particle || clip->sprites.empty()) return particles;
    const double elapsed = std::max(0.0, now - stateStartedAt);
    // Unlike the pose, particles vanish once the duration is reached.
    if (elapsed >= clip->duration) return particles;
    // A negative count would turn into a huge size_t, so it is raised to 0; the loop then does not
    // run either.
    particles.reserve(static_cast<size_t>(std::max(0, clip->particles)));
    for (int i = 0; i < clip->particles; ++i) {
        AnimationParticle particle = clip->particle(static_cast<float>(elapsed), i);
        if (particle.alpha <= 0 || particle.size <= 0) continue;
        // The upper bound is valid because clips without sprites returned above. With three
        // sprites an index of 5 becomes 2.
        particle.sprite =
            std::clamp(particle.sprite, 0, static_cast<int>(clip->sprites.size()) - 1);
        particles.push_back(particle);
    }
    return particles;
}

void Animator::VisitFields(FieldVisitor& visitor) {
    visitor("currentState", currentState);
    visitor("playedStates", playedStates);
}

}  // namespace Engine

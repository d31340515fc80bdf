#pragma once
// GPU copies of engine meshes and textures, cached by the asset they came
// from. An entry dies with its asset (checked through a weak pointer, so a
// new asset at a recycled address is never mistaken for the old one).
// Assets are treated as immutable once drawn; a mesh whose vertex or index
// count changes is uploaded again.

#include "frontend/gl.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/math.h"

namespace Frontend {

class PictureMaker;

// Deferred textures (Engine::Texture::make) are made in the background the
// first time they are drawn, a plain placeholder standing in until then
// (those marked makeWhenDrawn are made there and then), and only the GPU
// copy is kept. Their copies stay within a budget: past it the
// least recently drawn go, and are made again when shown again.
class TextureCache {
public:
    // How a deferred texture that is not made yet is drawn. Ahead is for
    // one out of view (a carousel's next card): made in the background,
    // ready when it comes into view, but no frame waits or is drawn for it.
    enum class Missing { Placeholder, MakeNow, Ahead };

    explicit TextureCache(size_t deferredBudgetBytes = kDefaultDeferredBudget);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    static constexpr size_t kDefaultDeferredBudget = size_t{40} << 20;

    // A white texture stands in for none, or for one without valid pixels.
    // `upload`, when given, gets a number no other upload had (GL names
    // are reused): what the returned texture holds changes with it.
    GLuint Get(const std::shared_ptr<Engine::Texture>& texture,
               Missing missing = Missing::Placeholder, std::uint64_t* upload = nullptr);
    GLuint White() const { return white_; }
    GLuint Placeholder() const { return placeholder_; }
    // The placeholder's one colour: a quiet slate, which reads as "still
    // coming" on panels and walls alike.
    static constexpr Engine::Color kPlaceholderColor{92 / 255.0f, 100 / 255.0f, 118 / 255.0f, 1};
    // Screenshots and a window's first frame: never show a placeholder,
    // make deferred textures for this frame. Off the page they are made on
    // other threads while the frame is laid out and drawn: Get gives the
    // texture's name at once, and Fulfil, before the first draw sampling it,
    // waits for its pixels and puts them in.
    void SetMakeDeferredNow(bool now) { makeNow_ = now; }
    void Fulfil(GLuint texture);
    void FulfilAll();
    // Once a frame, before drawing: takes in what the background has made,
    // keeps deferred copies within budget and frees the copies of assets
    // that no longer exist.
    void BeginFrame();
    size_t Size() const { return entries_.size(); }
    size_t DeferredBytes() const { return deferredBytes_; }
    // Deferred textures asked for and not yet made.
    size_t Waiting() const { return waiting_.size(); }
    // Those asked for ahead (out of view) and not yet taken in; a step that
    // draws nothing takes in what is made of them (TakeMadeAhead), so their
    // pixels do not wait in memory for a frame to be drawn.
    size_t MakingAhead() const { return ahead_.size(); }
    void TakeMadeAhead();
    bool IsResident(const Engine::Texture* texture) const { return entries_.count(texture) != 0; }

private:
    struct Entry {
        std::weak_ptr<Engine::Texture> source;
        GLuint texture = 0;
        bool deferred = false;
        size_t bytes = 0;
        std::uint64_t lastDrawn = 0;
        std::uint64_t upload = 0;
    };
    GLuint Upload(const std::shared_ptr<Engine::Texture>& source, const Engine::Texture& pixels,
                  bool deferred);
    // Gives the texture `id` the pixels; 0 makes a new one. False when there
    // are none to give.
    bool FillTexture(GLuint id, const Engine::Texture& pixels);
    GLuint Promise(const std::shared_ptr<Engine::Texture>& source);
    void TakeMade();
    void KeepWithinBudget();

    std::map<const Engine::Texture*, Entry> entries_;
    std::set<const Engine::Texture*> waiting_;
    std::set<const Engine::Texture*> ahead_;  // asked for out of view, not yet made
    std::unique_ptr<PictureMaker> maker_;
    struct Promised;
    std::map<GLuint, std::unique_ptr<Promised>> promised_;
    std::vector<GLuint> retired_;  // promised names drawn with once, freed at the next frame
    GLuint white_ = 0;
    GLuint placeholder_ = 0;
    size_t budget_;
    size_t deferredBytes_ = 0;
    std::uint64_t frame_ = 1;
    std::uint64_t uploads_ = 0;  // the white and the placeholder textures are 1 and 2
    bool makeNow_ = false;
};

class MeshCache {
public:
    struct GpuMesh {
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei indexCount = 0;
        size_t vertexCount = 0;
        // Measured from the vertices at upload, whatever the asset claims.
        Engine::Vec3 boundsMin{0}, boundsMax{0};
        // A number no other upload had: the entry and its GL names outlive
        // an asset replaced at the same address.
        std::uint64_t upload = 0;
    };
    MeshCache() = default;
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    // Null for an empty mesh or one whose indices leave its vertex range.
    const GpuMesh* Get(const std::shared_ptr<Engine::Mesh>& mesh);
    void Prune();
    size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<Engine::Mesh> source;
        GpuMesh gpu;
        bool valid = false;
    };
    void Upload(const Engine::Mesh& mesh, Entry& entry);
    static void Free(GpuMesh& gpu);
    std::map<const Engine::Mesh*, Entry> entries_;
    std::uint64_t uploads_ = 0;
};

}  // namespace Frontend

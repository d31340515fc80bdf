#pragma once
// GPU copies of engine meshes and textures, cached by the asset they came
// from. An entry dies with its asset (checked through a weak pointer, so a
// new asset at a recycled address is never mistaken for the old one).
// Assets are treated as immutable once drawn; a mesh whose vertex or index
// count changes is uploaded again.

#include "frontend/gl.h"

#include <map>
#include <memory>

#include "platform/engine/assets.h"

namespace Frontend {

class TextureCache {
public:
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // A white texture stands in for none, or for one without valid pixels.
    GLuint Get(const std::shared_ptr<Engine::Texture>& texture);
    GLuint White() const { return white_; }
    // Frees the copies of assets that no longer exist.
    void Prune();
    size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<Engine::Texture> source;
        GLuint texture = 0;
    };
    std::map<const Engine::Texture*, Entry> entries_;
    GLuint white_ = 0;
};

class MeshCache {
public:
    struct GpuMesh {
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei indexCount = 0;
        size_t vertexCount = 0;
        // Measured from the vertices at upload, whatever the asset claims.
        Engine::Vec3 boundsMin{0}, boundsMax{0};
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
    static void Upload(const Engine::Mesh& mesh, Entry& entry);
    static void Free(GpuMesh& gpu);
    std::map<const Engine::Mesh*, Entry> entries_;
};

}  // namespace Frontend

#include "frontend/gpu_cache.h"

#include <algorithm>
#include <cstddef>

#include "frontend/gl_util.h"

namespace Frontend {

TextureCache::TextureCache() : white_(MakeSolidTexture(255, 255, 255, 255)) {}

TextureCache::~TextureCache() {
    for (auto& [key, entry] : entries_)
        glDeleteTextures(1, &entry.texture);
    glDeleteTextures(1, &white_);
}

GLuint TextureCache::Get(const std::shared_ptr<Engine::Texture>& texture) {
    if (!texture) return white_;
    auto found = entries_.find(texture.get());
    if (found != entries_.end()) {
        if (found->second.source.lock() == texture) return found->second.texture;
        glDeleteTextures(1, &found->second.texture);
        entries_.erase(found);
    }
    const size_t expected = static_cast<size_t>(std::max(0, texture->width)) *
                            static_cast<size_t>(std::max(0, texture->height)) * 4;
    if (expected == 0 || texture->pixels.size() != expected) return white_;
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture->pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    entries_[texture.get()] = {texture, id};
    return id;
}

void TextureCache::Prune() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

MeshCache::~MeshCache() {
    for (auto& [key, entry] : entries_)
        Free(entry.gpu);
}

void MeshCache::Free(GpuMesh& gpu) {
    if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
    if (gpu.vertices) glDeleteBuffers(1, &gpu.vertices);
    if (gpu.indices) glDeleteBuffers(1, &gpu.indices);
    gpu = {};
}

void MeshCache::Upload(const Engine::Mesh& mesh, Entry& entry) {
    Free(entry.gpu);
    entry.valid = false;
    if (mesh.vertices.empty() || mesh.indices.empty()) return;
    for (std::uint32_t index : mesh.indices) {
        if (index >= mesh.vertices.size()) return;
    }
    GpuMesh& gpu = entry.gpu;
    glGenVertexArrays(1, &gpu.vao);
    glBindVertexArray(gpu.vao);
    glGenBuffers(1, &gpu.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Engine::Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &gpu.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Engine::Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Engine::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Engine::Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Engine::Vertex, uv)));
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
    gpu.vertexCount = mesh.vertices.size();
    gpu.boundsMin = gpu.boundsMax = mesh.vertices.front().position;
    for (const Engine::Vertex& vertex : mesh.vertices) {
        gpu.boundsMin = glm::min(gpu.boundsMin, vertex.position);
        gpu.boundsMax = glm::max(gpu.boundsMax, vertex.position);
    }
    entry.valid = true;
}

const MeshCache::GpuMesh* MeshCache::Get(const std::shared_ptr<Engine::Mesh>& mesh) {
    if (!mesh) return nullptr;
    auto [found, inserted] = entries_.try_emplace(mesh.get());
    Entry& entry = found->second;
    const bool stale = inserted || entry.source.lock() != mesh ||
                       entry.gpu.vertexCount != mesh->vertices.size() ||
                       static_cast<size_t>(entry.gpu.indexCount) != mesh->indices.size();
    if (stale) {
        entry.source = mesh;
        Upload(*mesh, entry);
    }
    return entry.valid ? &entry.gpu : nullptr;
}

void MeshCache::Prune() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) {
            Free(it->second.gpu);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace Frontend

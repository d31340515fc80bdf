#include "engine/core/meshes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Engine {
namespace {

constexpr float kTwoPi = 6.28318530718f;
// Walls start at +z so their seam hides at the back and u = 0.5 faces -z.
constexpr float kSeamAngle = kTwoPi / 4;
// The band sits this far outside the ring's wall so depth testing never
// lets the body show through the picture.
constexpr float kBandLift = 0.004f;
constexpr float kMarksLift = 0.002f;
constexpr float kBandHeightShare = 0.66f;
// The band covers the part of the ring that faces the camera, 100 degrees,
// so the picture is not squeezed round the sides.
constexpr float kBandArc = 100.0f / 360.0f;

std::uint32_t AddVertex(Mesh& mesh, const Vec3& position, const Vec3& normal, const Vec2& uv) {
    mesh.vertices.push_back({position, normal, uv});
    return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
}

// Adds a triangle wound counter-clockwise as seen from the side its normals
// face, whatever order the caller listed the corners in.
void AddTriangle(Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const Vertex& va = mesh.vertices[a];
    const Vec3 face = glm::cross(mesh.vertices[b].position - va.position,
                                 mesh.vertices[c].position - va.position);
    if (glm::dot(face, va.normal) < 0) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

void AddQuad(Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    AddTriangle(mesh, a, b, c);
    AddTriangle(mesh, a, c, d);
}

Vec3 Around(float angle, float radius, float y) {
    return {std::cos(angle) * radius, y, std::sin(angle) * radius};
}

// A cylinder wall from y0 to y1; `outward` picks the side the normals face.
// v maps the wall's height onto [v0, v1]. The wall covers the part of the
// circle from `arcStart` to `arcEnd` (fractions from the seam), with u
// running 0 to 1 across it.
void AddWall(Mesh& mesh, float radius, float y0, float y1, int segments, bool outward, float v0 = 0,
             float v1 = 1, float arcStart = 0, float arcEnd = 1) {
    const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
    const float sign = outward ? 1.0f : -1.0f;
    for (int i = 0; i <= segments; ++i) {
        const float u = static_cast<float>(i) / segments;
        const float angle = kSeamAngle + (arcStart + u * (arcEnd - arcStart)) * kTwoPi;
        const Vec3 normal = sign * Vec3(std::cos(angle), 0, std::sin(angle));
        AddVertex(mesh, Around(angle, radius, y0), normal, {u, v0});
        AddVertex(mesh, Around(angle, radius, y1), normal, {u, v1});
    }
    for (int i = 0; i < segments; ++i) {
        const std::uint32_t bottom = first + 2 * i;
        AddQuad(mesh, bottom, bottom + 2, bottom + 3, bottom + 1);
    }
}

// A flat ring at height y between two radii (innerRadius 0 gives a disc).
void AddAnnulus(Mesh& mesh, float outerRadius, float innerRadius, float y, int segments, bool up) {
    const Vec3 normal(0, up ? 1.0f : -1.0f, 0);
    const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
    for (int i = 0; i <= segments; ++i) {
        const float angle = kSeamAngle + static_cast<float>(i) / segments * kTwoPi;
        const Vec2 direction(std::cos(angle), std::sin(angle));
        const Vec2 outerUv = Vec2(0.5f) + 0.5f * direction;
        const Vec2 innerUv = Vec2(0.5f) + 0.5f * direction * (innerRadius / outerRadius);
        AddVertex(mesh, Around(angle, outerRadius, y), normal, outerUv);
        AddVertex(mesh, Around(angle, innerRadius, y), normal, innerUv);
    }
    for (int i = 0; i < segments; ++i) {
        const std::uint32_t outer = first + 2 * i;
        if (innerRadius > 0) {
            AddQuad(mesh, outer, outer + 1, outer + 3, outer + 2);
        } else {
            AddTriangle(mesh, outer, outer + 1, outer + 2);
        }
    }
}

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> mesh, const char* name) {
    mesh->name = name;
    UpdateBounds(*mesh);
    return mesh;
}

}  // namespace

void UpdateBounds(Mesh& mesh) {
    if (mesh.vertices.empty()) {
        mesh.boundsMin = mesh.boundsMax = Vec3(0);
        return;
    }
    mesh.boundsMin = mesh.boundsMax = mesh.vertices.front().position;
    for (const Vertex& vertex : mesh.vertices) {
        mesh.boundsMin = glm::min(mesh.boundsMin, vertex.position);
        mesh.boundsMax = glm::max(mesh.boundsMax, vertex.position);
    }
}

std::shared_ptr<Mesh> MakeRing(const RingShape& shape) {
    auto mesh = std::make_shared<Mesh>();
    const int segments = std::max(3, shape.segments);
    const float half = shape.height / 2;
    AddWall(*mesh, shape.outerRadius, -half, half, segments, true);
    AddWall(*mesh, shape.innerRadius, -half, half, segments, false);
    AddAnnulus(*mesh, shape.outerRadius, shape.innerRadius, half, segments, true);
    AddAnnulus(*mesh, shape.outerRadius, shape.innerRadius, -half, segments, false);
    return Finish(mesh, "Ring");
}

std::shared_ptr<Mesh> MakeRingBand(const RingShape& shape, int slice, int sliceCount) {
    auto mesh = std::make_shared<Mesh>();
    sliceCount = std::max(1, sliceCount);
    slice = std::clamp(slice, 0, sliceCount - 1);
    const float v0 = static_cast<float>(slice) / sliceCount;
    const float v1 = static_cast<float>(slice + 1) / sliceCount;
    // The camera-facing part only, lower than the ring: the body's colour
    // shows above, below and beside the picture, and a turned ring shows
    // its plain back.
    const float half = shape.height / 2 * kBandHeightShare;
    const int segments = std::max(3, shape.segments / 3);
    AddWall(*mesh, shape.outerRadius + kBandLift, -half, half, segments, true, v0, v1,
            0.5f - kBandArc / 2, 0.5f + kBandArc / 2);
    return Finish(mesh, "RingBand");
}

float RingBandArc() { return kBandArc; }
float RingBandHeightShare() { return kBandHeightShare; }

std::shared_ptr<Mesh> MakeRingMarks(const RingShape& shape, const std::vector<TextureArea>& shown) {
    auto mesh = std::make_shared<Mesh>();
    const int segments = std::max(3, shape.segments * 2);
    const float half = shape.height / 2;
    const float radius = shape.outerRadius + kMarksLift;
    if (shown.empty()) {
        AddWall(*mesh, radius, -half, half, segments, true);
        return Finish(mesh, "RingMarks");
    }
    // Corners computed as AddWall computes them, so what is drawn lies
    // exactly where the whole face would.
    auto corner = [&](int i, float v) {
        const float u = static_cast<float>(i) / segments;
        const float angle = kSeamAngle + u * kTwoPi;
        const float y = v <= 0 ? -half : v >= 1 ? half : -half + v * shape.height;
        return AddVertex(*mesh, Around(angle, radius, y), Vec3(std::cos(angle), 0, std::sin(angle)),
                         {u, v});
    };
    for (int i = 0; i < segments; ++i) {
        const float start = static_cast<float>(i) / segments,
                    end = static_cast<float>(i + 1) / segments;
        float low = 1, high = 0;
        for (const TextureArea& area : shown) {
            if (area.u0 >= end || area.u1 <= start) continue;
            low = std::min(low, std::max(0.0f, area.v0));
            high = std::max(high, std::min(1.0f, area.v1));
        }
        if (high <= low) continue;
        AddQuad(*mesh, corner(i, low), corner(i + 1, low), corner(i + 1, high), corner(i, high));
    }
    return Finish(mesh, "RingMarks");
}

std::shared_ptr<Mesh> MakeHomeArrow(const RingShape& shape) {
    // Lies on the top face, from near the hole to the rim, pointing at -z.
    auto mesh = std::make_shared<Mesh>();
    const float y = shape.height / 2 + kMarksLift;
    const float inner = shape.innerRadius + 0.03f, outer = shape.outerRadius - 0.02f;
    const float width = (outer - inner) * 0.55f;
    const Vec3 up(0, 1, 0);
    const std::uint32_t tip = AddVertex(*mesh, {0, y, -outer}, up, {0.5f, 1});
    const std::uint32_t left = AddVertex(*mesh, {-width, y, -inner}, up, {0, 0});
    const std::uint32_t right = AddVertex(*mesh, {width, y, -inner}, up, {1, 0});
    AddTriangle(*mesh, tip, left, right);
    return Finish(mesh, "HomeArrow");
}

std::shared_ptr<Mesh> MakeTower(const TowerShape& shape) {
    auto mesh = std::make_shared<Mesh>();
    const int segments = std::max(3, shape.segments);
    const float top = shape.baseHeight + shape.poleHeight;
    AddWall(*mesh, shape.baseRadius, 0, shape.baseHeight, segments, true);
    AddAnnulus(*mesh, shape.baseRadius, shape.poleRadius, shape.baseHeight, segments, true);
    AddAnnulus(*mesh, shape.baseRadius, 0, 0, segments, false);
    AddWall(*mesh, shape.poleRadius, shape.baseHeight, top, segments, true);
    AddAnnulus(*mesh, shape.poleRadius, 0, top, segments, true);
    return Finish(mesh, "Tower");
}

std::shared_ptr<Mesh> MakeBox(const Vec3& size) {
    auto mesh = std::make_shared<Mesh>();
    const Vec3 half = size / 2.0f;
    // Each face: its normal and two in-plane axes (u along the first).
    const Vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& face : faces) {
        const Vec3& n = face[0];
        const Vec3& u = face[1];
        const Vec3& v = face[2];
        const auto first = static_cast<std::uint32_t>(mesh->vertices.size());
        for (const Vec2 corner : {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}) {
            const Vec3 offset = n + u * (corner.x * 2 - 1) + v * (corner.y * 2 - 1);
            AddVertex(*mesh, offset * half, n, corner);
        }
        AddQuad(*mesh, first, first + 1, first + 2, first + 3);
    }
    return Finish(mesh, "Box");
}

std::shared_ptr<Mesh> MakeQuad(float width, float height) {
    auto mesh = std::make_shared<Mesh>();
    const Vec3 normal(0, 0, -1);
    for (const Vec2 corner : {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}) {
        AddVertex(*mesh, {(corner.x - 0.5f) * width, (corner.y - 0.5f) * height, 0}, normal,
                  corner);
    }
    AddQuad(*mesh, 0, 1, 2, 3);
    return Finish(mesh, "Quad");
}

}  // namespace Engine

/*
 * Checks the procedural mesh builders through the vertices, indices and bounds they return,
 * without drawing anything. One parameterised test holds the listed builders to common rules for a
 * well-formed mesh, and a new builder joins it by an entry in the list of values. The tests after
 * it measure what is particular to a shape, such as radii, heights and which part of a picture a
 * surface shows. They share no state, as each makes its own meshes.
 */
#include "engine/core/meshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include <functional>
#include <string>

namespace Engine {
namespace {

struct MeshCase {
    // Becomes the last part of the test's name, so it has to be unique in the list and hold only
    // letters, digits and underscores.
    std::string name;
    // A function and not a finished mesh, so the builder runs inside its own test and not while
    // the tests are being registered.
    std::function<std::shared_ptr<Mesh>()> make;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const MeshCase& c, std::ostream* os) { *os << c.name; }

class MeshShapes : public testing::TestWithParam<MeshCase> {};

// Every index names a vertex, faces are whole triangles, normals are unit
// length, triangles face where their normals point, and bounds hold all.
TEST_P(MeshShapes, IsWellFormed) {
    const auto mesh = GetParam().make();
    ASSERT_FALSE(mesh->vertices.empty());
    ASSERT_FALSE(mesh->indices.empty());
    EXPECT_EQ(mesh->indices.size() % 3, 0u);
    // An assertion that ends the test, because the loop over the triangles uses these indices to
    // reach into the vertices.
    for (std::uint32_t index : mesh->indices) ASSERT_LT(index, mesh->vertices.size());
    for (const Vertex& vertex : mesh->vertices) {
        EXPECT_NEAR(glm::length(vertex.normal), 1.0f, 1e-5f);
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(vertex.position, mesh->boundsMin)));
        EXPECT_TRUE(glm::all(glm::lessThanEqual(vertex.position, mesh->boundsMax)));
    }
    // Counted and checked once, so a mesh that is inside out gives one failure and not one for
    // each triangle.
    int wrongWay = 0;
    for (size_t i = 0; i < mesh->indices.size(); i += 3) {
        const Vertex& a = mesh->vertices[mesh->indices[i]];
        const Vertex& b = mesh->vertices[mesh->indices[i + 1]];
        const Vertex& c = mesh->vertices[mesh->indices[i + 2]];
        // The direction follows the order of the corners: edges along x and then y give +z, the
        // opposite order gives -z.
        const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        // Triangles with next to no area have no direction to compare and are passed over. For the
        // others the first corner's normal stands for the face, and a right angle between the two
        // counts as wrong.
        if (glm::length(face) > 1e-9f && glm::dot(face, a.normal) <= 0) ++wrongWay;
    }
    EXPECT_EQ(wrongWay, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Procedural, MeshShapes,
    testing::Values(MeshCase{"Ring", [] { return MakeRing(); }},
                    MeshCase{"ThinRing",
                             [] {
                                 // An extreme shape: a wall 0.01 thick, and three segments, the
                                 // fewest that can enclose a hole.
                                 return MakeRing({0.4f, 0.39f, 0.05f, 3});
                             }},
                    MeshCase{"Band", [] { return MakeRingBand({}, 1, 3); }},
                    MeshCase{"Marks", [] { return MakeRingMarks({}); }},
                    MeshCase{"MarksInAreas",
                             [] {
                                 return MakeRingMarks({}, {{0.45f, 0.55f, 0.5f, 1}});
                             }},
                    MeshCase{"HomeArrow", [] { return MakeHomeArrow({}); }},
                    MeshCase{"Tower", [] { return MakeTower(); }},
                    MeshCase{"Box",
                             [] {
                                 return MakeBox({1, 2, 3});
                             }},
                    MeshCase{"Quad", [] { return MakeQuad(4, 3); }}),
    [](const testing::TestParamInfo<MeshCase>& param) { return param.param.name; });

// Marks over some areas only: the wall's segments over them, corner for
// corner where the whole face has them, over the height the areas span.
TEST(RingMarksMesh, CoversTheAreasShownWhereTheWholeFaceLies) {
    const RingShape shape;
    const auto whole = MakeRingMarks(shape);
    // An area is given as u from, u to, v from, v to. The second one runs past u = 1; its marks
    // must still match the whole face, and none may turn up near u = 0.
    const auto part = MakeRingMarks(shape, {{0.45f, 0.55f, 0, 1}, {0.9f, 1.1f, 0.5f, 1}});
    ASSERT_FALSE(part->indices.empty());
    // Up to u = 1 the areas cover 0.1 + 0.1 of the way round, which leaves some room below a
    // quarter for whole segments at their edges.
    EXPECT_LT(part->indices.size() * 4, whole->indices.size());
    const float half = shape.height / 2;
    for (const Vertex& vertex : part->vertices) {
        const bool onWhole =
            std::any_of(whole->vertices.begin(), whole->vertices.end(), [&](const Vertex& w) {
                // Compared exactly, as the corners have to be the same ones and not merely close.
                // Height and v are left out because they depend on the areas asked for.
                return w.position.x == vertex.position.x && w.position.z == vertex.position.z &&
                       w.uv.x == vertex.uv.x && w.normal == vertex.normal;
            });
        EXPECT_TRUE(onWhole) << "u " << vertex.uv.x;
        // The limits are 0.01 wider than the areas, since the marks are made of segments that may
        // reach a little beyond them.
        const bool first = vertex.uv.x > 0.44f && vertex.uv.x < 0.56f;
        const bool second = vertex.uv.x > 0.89f;
        EXPECT_TRUE(first || second) << "u " << vertex.uv.x;
        // The second area keeps to the upper half, the first spans it all.
        EXPECT_FLOAT_EQ(vertex.position.y, vertex.uv.y * shape.height - half);
        if (second) {
            EXPECT_GE(vertex.position.y, 0);
        }
    }
    EXPECT_FLOAT_EQ(part->boundsMax.y, half);
    EXPECT_FLOAT_EQ(part->boundsMin.y, -half);
}

TEST(RingMesh, HasTheHoleAndHeightAsked) {
    // Outer radius 0.5, hole radius 0.2, height 0.3, 24 segments.
    const RingShape shape{0.5f, 0.2f, 0.3f, 24};
    const auto ring = MakeRing(shape);
    EXPECT_NEAR(ring->boundsMax.y - ring->boundsMin.y, 0.3f, 1e-6f);
    // Holds only when a corner lies on the x axis, as it does with 24 segments; otherwise the flat
    // sides would stay short of the radius.
    EXPECT_NEAR(ring->boundsMax.x, 0.5f, 1e-6f);
    float nearest = 1;
    for (const Vertex& vertex : ring->vertices) {
        nearest = std::min(nearest, glm::length(Vec2(vertex.position.x, vertex.position.z)));
    }
    EXPECT_NEAR(nearest, 0.2f, 1e-6f);
    // Four surfaces of (segments + 1) * 2 vertices and segments quads each.
    EXPECT_EQ(ring->vertices.size(), 4u * 25 * 2);
    // A quad is two triangles with six indices, so 4 * 24 * 6 = 576.
    EXPECT_EQ(ring->indices.size(), 4u * 24 * 6);
}

TEST(RingBand, TakesOneHorizontalSliceOfThePicture) {
    struct Case {
        int slice, count;
        float v0, v1;
    };
    // Slice s of n covers v from s / n to (s + 1) / n, so slice 1 of 5 is 0.2 to 0.4. A slice out
    // of range becomes the nearest one there is: 7 of 3 gives the last and -1 the first. A count
    // of 0 gives the whole picture.
    for (const Case& c : {Case{0, 3, 0, 1 / 3.0f}, Case{2, 3, 2 / 3.0f, 1}, Case{1, 5, 0.2f, 0.4f},
                          Case{7, 3, 2 / 3.0f, 1}, Case{-1, 3, 0, 1 / 3.0f}, Case{0, 0, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << "slice " << c.slice << " of " << c.count);
        const auto band = MakeRingBand({}, c.slice, c.count);
        // Each starts at the opposite end of the range, so the first vertex already replaces it.
        float low = 1, high = 0, uLow = 1, uHigh = 0;
        for (const Vertex& vertex : band->vertices) {
            low = std::min(low, vertex.uv.y);
            high = std::max(high, vertex.uv.y);
            uLow = std::min(uLow, vertex.uv.x);
            uHigh = std::max(uHigh, vertex.uv.x);
        }
        EXPECT_NEAR(low, c.v0, 1e-6f);
        EXPECT_NEAR(high, c.v1, 1e-6f);
        EXPECT_FLOAT_EQ(uLow, 0);
        EXPECT_FLOAT_EQ(uHigh, 1);
    }
}

TEST(RingBand, BottomOfTheBandTakesTheLowerEdgeOfTheSlice) {
    const auto band = MakeRingBand({}, 1, 4);
    for (const Vertex& vertex : band->vertices) {
        // Slice 1 of 4 runs from 0.25 to 0.5. The band has vertices only along its two edges, on
        // either side of y = 0, so the sign of y tells which edge one belongs to.
        EXPECT_FLOAT_EQ(vertex.uv.y, vertex.position.y < 0 ? 0.25f : 0.5f);
    }
}

TEST(RingBand, SitsJustOutsideTheRingWall) {
    const RingShape shape;
    const auto band = MakeRingBand(shape, 0, 3);
    for (const Vertex& vertex : band->vertices) {
        const float radius = glm::length(Vec2(vertex.position.x, vertex.position.z));
        // Strictly greater, because a band at the wall's own radius would compete with it for the
        // same depth.
        EXPECT_GT(radius, shape.outerRadius);
        EXPECT_LT(radius, shape.outerRadius + 0.01f);
    }
}

TEST(RingBand, MiddleOfThePictureFacesMinusZ) {
    const auto band = MakeRingBand({}, 0, 1);
    for (const Vertex& vertex : band->vertices) {
        if (std::abs(vertex.uv.x - 0.5f) < 1e-6f) {
            EXPECT_LT(vertex.position.z, 0);
        }
        // Just right of the middle, seen from -z, lies toward +x.
        if (vertex.uv.x > 0.5f && vertex.uv.x < 0.6f) {
            // A mirrored picture has the same middle and would pass the check above; it fails
            // here.
            EXPECT_GT(vertex.position.x, 0);
        }
    }
}

TEST(TowerMesh, StandsOnItsOrigin) {
    const TowerShape shape;
    const auto tower = MakeTower(shape);
    EXPECT_FLOAT_EQ(tower->boundsMin.y, 0);
    // The pole stands on top of the base, so the two heights add up.
    EXPECT_NEAR(tower->boundsMax.y, shape.baseHeight + shape.poleHeight, 1e-6f);
    // The base is the widest part and alone decides the width.
    EXPECT_NEAR(tower->boundsMax.x, shape.baseRadius, 1e-6f);
}

TEST(QuadMesh, FacesMinusZWithUAlongX) {
    const auto quad = MakeQuad(2, 1);
    for (const Vertex& vertex : quad->vertices) {
        EXPECT_EQ(vertex.normal, Vec3(0, 0, -1));
        // At width 2, x = -1 gives u = 0 and x = 1 gives u = 1.
        EXPECT_FLOAT_EQ(vertex.uv.x, vertex.position.x / 2 + 0.5f);
        // The height is 1, so y needs no scaling: -0.5 gives v = 0 and 0.5 gives v = 1.
        EXPECT_FLOAT_EQ(vertex.uv.y, vertex.position.y + 0.5f);
    }
    EXPECT_EQ(quad->boundsMin, Vec3(-1, -0.5f, 0));
    EXPECT_EQ(quad->boundsMax, Vec3(1, 0.5f, 0));
}

}  // namespace
}  // namespace Engine

#pragma once
// Procedural meshes for the boards: rings, their picture bands, towers, boxes
// and the wall quad. Pure geometry; backends upload them.
//
// Conventions: y is up, every mesh stands on or is centred at its origin as
// noted, and texture v runs from 0 at the bottom of a picture to 1 at its top.
// Around a ring, u starts at +z (the seam, at the back) and u = 0.5 faces -z,
// the side a camera looking along +z sees; there u grows toward +x.

#include <memory>
#include <vector>

#include "platform/engine/assets.h"

namespace Engine {

struct RingShape {
    float outerRadius = 0.5f;
    float innerRadius = 0.2f;
    float height = 0.25f;
    int segments = 48;
};

// A washer-like ring centred at its origin: outer and inner walls, top and
// bottom faces, each with its own normals so edges stay crisp.
std::shared_ptr<Mesh> MakeRing(const RingShape& shape = {});

// The camera-facing part of a ring's outer face (RingBandArc() of a turn,
// centred on -z, RingBandHeightShare() of its height), a hair outside it,
// carrying slice `slice` of
// `sliceCount` horizontal slices of a picture (slice 0 at the bottom): v runs
// from slice / sliceCount to (slice + 1) / sliceCount. Out-of-range slices are
// limited to the valid ones.
std::shared_ptr<Mesh> MakeRingBand(const RingShape& shape, int slice, int sliceCount);
float RingBandArc();          // fraction of a full turn
float RingBandHeightShare();  // fraction of the ring's height

// A rectangle of a texture: u and v ranges as the meshes map them.
struct TextureArea {
    float u0 = 0, u1 = 1;
    float v0 = 0, v1 = 1;
};

// The outer face again, between the body and the band, for a texture of
// marks around the ring (u as on the ring, v over its full height). Given
// the areas where the texture can show, only the wall's segments over them
// are made (each over the height its areas span), exactly where the whole
// face has them: a see-through decal costs its every pixel to draw.
std::shared_ptr<Mesh> MakeRingMarks(const RingShape& shape,
                                    const std::vector<TextureArea>& shown = {});

// A flat arrow on the ring's top face pointing at -z, where the picture
// faces: it shows a ring's home orientation from above.
std::shared_ptr<Mesh> MakeHomeArrow(const RingShape& shape);

struct TowerShape {
    float poleRadius = 0.08f;
    float poleHeight = 1.6f;
    float baseRadius = 0.6f;
    float baseHeight = 0.12f;
    int segments = 32;
};

// A pole on a round base, standing on its origin.
std::shared_ptr<Mesh> MakeTower(const TowerShape& shape = {});

// An axis-aligned box of the given size centred at its origin.
std::shared_ptr<Mesh> MakeBox(const Vec3& size = Vec3(1));

// A quad in the xy plane centred at its origin, facing -z, u along +x.
std::shared_ptr<Mesh> MakeQuad(float width = 1, float height = 1);

// Recomputes boundsMin and boundsMax from the vertices.
void UpdateBounds(Mesh& mesh);

}  // namespace Engine

// Makes every chapter picture in assets/pictures/ (see tools/make_pictures.sh
// and assets/pictures/CREDITS.md). Each picture is read by the game as three
// horizontal slices, so every picture is built from three bands that differ
// in colour and pattern, with a subject that runs across both cuts.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "canvas.h"
#include "engine/core/image_io.h"
#include "sources.h"

namespace PictureMaker {
namespace {

// Pictures per chapter. DogScenes and kLetters are indexed up to this count without a check, so
// both need at least this many entries; each has exactly 11.
constexpr int kPictures = 11;
const char* const kLetters = "ABGKMRSWQEZ";

// Holds references only, so both sources, created in main, must outlive every painter that uses
// them.
struct Tools {
    EmojiSource& emoji;
    FontSource& font;
};

float Third(int size) { return static_cast<float>(size) / 3; }

// Takes centre and side in pixels. The source is asked for a whole-number size, then Image
// stretches the result to the exact fractional side, so placement isn't rounded.
void Emoji(Canvas& canvas, Tools& tools, const std::string& code, vec2 centre, float side,
           bool mirror = false) {
    const auto& image = tools.emoji.Get(code, static_cast<int>(side));
    canvas.Image(image, centre - side * 0.5f, side, mirror);
}

// ---- Dogs: a dog on a drawn set, sky above, a scene in the middle, a floor.

enum class Sky { Sun, Night, Rainbow, Clouds, Sunset };
enum class Middle { Meadow, Fence, Bricks, Sea, Snow, Hedge, Wallpaper };
enum class Floor { Planks, Tiles, Sand, Carpet, Grass, Leaves };

// x and y give the centre, and all three numbers are multiplied by the picture size when drawn.
// The code is one or more hexadecimal code points joined by hyphens.
struct Prop {
    const char* code;
    float x, y, side;  // in picture widths
    bool mirror = false;
};

// DogScenes fills this by position, so reordering or inserting a field shifts every value after it
// in all the scenes.
struct DogScene {
    const char* dog;
    bool mirror;
    // The centre and side of the dog as fractions of the picture size, so a scene looks alike at
    // any SIZE.
    float dogX, dogY, dogSide;
    Sky sky;
    vec3 skyTop, skyLow;
    Middle middle;
    // For the middle and the floor alike, A fills the whole band and B draws the pattern on it.
    vec3 middleA, middleB;
    Floor floor;
    vec3 floorA, floorB;
    std::vector<Prop> props;
};

// Paints the gradient, then extras for Sunset and Night. The other kinds get the gradient alone,
// and their sun, clouds or rainbow come from the scene's props.
void PaintSky(Canvas& canvas, const DogScene& scene) {
    const float s = static_cast<float>(canvas.Size()), t = Third(canvas.Size());
    // The extra row covers the fraction of a pixel at the cut: size 1024 gives t = 341.33, so rows
    // 0 to 341 are painted. PaintMiddle then draws over the part below the cut, so it has to run
    // afterwards.
    for (int y = 0; y < static_cast<int>(t) + 1; ++y) {
        const vec3 colour = glm::mix(scene.skyTop, scene.skyLow, y / t);
        canvas.Rect(vec2(0, y), vec2(s, y + 1), colour);
    }
    if (scene.sky == Sky::Sunset) {
        for (int i = 0; i < 4; ++i) {
            // Four bars start at 0.45, 0.59, 0.73 and 0.87 of the sky height. The last ends at
            // 0.92, just above the cut.
            const float y = t * (0.45f + 0.14f * i);
            canvas.Rect(vec2(0, y), vec2(s, y + t * 0.05f), scene.skyLow * 1.1f, 0.8f);
        }
    }
    if (scene.sky == Sky::Night) {
        // The fixed seed gives every night scene the same star layout, independent of the other
        // pictures.
        Random random(7);
        for (int i = 0; i < 40; ++i) {
            // Radii are meant for a 1024 pixel picture, 1.5 to 4 pixels there, and scale with the
            // size. Heights stop at 0.95 t so stars stay mostly clear of the cut.
            canvas.Circle(vec2(random.Range(0, s), random.Range(0, t * 0.95f)),
                          random.Range(1.5f, 4.0f) * s / 1024, vec3(1, 1, 0.85f));
        }
    }
}

// Heights here are multiples of t, and the band runs from 1 t to 2 t. Patterns may spill below 2 t
// because PaintFloor repaints that area; spilling above 1 t would stay visible in the sky.
void PaintMiddle(Canvas& canvas, const DogScene& scene) {
    const float s = static_cast<float>(canvas.Size()), t = Third(canvas.Size());
    const vec2 low(0, t), high(s, 2 * t);
    canvas.Rect(low, high, scene.middleA);
    const vec3 b = scene.middleB;
    switch (scene.middle) {
        // Blades are 0.05 s wide at the foot but only s / 26, about 0.038 s, apart, so their feet
        // overlap into a solid strip while the tips stay separate.
        case Middle::Meadow:
            for (int i = 0; i < 26; ++i) {
                const float x = s * (i + 0.5f) / 26;
                canvas.Polygon(
                    {{x - s * 0.025f, 2 * t}, {x + s * 0.025f, 2 * t}, {x + s * 0.004f, t * 1.45f}},
                    b);
            }
            break;
        // Pickets are 0.07 s wide at a spacing of s / 9, about 0.111 s, which leaves gaps of about
        // 0.041 s where the rails and the background show.
        case Middle::Fence:
            canvas.Rect(vec2(0, t * 1.3f), vec2(s, t * 1.38f), b);
            canvas.Rect(vec2(0, t * 1.7f), vec2(s, t * 1.78f), b);
            for (int i = 0; i < 9; ++i) {
                const float x = s * (i + 0.5f) / 9;
                canvas.Polygon({{x - s * 0.035f, 2 * t},
                                {x + s * 0.035f, 2 * t},
                                {x + s * 0.035f, t * 1.12f},
                                {x, t * 1.04f},
                                {x - s * 0.035f, t * 1.12f}},
                               b);
            }
            break;
        case Middle::Bricks: {
            const float h = t / 6, w = s / 6;
            for (int row = 0; row < 6; ++row) {
                // Odd rows are shifted right by half a brick, so column -1 is needed to fill the
                // half brick at the left edge. Columns that fall outside the canvas are clipped by
                // Fill.
                for (int col = -1; col < 7; ++col) {
                    const float x = col * w + (row % 2 ? w * 0.5f : 0), y = t + row * h;
                    // The inset is 4 pixels at every picture size, leaving joints 8 pixels wide in
                    // the band's base colour.
                    canvas.Rect(vec2(x + 4, y + 4), vec2(x + w - 4, y + h - 4), b);
                }
            }
            break;
        }
        case Middle::Sea:
            for (int row = 0; row < 5; ++row) {
                const float y = t * (1.1f + 0.2f * row);
                for (int i = 0; i < 12; ++i) {
                    // Each crest is two strokes spanning 0.09 s, and crests are s / 11, about
                    // 0.091 s, apart, so a row reads as one zigzag line. Odd rows move by half a
                    // crest.
                    const float x = s * (i + (row % 2) * 0.5f) / 11;
                    canvas.Segment(vec2(x, y), vec2(x + s * 0.045f, y - t * 0.05f), s * 0.008f, b);
                    canvas.Segment(vec2(x + s * 0.045f, y - t * 0.05f), vec2(x + s * 0.09f, y),
                                   s * 0.008f, b);
                }
            }
            break;
        // The hills are circles centred below the band, so only their tops show: the first peaks
        // at 2.4 t - 0.95 t = 1.45 t. Their lower parts reach into the floor area and rely on
        // PaintFloor to cover them.
        case Middle::Snow:
            canvas.Circle(vec2(s * 0.2f, t * 2.4f), t * 0.95f, b);
            canvas.Circle(vec2(s * 0.8f, t * 2.5f), t * 1.0f, b);
            canvas.Circle(vec2(s * 0.5f, t * 2.7f), t * 0.95f, b * 0.95f);
            break;
        // Crowns have a diameter of 0.15 s and stand 0.125 s apart, so they overlap into one row.
        // Trunks are drawn after the crowns, and the low strip last, hiding the trunks' feet.
        case Middle::Hedge:
            for (int i = 0; i < 8; ++i) {
                const float x = s * (i + 0.5f) / 8;
                canvas.Circle(vec2(x, t * 1.35f), s * 0.075f, b);
                canvas.Rect(vec2(x - s * 0.015f, t * 1.4f), vec2(x + s * 0.015f, 2 * t), b * 0.6f);
            }
            canvas.Rect(vec2(0, t * 1.8f), vec2(s, 2 * t), b * 0.8f);
            break;
        case Middle::Wallpaper:
            for (int row = 0; row < 4; ++row) {
                for (int col = 0; col < 8; ++col) {
                    // Odd rows move by half a column, giving a staggered pattern. The rows sit at
                    // 1.12, 1.37, 1.62 and 1.87 t, so no star crosses a cut.
                    const vec2 at(s * (col + 0.5f * (row % 2) + 0.25f) / 8,
                                  t * (1.12f + 0.25f * row));
                    canvas.Polygon(StarPoints(at, s * 0.03f, s * 0.013f, 4), b);
                }
            }
            break;
    }
}

void PaintFloor(Canvas& canvas, const DogScene& scene) {
    const float s = static_cast<float>(canvas.Size()), t = Third(canvas.Size());
    // This opaque fill also wipes whatever PaintMiddle left below 2 t, so the floor must be
    // painted after it.
    canvas.Rect(vec2(0, 2 * t), vec2(s, s), scene.floorA);
    const vec3 b = scene.floorB;
    switch (scene.floor) {
        case Floor::Planks:
            for (int row = 0; row < 5; ++row) {
                const float y = 2 * t + row * t / 5;
                canvas.Rect(vec2(0, y), vec2(s, y + s * 0.006f), b);
                for (int i = 0; i < 3; ++i) {
                    // Subtracting the floor keeps only the fraction, which wraps joints back into
                    // the picture. Row 4 with i = 1 gives 0.333 + 0.68 = 1.013, so the joint lands
                    // at about 0.013 s. The 0.17 step keeps joints of neighbouring rows apart.
                    const float x =
                        s * (i / 3.0f + 0.17f * row - std::floor(i / 3.0f + 0.17f * row));
                    canvas.Rect(vec2(x, y), vec2(x + s * 0.006f, y + t / 5), b);
                }
            }
            break;
        case Floor::Tiles: {
            // A quarter of a third makes 12 tiles fill the width exactly; a thirteenth column only
            // guards the right edge. Squares with an even row plus column are left in the base
            // colour.
            const float side = t / 4;
            for (int row = 0; row < 4; ++row) {
                for (int col = 0; col < 13; ++col) {
                    if ((row + col) % 2) {
                        canvas.Rect(vec2(col * side, 2 * t + row * side),
                                    vec2((col + 1) * side, 2 * t + (row + 1) * side), b);
                    }
                }
            }
            break;
        }
        case Floor::Sand: {
            // A generator of its own with a fixed seed, so all sand floors share one grain layout
            // whatever else a scene draws.
            Random random(11);
            for (int i = 0; i < 90; ++i) {
                canvas.Circle(vec2(random.Range(0, s), random.Range(2 * t, s)),
                              s * random.Range(0.004f, 0.01f), b);
            }
            break;
        }
        case Floor::Carpet:
            for (int i = 0; i < 6; ++i) {
                // Stripes of 0.06 t repeat every 0.16 t, the first at 0.08 t and the last ending
                // at 0.94 t, so base colour remains at both edges.
                const float y = 2 * t + t * (0.08f + 0.16f * i);
                canvas.Rect(vec2(0, y), vec2(s, y + t * 0.06f), b);
            }
            break;
        case Floor::Grass:
            for (int i = 0; i < 40; ++i) {
                const float x = s * (i + 0.5f) / 40;
                // All blades stand on the bottom edge, and i % 3 sets the tip at 2 t, 2.2 t or 2.4
                // t. The tallest just touch the cut.
                canvas.Polygon(
                    {{x - s * 0.012f, s}, {x + s * 0.012f, s}, {x, 2 * t + t * 0.2f * (i % 3)}}, b);
            }
            break;
        case Floor::Leaves: {
            Random random(5);
            for (int i = 0; i < 30; ++i) {
                const vec2 at(random.Range(0, s), random.Range(2 * t, s));
                // Five-pointed stars with a random turn of up to 3 radians stand in for leaves.
                // Centres stay inside the floor, but a star near 2 t can poke slightly into the
                // middle band.
                canvas.Polygon(StarPoints(at, s * 0.025f, s * 0.012f, 5, random.Range(0, 3)), b);
            }
            break;
        }
    }
}

// The position in this list is the picture's file number, so inserting or moving a scene renumbers
// the files after it. Entry 0 also supplies the set for the chapter card.
std::vector<DogScene> DogScenes() {
    const char* face = "1f436";
    const char* dog = "1f415";
    const char* poodle = "1f429";
    const char* guide = "1f9ae";
    // A joined emoji: 200d is the zero width joiner, which merges the dog and the vest into one
    // picture.
    const char* service = "1f415-200d-1f9ba";
    const char* wolf = "1f43a";
    return {
        {face,
         false,
         0.5f,
         0.56f,
         0.74f,
         Sky::Sun,
         Hex(0x2f8fe0),
         Hex(0x8fd0ff),
         Middle::Meadow,
         Hex(0x2e9e3e),
         Hex(0x1d6b28),
         Floor::Planks,
         Hex(0x8a5a2b),
         Hex(0x5a3514),
         {{"2600", 0.86f, 0.13f, 0.2f},
          {"1f9b4", 0.84f, 0.86f, 0.2f},
          {"1f33c", 0.1f, 0.6f, 0.12f}}},
        {dog,
         false,
         0.52f,
         0.52f,
         0.9f,
         Sky::Clouds,
         Hex(0xff8a3d),
         Hex(0xffd27a),
         Middle::Fence,
         Hex(0x147a78),
         Hex(0xf4f4f0),
         Floor::Tiles,
         Hex(0xd83a3a),
         Hex(0xfaf2e6),
         {{"2601", 0.18f, 0.12f, 0.22f},
          {"2601", 0.78f, 0.16f, 0.16f},
          {"1f3be", 0.12f, 0.87f, 0.16f}}},
        {poodle,
         false,
         0.5f,
         0.55f,
         0.86f,
         Sky::Night,
         Hex(0x0c1440),
         Hex(0x2a3a8a),
         Middle::Bricks,
         Hex(0x3b1010),
         Hex(0x9c3a2a),
         Floor::Carpet,
         Hex(0x6a2a9a),
         Hex(0xe0b4ff),
         {{"1f319", 0.85f, 0.14f, 0.2f},
          {"2b50", 0.6f, 0.16f, 0.12f},
          {"1f9f8", 0.12f, 0.84f, 0.18f}}},
        {guide,
         false,
         0.5f,
         0.55f,
         0.9f,
         Sky::Rainbow,
         Hex(0xbfe8ff),
         Hex(0xeaf8ff),
         Middle::Hedge,
         Hex(0x9ee07a),
         Hex(0x2d7a2a),
         Floor::Sand,
         Hex(0xf0d58a),
         Hex(0xb08a40),
         {{"1f308", 0.5f, 0.15f, 0.42f},
          {"1f98b", 0.12f, 0.5f, 0.12f},
          {"1f98b", 0.88f, 0.45f, 0.1f, true}}},
        {service,
         true,
         0.5f,
         0.55f,
         0.9f,
         Sky::Clouds,
         Hex(0x5a7a9a),
         Hex(0xa9c4dc),
         Middle::Wallpaper,
         Hex(0xf2c230),
         Hex(0xffffff),
         Floor::Tiles,
         Hex(0x1c4aa0),
         Hex(0xf4f8ff),
         {{"1f3e0", 0.14f, 0.2f, 0.22f},
          {"2601", 0.8f, 0.12f, 0.18f},
          {"1f9b4", 0.86f, 0.88f, 0.16f}}},
        {wolf,
         false,
         0.5f,
         0.55f,
         0.72f,
         Sky::Night,
         Hex(0x1a0a3a),
         Hex(0x5a2a8a),
         Middle::Snow,
         Hex(0x27405e),
         Hex(0xf4faff),
         Floor::Leaves,
         Hex(0x14341e),
         Hex(0x3e7a48),
         {{"1f319", 0.15f, 0.14f, 0.22f, true},
          {"1f384", 0.87f, 0.52f, 0.2f},
          {"2744", 0.12f, 0.82f, 0.14f}}},
        {face,
         true,
         0.5f,
         0.6f,
         0.66f,
         Sky::Sunset,
         Hex(0xffe14a),
         Hex(0xff9a2a),
         Middle::Wallpaper,
         Hex(0xd4264f),
         Hex(0xffd0dc),
         Floor::Carpet,
         Hex(0xb01030),
         Hex(0xffcc33),
         {{"1f451", 0.5f, 0.25f, 0.26f},
          {"1f388", 0.12f, 0.24f, 0.2f},
          {"1f389", 0.86f, 0.84f, 0.2f}}},
        {dog,
         true,
         0.5f,
         0.5f,
         0.9f,
         Sky::Sun,
         Hex(0x56c6ff),
         Hex(0xd8f4ff),
         Middle::Sea,
         Hex(0x0a6ab8),
         Hex(0x9fe2ff),
         Floor::Sand,
         Hex(0xf6dc96),
         Hex(0xd2a64a),
         {{"2600", 0.14f, 0.13f, 0.2f},
          {"1f334", 0.88f, 0.42f, 0.24f},
          {"26bd", 0.86f, 0.87f, 0.16f}}},
        {poodle,
         true,
         0.5f,
         0.54f,
         0.86f,
         Sky::Clouds,
         Hex(0xff9ccf),
         Hex(0xffe0f0),
         Middle::Meadow,
         Hex(0x7a2a6a),
         Hex(0xd66ab0),
         Floor::Grass,
         Hex(0x2a6a1a),
         Hex(0x7acc3a),
         {{"2601", 0.2f, 0.14f, 0.2f},
          {"1f337", 0.1f, 0.55f, 0.14f},
          {"1f43e", 0.82f, 0.86f, 0.18f}}},
        {face,
         false,
         0.5f,
         0.6f,
         0.66f,
         Sky::Night,
         Hex(0x003a3a),
         Hex(0x0a7a70),
         Middle::Bricks,
         Hex(0xe6e0d0),
         Hex(0xc24a2a),
         Floor::Planks,
         Hex(0x402010),
         Hex(0xc89060),
         {{"1f3a9", 0.5f, 0.2f, 0.3f},
          {"2b50", 0.14f, 0.14f, 0.12f},
          {"1f9b4", 0.14f, 0.86f, 0.18f}}},
        {guide,
         true,
         0.5f,
         0.55f,
         0.9f,
         Sky::Sunset,
         Hex(0xd2501e),
         Hex(0xffb25a),
         Middle::Hedge,
         Hex(0xffe7a0),
         Hex(0xc0661a),
         Floor::Leaves,
         Hex(0x7a3a10),
         Hex(0xf09a2a),
         {{"2600", 0.85f, 0.14f, 0.2f},
          {"1f342", 0.14f, 0.45f, 0.14f},
          {"1f3be", 0.85f, 0.86f, 0.14f}}},
    };
}

// Paints from back to front. Sky, middle and floor must keep this order because each covers what
// the one before spilled over its lower cut.
void PaintDog(Canvas& canvas, Tools& tools, const DogScene& scene) {
    const float s = static_cast<float>(canvas.Size());
    PaintSky(canvas, scene);
    PaintMiddle(canvas, scene);
    PaintFloor(canvas, scene);
    // A soft shadow under the dog ties it to the floor.
    const vec2 feet(scene.dogX * s, (scene.dogY + scene.dogSide * 0.42f) * s);
    canvas.Fill(
        feet - vec2(s * 0.35f, s * 0.06f), feet + vec2(s * 0.35f, s * 0.06f),
        [&](vec2 p) {
            // Scaling by the two radii turns the ellipse into a unit circle, so length 1 is the
            // rim. The next line converts back to rough pixels for the cover ramp. Since the
            // shadow is much wider than tall, the fade is about 8 pixels long at its left and
            // right ends and about 1 at the top and bottom.
            const vec2 d = (p - feet) / vec2(s * 0.33f, s * 0.045f);
            return (glm::length(d) - 1) * s * 0.04f;
        },
        vec3(0), 0.3f);
    for (const Prop& prop : scene.props) {
        // Codes are compared as strings, since comparing two char pointers would compare
        // addresses. These two codes are left for the last loop; a new hat needs adding to both
        // tests, or it is drawn behind the dog or twice.
        if (prop.code == std::string("1f451") || prop.code == std::string("1f3a9")) continue;
        Emoji(canvas, tools, prop.code, vec2(prop.x, prop.y) * s, prop.side * s, prop.mirror);
    }
    // Drawn after the ordinary props, so the dog overlaps any it touches.
    Emoji(canvas, tools, scene.dog, vec2(scene.dogX, scene.dogY) * s, scene.dogSide * s,
          scene.mirror);
    // Hats go on top of the dog.
    for (const Prop& prop : scene.props) {
        if (prop.code != std::string("1f451") && prop.code != std::string("1f3a9")) continue;
        Emoji(canvas, tools, prop.code, vec2(prop.x, prop.y) * s, prop.side * s, prop.mirror);
    }
}

// ---- SprayPaints: our own seeded graffiti.

std::vector<vec2> StencilShape(int kind, vec2 c, float r) {
    std::vector<vec2> points;
    // Returns a closed outline around c, mostly within r of it, with y growing downwards. The
    // remainder accepts any non-negative kind; 6 has no case of its own and gets the default
    // diamond.
    switch (kind % 11) {
        case 0:
            return StarPoints(c, r, r * 0.45f, 5);
        case 1:  // heart
            for (int i = 0; i < 64; ++i) {
                const float a = static_cast<float>(i) / 64 * 2 * static_cast<float>(M_PI);
                // The cube keeps the sine's sign, so x runs from -16 to 16, which the division by
                // 16 below turns into -r to r.
                const float x = 16 * std::pow(std::sin(a), 3.0f);
                const float y =
                    13 * std::cos(a) - 5 * std::cos(2 * a) - 2 * std::cos(3 * a) - std::cos(4 * a);
                // y is flipped for the canvas. The curve reaches from about 12 down to -17, and
                // taking off 2 more after the flip makes that about -14 to 15, so the heart sits
                // near c.
                points.push_back(c + vec2(x, -y - 2) * (r / 16));
            }
            return points;
        case 2:  // lightning bolt
            // Corners are offsets in units of r, listed in order around the outline. Changing the
            // order would make edges cross, and the even-odd rule would then leave holes.
            for (vec2 p :
                 {vec2(0.15f, -1), vec2(-0.55f, 0.12f), vec2(-0.05f, 0.12f), vec2(-0.25f, 1),
                  vec2(0.55f, -0.2f), vec2(0.05f, -0.2f), vec2(0.35f, -1)}) {
                points.push_back(c + p * r);
            }
            return points;
        case 3:  // crown
            for (vec2 p :
                 {vec2(-0.85f, 0.75f), vec2(-0.95f, -0.7f), vec2(-0.45f, -0.1f), vec2(0, -0.95f),
                  vec2(0.45f, -0.1f), vec2(0.95f, -0.7f), vec2(0.85f, 0.75f)}) {
                points.push_back(c + p * r);
            }
            return points;
        case 4:  // arrow up
            for (vec2 p : {vec2(0, -1), vec2(0.8f, -0.15f), vec2(0.32f, -0.15f), vec2(0.32f, 1),
                           vec2(-0.32f, 1), vec2(-0.32f, -0.15f), vec2(-0.8f, -0.15f)}) {
                points.push_back(c + p * r);
            }
            return points;
        case 5:
            return StarPoints(c, r, r * 0.7f, 12);  // burst
        case 7:                                     // plus
            for (vec2 p :
                 {vec2(-0.3f, -0.9f), vec2(0.3f, -0.9f), vec2(0.3f, -0.3f), vec2(0.9f, -0.3f),
                  vec2(0.9f, 0.3f), vec2(0.3f, 0.3f), vec2(0.3f, 0.9f), vec2(-0.3f, 0.9f),
                  vec2(-0.3f, 0.3f), vec2(-0.9f, 0.3f), vec2(-0.9f, -0.3f), vec2(-0.3f, -0.3f)}) {
                points.push_back(c + p * r);
            }
            return points;
        case 8:
            return StarPoints(c, r, r * 0.38f, 8, 0.2f);  // compass star
        case 9:                                           // hexagon
            for (int i = 0; i < 6; ++i) {
                const float a = static_cast<float>(i) * static_cast<float>(M_PI) / 3;
                // The first corner points right and the rest follow every 60 degrees, so the top
                // and bottom edges are level.
                points.push_back(c + r * 0.92f * vec2(std::cos(a), std::sin(a)));
            }
            return points;
        case 10:  // triangle, point down
            for (vec2 p : {vec2(-0.95f, -0.75f), vec2(0.95f, -0.75f), vec2(0, 0.95f)})
                points.push_back(c + p * r);
            return points;
        default:  // diamond
            for (vec2 p : {vec2(0, -1), vec2(0.7f, -0.35f), vec2(0, 1), vec2(-0.7f, -0.35f)})
                points.push_back(c + p * r);
            return points;
    }
}

// Order matters: the third band and the stencil fill draw from the first seven entries only, while
// strokes and splatter use all ten. The near-black and near-white entries sit after the seventh
// for that reason.
const vec3 kSprayColours[] = {Hex(0xff2e63), Hex(0x08d9d6), Hex(0xffde03), Hex(0x3d5afe),
                              Hex(0x00e676), Hex(0xff6d00), Hex(0xd500f9), Hex(0x111111),
                              Hex(0xfafafa), Hex(0x76ff03)};

// A curvy thick line from left to right, soft at its edge like spray.
void SprayStroke(Canvas& canvas, Random& random, vec2 from, vec2 to, float width, vec3 colour,
                 std::vector<vec2>* dripsFrom) {
    // wave is the sideways swing in pixels, up to 12% of the picture either way. turns counts half
    // waves, because it is multiplied by pi below.
    const float wave = random.Range(-0.12f, 0.12f) * canvas.Size(), turns = random.Range(1, 2.5f);
    vec2 last = from;
    for (int i = 1; i <= 40; ++i) {
        const float t = i / 40.0f;
        // The offset is zero at the start, so the stroke leaves from `from`, but at t = 1 it is
        // wave * sin(turns * pi), so the end can lie above or below `to`.
        const vec2 p = glm::mix(from, to, t) + vec2(0, wave * std::sin(t * turns * 3.14159f));
        // The wide faint pass comes before the solid one. The next piece's halo falls partly on
        // this core, which doesn't show because both have the same colour.
        canvas.Segment(last, p, width * 1.35f, colour, 0.18f);
        canvas.Segment(last, p, width, colour);
        // Picks steps 4, 13, 22, 31 and 40, five drip starts per stroke, placed below the centre
        // line but still inside the paint. A null dripsFrom skips the collecting.
        if (dripsFrom && i % 9 == 4) dripsFrom->push_back(p + vec2(0, width * 0.6f));
        last = p;
    }
}

// Runs straight down for 5% to 22% of the picture and ends in a bead wider than the line.
void Drip(Canvas& canvas, Random& random, vec2 from, vec3 colour, float width) {
    const float length = random.Range(0.05f, 0.22f) * canvas.Size();
    const vec2 end = from + vec2(0, length);
    canvas.Segment(from, end, width, colour);
    canvas.Circle(end, width * 1.6f, colour);
}

void PaintSpray(Canvas& canvas, int index, std::uint32_t seed) {
    // One generator feeds the whole picture, so adding, removing or moving a draw changes
    // everything random that comes after it.
    Random random(seed);
    const float s = static_cast<float>(canvas.Size()), t = Third(canvas.Size());
    // Three bands from colours far apart on the palette; a dark one in the middle
    // or at the ends, so neighbours always differ in brightness too.
    const vec3 darks[] = {Hex(0x1b1b2f), Hex(0x2b193d), Hex(0x0f3d3e), Hex(0x3a0ca3),
                          Hex(0x222222)};
    const vec3 lights[] = {Hex(0xf8f3e6), Hex(0xffd6e0), Hex(0xd8f3dc),
                           Hex(0xfff3b0), Hex(0xcaf0f8), Hex(0xe0e0e0)};
    const bool darkMiddle = index % 2 == 0;
    // The ranges must match the array sizes, as Int leaves out its upper bound: 6 lights, 5 darks.
    // Even indexes give light over dark, odd ones dark over light, and the bottom band is always
    // one of the first seven spray colours.
    const vec3 bands[3] = {darkMiddle ? lights[random.Int(0, 6)] : darks[random.Int(0, 5)],
                           darkMiddle ? darks[random.Int(0, 5)] : lights[random.Int(0, 6)],
                           kSprayColours[random.Int(0, 7)]};
    for (int band = 0; band < 3; ++band)
        canvas.Rect(vec2(0, band * t), vec2(s, (band + 1) * t), bands[band]);
    // Wall texture: bricks in the top band, tiles of concrete below.
    for (int row = 0; row < 4; ++row) {
        for (int col = -1; col < 7; ++col) {
            const float x = (col + (row % 2) * 0.5f) * s / 6, y = row * t / 4;
            // Bricks are slightly darker than the band, so the untouched band colour shows as
            // joints 6 pixels wide. Column -1 fills the left edge of the shifted rows.
            canvas.Rect(vec2(x + 3, y + 3), vec2(x + s / 6 - 3, y + t / 4 - 3), bands[0] * 0.9f);
        }
    }
    for (int col = 0; col < 4; ++col)
        canvas.Rect(vec2(col * s / 4, t), vec2(col * s / 4 + 3, 2 * t), bands[1] * 1.3f, 0.5f);

    // Drip starts are only collected here and drawn after the stencil, so the paint runs over the
    // shape and not under it.
    std::vector<vec2> drips;
    // Int(0, 3) yields 0 to 2, so there are 3 to 5 strokes.
    const int strokes = 3 + random.Int(0, 3);
    for (int i = 0; i < strokes; ++i) {
        const float y = random.Range(0.1f, 0.9f) * s;
        // Strokes begin and end 20 pixels outside the picture, so they cross its full width.
        SprayStroke(canvas, random, vec2(-20, y), vec2(s + 20, random.Range(0.1f, 0.9f) * s),
                    random.Range(0.012f, 0.03f) * s, kSprayColours[random.Int(0, 10)], &drips);
    }
    // The stencil: one big shape across all three bands, with a hard outline.
    const vec2 centre(s * random.Range(0.42f, 0.58f), s * 0.52f);
    // A centre at 0.52 s and a radius of 0.4 s let the shape reach over both cuts, at about 0.333
    // s and 0.667 s.
    const auto shape = StencilShape(index, centre, s * 0.4f);
    // Steps of 3 modulo 7 visit all seven colours once for indexes 0 to 6: 1, 4, 0, 3, 6, 2, 5.
    // From 7 on, the added 2 shifts the cycle, so index 7 gets colour 3 where index 0 had 1.
    const vec3 fill = kSprayColours[((index * 3 + 1) % 7 + (index >= 7 ? 2 : 0)) % 7];
    // Three layers from wide to narrow: a faint rim, the solid outline and the fill. Each hides
    // the inner part of the one before, so the order can't change.
    canvas.PolygonGrown(shape, s * 0.035f, vec3(0.05f), 0.25f);
    canvas.PolygonGrown(shape, s * 0.018f, vec3(0.05f));
    canvas.Polygon(shape, fill);
    // A highlight stripe inside the stencil, cut by it.
    canvas.FillPainted(
        centre - s * 0.4f, centre + s * 0.4f,
        [&](vec2 p) {
            // The maximum of two distances is their overlap: the shape shrunk by 0.03 s, and
            // diagonal stripes repeating every 0.12 s. At s = 1000, p.x + p.y = 980 gives 1980 mod
            // 120 = 60, then 0 - 12 = -12, the middle of a stripe.
            return std::max(PolygonDistance(p, shape) + s * 0.03f,
                            std::abs(std::fmod(p.x + p.y + s, s * 0.12f) - s * 0.06f) - s * 0.012f);
        },
        [](vec2) { return vec3(1); }, 0.35f);
    // Every second corner drips; for the star shapes these are the outer tips.
    for (size_t i = 0; i < shape.size(); i += 2) drips.push_back(shape[i] + vec2(0, s * 0.02f));
    for (const vec2& from : drips) {
        // Skips starts close to the top edge and those too low to leave room for a run. Drips from
        // the strokes also take the darkened fill colour, not their stroke's.
        if (from.y > s * 0.05f && from.y < s * 0.85f)
            Drip(canvas, random, from, fill * 0.8f, s * 0.006f);
    }
    // Splatter in two colours around a few centres.
    for (int burst = 0; burst < 3; ++burst) {
        const vec2 at(random.Range(0.1f, 0.9f) * s, random.Range(0.1f, 0.9f) * s);
        const vec3 colour = kSprayColours[random.Int(0, 10)];
        for (int i = 0; i < 60; ++i) {
            // Squaring the random number crowds drops near the centre: half of them land within
            // 0.25 * 0.25 s = 0.0625 s, though the farthest reach 0.25 s.
            const float angle = random.Range(0, 6.283f),
                        distance = std::pow(random.Next(), 2.0f) * s * 0.25f;
            canvas.Circle(at + distance * vec2(std::cos(angle), std::sin(angle)),
                          random.Range(0.002f, 0.012f) * s, colour);
        }
    }
}

// ---- Letters: one big display letter on patterned bands.

using Pattern = std::function<bool(vec2)>;

// Returns a test that is true where the second colour goes. s is captured by value because the
// function outlives this call. Positions must not be negative, as fmod and the casts would mirror
// the pattern around zero; the canvas passes only pixel centres inside the picture.
Pattern BandPattern(int kind, float s) {
    switch (kind % 4) {
        case 0:
            return
                [s](vec2 p) { return std::fmod(p.x + p.y, s * 0.08f) < s * 0.035f; };  // diagonal
        case 1:
            return [s](vec2 p) {
                // Folds the plane into cells of 0.07 s and measures from the cell's middle, so one
                // circle test draws every dot.
                const vec2 cell = glm::mod(p, vec2(s * 0.07f)) - s * 0.035f;
                return glm::length(cell) < s * 0.018f;
            };  // dots
        case 2:
            return [s](vec2 p) {
                // Cells are a sixteenth of the picture, 16 to a side, and the parity of column
                // plus row picks the colour.
                const int x = static_cast<int>(p.x / (s * 0.0625f)),
                          y = static_cast<int>(p.y / (s * 0.0625f));
                return (x + y) % 2 == 0;
            };  // checks
        default:
            return [s](vec2 p) {
                // A triangle wave between 0 and 0.04 s. Added to y, it bends level stripes into
                // zigzags.
                const float zig = std::abs(std::fmod(p.x, s * 0.08f) - s * 0.04f);
                return std::fmod(p.y + zig, s * 0.07f) < s * 0.03f;
            };  // zigzag
    }
}

void PaintLetter(Canvas& canvas, Tools& tools, int index, const std::string& text) {
    const float s = static_cast<float>(canvas.Size()), t = Third(canvas.Size());
    const vec3 pairs[][2] = {{Hex(0x1d3557), Hex(0x457b9d)}, {Hex(0xffb703), Hex(0xfb8500)},
                             {Hex(0x2a9d8f), Hex(0x8ae0d4)}, {Hex(0xe63946), Hex(0xff8fa3)},
                             {Hex(0x3a0ca3), Hex(0x7b6cf6)}, {Hex(0xf1fa8c), Hex(0xc9d64a)},
                             {Hex(0x111111), Hex(0x444444)}, {Hex(0xf8f8f8), Hex(0xd0d0d0)},
                             {Hex(0x6a040f), Hex(0xd00000)}, {Hex(0x80ed99), Hex(0x38b000)},
                             {Hex(0xff70a6), Hex(0xffd6e8)}};
    for (int band = 0; band < 3; ++band) {
        // The bands use pairs 0, 3 and 6 steps on from index * 4, and the letter below uses 9
        // steps, so all four differ modulo 11. Index 2 gives 8, 0 and 3 for the bands and 6 for
        // the letter.
        const auto& pair = pairs[(index * 4 + band * 3) % 11];
        // Consecutive kinds modulo 4 give the three bands three different patterns.
        const Pattern pattern = BandPattern(index + band, s);
        canvas.FillPainted(
            vec2(0, band * t), vec2(s, (band + 1) * t),
            [&](vec2 p) { return std::max(band * t - p.y, p.y - (band + 1) * t); },
            [&](vec2 p) { return pattern(p) ? pair[1] : pair[0]; });
        // A dark line centred on the band's lower edge hides the seam. For the last band, half of
        // it falls outside the picture.
        canvas.Rect(vec2(0, (band + 1) * t - s * 0.008f), vec2(s, (band + 1) * t + s * 0.008f),
                    vec3(0.05f));
    }
    // The letters, with a drop shadow and a dark outline from shifted copies.
    // Sized and centred by the ink's own box, so letters with tails fit too.
    std::vector<GlyphMask> glyphs;
    glm::ivec2 inkLow, inkHigh;
    // Rebuilds glyphs and the ink box for one pixel height, so each call replaces the previous
    // layout. The box is the union of all glyph boxes along the advancing pen.
    auto layOut = [&](int pixelHeight) {
        glyphs.clear();
        // Starts inside out, so the first glyph sets both corners.
        inkLow = glm::ivec2(1 << 20);
        inkHigh = glm::ivec2(-(1 << 20));
        int pen = 0;
        for (char c : text) {
            // Each char is taken as one code point, which suits plain ASCII text.
            glyphs.push_back(tools.font.Glyph(static_cast<char32_t>(c), pixelHeight));
            const GlyphMask& g = glyphs.back();
            inkLow = glm::min(inkLow, glm::ivec2(pen + g.left, g.top));
            inkHigh = glm::max(inkHigh, glm::ivec2(pen + g.left + g.width, g.top + g.height));
            pen += g.advance;
        }
    };
    // The first pass only measures. Its ink size is copied before the second pass overwrites the
    // box, and that pass picks the height at which the ink fills 80% of the height or 90% of the
    // width, whichever comes first. With s = 1000 and ink 500 by 700, min(1.143, 1.8) gives a
    // height of 1142. The text must leave some ink, as its size is a divisor.
    layOut(static_cast<int>(s));
    const vec2 ink(inkHigh - inkLow);
    layOut(static_cast<int>(s * std::min(0.8f * s / ink.y, 0.9f * s / ink.x)));
    // Centres the ink, then steps back by inkLow to find where the pen starts. At size 1000, ink
    // from (40, 200) to (640, 1000) should begin at (200, 100), so the pen starts at (160, -100).
    const glm::ivec2 pen0 =
        glm::ivec2((glm::ivec2(static_cast<int>(s)) - (inkHigh - inkLow)) / 2) - inkLow;
    const vec3 fill = pairs[(index * 4 + 9) % 11][0], inner = pairs[(index * 4 + 9) % 11][1];
    const float outline = s * 0.016f;
    // Replays the pen movement of layOut for each drawing pass, so shadow, outline and fill line
    // up. It must advance the same way as layOut does.
    auto each = [&](auto draw) {
        glm::ivec2 pen = pen0;
        for (const GlyphMask& glyph : glyphs) {
            draw(glyph, pen + glm::ivec2(glyph.left, glyph.top));
            pen.x += glyph.advance;
        }
    };
    // Shadows and outlines of all glyphs go down before any fill; in a single pass the next
    // letter's outline would cut into the previous letter's face.
    each([&](const GlyphMask& g, glm::ivec2 at) {
        canvas.Mask(
            g.cover, g.width, g.height, at + glm::ivec2(static_cast<int>(s * 0.03f)),
            [](vec2) { return vec3(0); }, 0.45f);
        // Sixteen copies, 22.5 degrees apart on a circle of radius 0.016 s. At size 1000 that is
        // 16 pixels with neighbours about 6 apart, close enough to merge into one outline.
        for (int i = 0; i < 16; ++i) {
            const float a = i * 3.14159f / 8;
            const glm::ivec2 shift(static_cast<int>(std::round(outline * std::cos(a))),
                                   static_cast<int>(std::round(outline * std::sin(a))));
            canvas.Mask(g.cover, g.width, g.height, at + shift, [](vec2) { return vec3(0.04f); });
        }
    });
    // The same pattern kind as the bottom band, but 1.6 times larger and in the letter's own
    // colours, so it stands apart.
    const Pattern stripes = BandPattern(index + 2, s * 1.6f);
    each([&](const GlyphMask& g, glm::ivec2 at) {
        canvas.Mask(g.cover, g.width, g.height, at,
                    [&](vec2 p) { return stripes(p) ? inner : fill; });
    });
}

// ---- Output

void Save(const Canvas& canvas, const std::filesystem::path& file) {
    // Makes the chapter folder on first use and does nothing if it exists. A failure here throws,
    // while a failed PNG write goes to Stop with its message.
    std::filesystem::create_directories(file.parent_path());
    std::string error;
    if (!Engine::SavePng(file.string(), *canvas.ToTexture(), &error)) Stop(error);
    std::printf("%s\n", file.string().c_str());
}

std::string Numbered(int index) {
    char name[16];
    // Two digits keep the files in order when sorted by name: 3 becomes 03.png.
    std::snprintf(name, sizeof name, "%02d.png", index);
    return name;
}

}  // namespace
}  // namespace PictureMaker

int main(int argc, char** argv) {
    using namespace PictureMaker;
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: picture_maker TWEMOJI_SVG_DIR FONT_FILE OUTPUT_DIR SIZE\n"
                     "  writes OUTPUT_DIR/<chapter>/00.png.. and card.png\n");
        return 2;
    }
    const std::filesystem::path out = argv[3];
    // atoi gives 0 for text that isn't a number, which the range check on the next line then
    // rejects.
    const int size = std::atoi(argv[4]);
    if (size < 64 || size > 4096) Stop("SIZE must be from 64 to 4096");
    EmojiSource emoji(argv[1], std::filesystem::temp_directory_path() / "picture_maker_emoji");
    FontSource font(argv[2]);
    Tools tools{emoji, font};
    // A chapter card is shown about as large as a level's picture on a big
    // phone, so it is drawn at the same size.
    const int card = size;

    const auto dogs = DogScenes();
    for (int i = 0; i < kPictures; ++i) {
        // A new canvas per picture, so nothing carries over from the one before.
        Canvas canvas(size);
        PaintDog(canvas, tools, dogs[static_cast<size_t>(i)]);
        Save(canvas, out / "Dogs" / Numbered(i));
    }
    {
        // Works on a copy of scene 0, so changing its props leaves the numbered pictures' list
        // alone.
        DogScene cover = dogs[0];
        cover.props = {{"1f43e", 0.15f, 0.15f, 0.18f}, {"1f43e", 0.85f, 0.85f, 0.18f, true}};
        Canvas canvas(card);
        PaintDog(canvas, tools, cover);
        Save(canvas, out / "Dogs" / "card.png");
    }
    for (int i = 0; i < kPictures; ++i) {
        Canvas canvas(size);
        // Each picture has its own fixed seed, 1000 to 1010, so one can be changed without
        // touching the others.
        PaintSpray(canvas, i, 1000u + static_cast<std::uint32_t>(i));
        Save(canvas, out / "SprayPaints" / Numbered(i));
    }
    {
        Canvas canvas(card);
        // Index 5 selects the burst shape and its fill, while a seed outside the numbered range
        // gives it a different wall and strokes from picture 5.
        PaintSpray(canvas, 5, 77u);
        Save(canvas, out / "SprayPaints" / "card.png");
    }
    for (int i = 0; i < kPictures; ++i) {
        Canvas canvas(size);
        PaintLetter(canvas, tools, i, std::string(1, kLetters[i]));
        Save(canvas, out / "Letters" / Numbered(i));
    }
    {
        Canvas canvas(card);
        // Three letters share the card; layOut shrinks them together to fit the width and height
        // limits. Index 3 sets the same colours and patterns as picture 3.
        PaintLetter(canvas, tools, 3, "ABC");
        Save(canvas, out / "Letters" / "card.png");
    }
    return 0;
}

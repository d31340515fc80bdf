#include "scenes/icons.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/engine/math.h"

namespace Scenes {

namespace {

using Engine::Vec2;
using Engine::Vec3;

// Not a power of two, like the chapter cards beside them: a software
// rasteriser compiles a shader variant for each kind of texture it samples
// (power-of-two sides or not), and a first start would wait for one more.
// A multiple of the painting's blocks.
constexpr int kSize = 120;
constexpr float kPi = 3.14159265f;

// Distances in icon units: the icon spans [-1, 1] on both axes, y down.
float Box(Vec2 p, Vec2 centre, Vec2 half, float round = 0) {
    const Vec2 d = glm::abs(p - centre) - half + round;
    return glm::length(glm::max(d, Vec2(0))) + std::min(std::max(d.x, d.y), 0.0f) - round;
}
float Circle(Vec2 p, Vec2 centre, float radius) { return glm::length(p - centre) - radius; }
// A hexagon with flat top and bottom, `r` from the centre to each side.
float Hexagon(Vec2 p, float r) {
    p = glm::abs(p);
    return std::max(p.x * 0.866f + p.y * 0.5f, p.y) - r;
}
float Segment(Vec2 p, Vec2 a, Vec2 b, float radius) {
    const Vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - radius;
}
// A star's outline, its corners worked out once rather than per pixel.
class Star {
public:
    Star(float outer, float inner, int points) {
        for (int i = 0; i < points * 2; ++i) {
            const float a = static_cast<float>(i) * kPi / points;
            const float r = i % 2 == 0 ? outer : inner;
            corners_.push_back(r * Vec2(std::sin(a), -std::cos(a)));
        }
    }
    // Polygon distance over the outline, negative inside.
    float operator()(Vec2 p) const {
        const std::vector<Vec2>& v = corners_;
        float best = 1e9f;
        bool inside = false;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            const Vec2 e = v[j] - v[i], w = p - v[i];
            const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
            best = std::min(best, glm::dot(b, b));
            if ((v[i].y > p.y) != (v[j].y > p.y) &&
                p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
                inside = !inside;
        }
        return (inside ? -1.0f : 1.0f) * std::sqrt(best);
    }

private:
    std::vector<Vec2> corners_;
};

struct Layer {
    std::function<float(Vec2)> distance;
    Vec3 colour;
    // The distance changes no faster than the point moves (true of the
    // shapes above and their unions, cuts and moves), so one look at a
    // block's middle can tell that all of the block is in or out.
    bool steady = true;
};

// Each pixel covers as much of each layer as lies within half a pixel of
// its edge, over the layers below. Pixels are painted in blocks: a steady
// layer the whole block is in or out of is not looked at per pixel (most of
// an icon is plain inside or outside), which paints the same pixels in a
// fraction of the time.
void Paint(const std::vector<Layer>& layers, Engine::Texture& texture) {
    texture.width = texture.height = kSize;
    texture.pixels.assign(static_cast<size_t>(kSize * kSize * 4), 0);
    const float pixel = 2.0f / kSize;
    constexpr int kBlock = 8;
    // From a block's middle to its farthest pixel centre, and a margin for
    // rounding, so "out" and "in" mean a cover of exactly 0 and 1.
    const float reach = std::sqrt(2.0f) * (kBlock - 1) / 2 * pixel;
    const float sure = 0.5f * pixel + reach + 0.01f * pixel;
    enum class Cover { Out, In, Each };
    std::vector<Cover> covers(layers.size());
    for (int by = 0; by < kSize; by += kBlock) {
        for (int bx = 0; bx < kSize; bx += kBlock) {
            const Vec2 middle((bx + kBlock / 2.0f) * pixel - 1, (by + kBlock / 2.0f) * pixel - 1);
            for (size_t i = 0; i < layers.size(); ++i) {
                covers[i] = Cover::Each;
                if (!layers[i].steady) continue;
                const float d = layers[i].distance(middle);
                if (d >= sure) covers[i] = Cover::Out;
                if (d <= -sure) covers[i] = Cover::In;
            }
            for (int y = by; y < by + kBlock; ++y) {
                for (int x = bx; x < bx + kBlock; ++x) {
                    const Vec2 p((x + 0.5f) * pixel - 1, (y + 0.5f) * pixel - 1);
                    Vec3 colour(0);
                    float alpha = 0;
                    for (size_t i = 0; i < layers.size(); ++i) {
                        const float cover =
                            covers[i] == Cover::Out ? 0.0f
                            : covers[i] == Cover::In
                                ? 1.0f
                                : std::clamp(0.5f - layers[i].distance(p) / pixel, 0.0f, 1.0f);
                        colour = glm::mix(colour, layers[i].colour, alpha > 0 ? cover : 1.0f);
                        alpha = alpha + cover * (1 - alpha);
                    }
                    std::uint8_t* out = &texture.pixels[static_cast<size_t>((y * kSize + x) * 4)];
                    for (int c = 0; c < 3; ++c)
                        out[c] = static_cast<std::uint8_t>(std::clamp(colour[c], 0.0f, 1.0f) * 255);
                    out[3] = static_cast<std::uint8_t>(alpha * 255);
                }
            }
        }
    }
}

// Icons painted ahead of their first draw, by name; empty while painting.
struct Ahead {
    std::mutex mutex;
    std::condition_variable painted;
    std::map<std::string, std::optional<Engine::Texture>> icons;
};

Ahead& PaintedAhead() {
    static Ahead ahead;
    return ahead;
}

// Takes the icon's pixels if they were painted ahead, waiting for a paint
// under way rather than painting it twice.
bool TakeAhead(const std::string& name, Engine::Texture& into) {
    Ahead& ahead = PaintedAhead();
    std::unique_lock<std::mutex> lock(ahead.mutex);
    auto found = ahead.icons.find(name);
    if (found == ahead.icons.end()) return false;
    ahead.painted.wait(lock, [&] { return found->second.has_value(); });
    into = std::move(*found->second);
    ahead.icons.erase(found);
    return true;
}

// The layers of the icon of that name; none for an unknown name.
std::vector<Layer> Layers(const std::string& name) {
    const Vec3 white(1);
    if (name == "pause") {
        return std::vector<Layer>({{[](Vec2 p) {
                                        return std::min(Box(p, {-0.3f, 0}, {0.15f, 0.6f}, 0.08f),
                                                        Box(p, {0.3f, 0}, {0.15f, 0.6f}, 0.08f));
                                    },
                                    white}});
    }
    if (name == "back") {
        return std::vector<Layer>({{[](Vec2 p) {
                                        return std::min(
                                            {Segment(p, {-0.45f, 0}, {0.1f, -0.55f}, 0.13f),
                                             Segment(p, {-0.45f, 0}, {0.1f, 0.55f}, 0.13f),
                                             Segment(p, {-0.4f, 0}, {0.6f, 0}, 0.13f)});
                                    },
                                    white}});
    }
    if (name == "play") {
        return std::vector<Layer>({{[](Vec2 p) {
                                        return std::max(-(p.x + 0.4f),
                                                        0.514f * (p.x + 0.4f) +
                                                            0.857f * (std::abs(p.y) - 0.6f));
                                    },
                                    white}});
    }
    if (name == "settings") {
        return std::vector<Layer>(
            {{[](Vec2 p) {
                  const float angle = std::atan2(p.y, p.x);
                  const float teeth =
                      0.62f + 0.16f * std::clamp(3 * std::cos(8 * angle), -1.0f, 1.0f);
                  return std::max(glm::length(p) - teeth, -Circle(p, {0, 0}, 0.28f));
              },
              white, /*steady=*/false}});  // the teeth turn faster than that
    }
    if (name == "lock") {
        return std::vector<Layer>(
            {{[](Vec2 p) {
                  const float shackle =
                      std::max(std::abs(Circle(p, {0, -0.25f}, 0.38f)) - 0.11f, p.y - 0.05f);
                  const float body = Box(p, {0, 0.32f}, {0.58f, 0.45f}, 0.1f);
                  const float hole =
                      std::min(Circle(p, {0, 0.25f}, 0.11f), Box(p, {0, 0.42f}, {0.05f, 0.15f}));
                  return std::min(std::max(body, -hole),
                                  std::min(shackle, Box(p, {0, -0.25f}, {0.49f, 0.001f}) + 1));
              },
              white}});
    }
    if (name == "star") {
        return std::vector<Layer>(
            {{[star = Star(0.95f, 0.42f, 5)](Vec2 p) { return star(p + Vec2(0, -0.06f)); },
              white}});
    }
    if (name == "restart") {
        return std::vector<Layer>(
            {{[arrowhead = Star(0.3f, 0.15f, 3)](Vec2 p) {
                  // An open circle, the gap at the top right, and an
                  // arrowhead at the gap's end pointing along the turn.
                  const float angle = std::atan2(p.y, p.x);
                  const bool inGap = angle > -1.5f && angle < -0.35f;
                  const float arc = inGap ? 1.0f : std::abs(glm::length(p) - 0.55f) - 0.12f;
                  const float at = -1.5f;
                  const Vec2 tip = 0.55f * Vec2(std::cos(at), std::sin(at));
                  const float turn = at + kPi / 2 + kPi;  // tangent, against the turn
                  const Vec2 local(std::cos(turn) * (p - tip).x + std::sin(turn) * (p - tip).y,
                                   -std::sin(turn) * (p - tip).x + std::cos(turn) * (p - tip).y);
                  return std::min(arc, arrowhead(local));
              },
              white, /*steady=*/false}});  // the gap is a jump
    }
    if (name == "coin") {
        const Vec3 gold(0.98f, 0.76f, 0.16f), rim(0.80f, 0.52f, 0.05f), shine(1.0f, 0.92f, 0.55f);
        return std::vector<Layer>({{[](Vec2 p) {
                                        return Circle(p, {0, 0}, 0.92f);
                                    },
                                    rim},
                                   {[](Vec2 p) {
                                        return Circle(p, {0, 0}, 0.76f);
                                    },
                                    gold},
                                   {[](Vec2 p) {
                                        return std::abs(Circle(p, {0, 0}, 0.58f)) - 0.04f;
                                    },
                                    rim},
                                   {[](Vec2 p) {
                                        return Box(p, {0, 0}, {0.1f, 0.36f}, 0.08f);
                                    },
                                    rim},
                                   {[](Vec2 p) {
                                        return Segment(p, {-0.45f, -0.2f}, {-0.2f, -0.48f}, 0.06f);
                                    },
                                    shine}});
    }
    if (name == "token") {
        const Vec3 edge(0.30f, 0.16f, 0.62f), face(0.55f, 0.36f, 0.95f), mark(1, 0.95f, 0.6f);
        return std::vector<Layer>(
            {{[=](Vec2 p) { return Hexagon(p, 0.9f); }, edge},
             {[=](Vec2 p) { return Hexagon(p, 0.72f); }, face},
             {[star = Star(0.48f, 0.2f, 5)](Vec2 p) { return star(p + Vec2(0, -0.04f)); }, mark}});
    }
    if (name == "starGold") {
        // A rim, the face, a lighter upper half and a shine stroke: it reads
        // as a star at a glance even at 60 px.
        const Vec3 rim(0.86f, 0.45f, 0.04f), face(1.0f, 0.76f, 0.12f), light(1.0f, 0.88f, 0.35f),
            shine(1.0f, 0.98f, 0.85f);
        const Star outline(0.95f, 0.44f, 5), inset(0.95f - 0.13f, 0.44f - 0.13f, 5);
        const Vec2 up(0, -0.06f);
        return std::vector<Layer>(
            {{[=](Vec2 p) { return outline(p + up); }, rim},
             {[=](Vec2 p) { return inset(p + up); }, face},
             {[=](Vec2 p) { return std::max(inset(p + up), p.y + 0.05f); }, light},
             {[](Vec2 p) {
                  return Segment(p, {-0.36f, -0.12f}, {-0.14f, -0.36f}, 0.06f);
              },
              shine}});
    }
    if (name == "starSlot") {
        const Vec3 edge(0.70f, 0.64f, 0.55f), hollow(0.82f, 0.77f, 0.68f);
        const Star outline(0.95f, 0.44f, 5), inset(0.95f - 0.1f, 0.44f - 0.1f, 5);
        const Vec2 up(0, -0.06f), lower(0, -0.08f);
        return std::vector<Layer>(
            {{[=](Vec2 p) { return outline(p + up); }, edge},
             {[=](Vec2 p) { return std::max(inset(p + up), -inset(p + lower + up)); }, edge},
             {[=](Vec2 p) { return std::max(inset(p + up), inset(p + lower + up)); }, hollow}});
    }
    if (name == "tokenSlot") {
        return std::vector<Layer>(
            {{[=](Vec2 p) { return std::abs(Hexagon(p, 0.82f)) - 0.07f; }, white}});
    }
    if (name == "sparkle") {  // a four-pointed glint
        return std::vector<Layer>(
            {{[](Vec2 p) {
                  const Vec2 a = glm::abs(p);
                  return std::min(std::sqrt(a.x) + std::sqrt(a.y) - 0.95f, Circle(p, {0, 0}, 0.2f));
              },
              white, /*steady=*/false}});  // steep along the axes
    }
    if (name == "confetti") {  // a paper strip, turned by its particle
        return std::vector<Layer>({{[](Vec2 p) {
                                        return Box(p, {0, 0}, {0.28f, 0.62f}, 0.08f);
                                    },
                                    white}});
    }
    return {};
}

}  // namespace

std::shared_ptr<Engine::Texture> Icon(const std::string& name) {
    static std::map<std::string, std::shared_ptr<Engine::Texture>> made;
    if (auto found = made.find(name); found != made.end()) return found->second;
    std::vector<Layer> layers = Layers(name);
    if (layers.empty()) return made[name] = nullptr;
    // Painted when first drawn: a menu shows a few at a time, and painting
    // them all at start-up cost more than the rest of the menu's build.
    auto texture = std::make_shared<Engine::Texture>();
    texture->name = "icon/" + name;
    texture->width = texture->height = kSize;
    texture->make = [name, layers = std::move(layers)](Engine::Texture& into) {
        if (!TakeAhead(name, into)) Paint(layers, into);
        return true;
    };
    texture->makeWhenDrawn = true;
    return made[name] = texture;
}

void PaintAhead(const std::vector<std::string>& names) {
    Ahead& ahead = PaintedAhead();
    for (const std::string& name : names) {
        const std::vector<Layer> layers = Layers(name);
        if (layers.empty()) continue;
        {
            std::lock_guard<std::mutex> lock(ahead.mutex);
            if (!ahead.icons.try_emplace(name).second) continue;
        }
        Engine::Texture texture;
        Paint(layers, texture);
        {
            std::lock_guard<std::mutex> lock(ahead.mutex);
            ahead.icons[name] = std::move(texture);
        }
        ahead.painted.notify_all();
    }
}

}  // namespace Scenes

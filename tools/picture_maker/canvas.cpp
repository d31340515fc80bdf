/*
 * Turns shapes into pixels by describing each one as a distance function plus a bounding box and
 * handing both to the header's Fill, which reaches the pixel store through Blend. Images are
 * sampled here directly but end in Blend too, so clipping to the canvas and clamping of alpha sit
 * in one place. Later shapes cover earlier ones, which makes call order the layer order. ToTexture
 * copies the finished floats out as bytes.
 */
#include "canvas.h"

namespace PictureMaker {

// Needs at least one point, since v[0] is read before the loop.
float PolygonDistance(vec2 p, const std::vector<vec2>& v) {
    // Distance to the nearest edge, negative inside (even-odd rule).
    float best = glm::dot(p - v[0], p - v[0]);
    bool inside = false;
    // j trails i and starts at the last point, so the closing edge is measured as well.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        // The edge runs from v[i] to v[j]. Clamping the projection keeps the nearest point on it,
        // and the 1e-6 floor avoids dividing by zero when two neighbouring points coincide.
        const vec2 e = v[j] - v[i], w = p - v[i];
        const vec2 b =
            w - e * std::clamp(glm::dot(w, e) / std::max(glm::dot(e, e), 1e-6f), 0.0f, 1.0f);
        best = std::min(best, glm::dot(b, b));
        // One strict and one non-strict side would double count nothing: a corner level with p
        // belongs to just one of its two edges when the outline passes through, and level edges
        // never reach the division.
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x) {
            inside = !inside;
        }
    }
    // Squared distances are compared in the loop, so one root is enough.
    return (inside ? -1.0f : 1.0f) * std::sqrt(best);
}

std::vector<vec2> StarPoints(vec2 centre, float outer, float inner, int count, float turn) {
    std::vector<vec2> points;
    for (int i = 0; i < count * 2; ++i) {
        // Outer and inner points alternate at half steps: count 5 gives 10 points, 36 degrees
        // apart. The minus on the cosine points the first one up, as y grows downwards.
        const float angle = turn + static_cast<float>(i) * static_cast<float>(M_PI) / count;
        const float radius = i % 2 == 0 ? outer : inner;
        points.push_back(centre + radius * vec2(std::sin(angle), -std::cos(angle)));
    }
    return points;
}

Canvas::Canvas(int size, vec3 background)
    : size_(size), pixels_(static_cast<size_t>(size) * size, background) {}

void Canvas::Blend(int x, int y, vec3 colour, float alpha) {
    if (x < 0 || y < 0 || x >= size_ || y >= size_) return;
    vec3& pixel = pixels_[static_cast<size_t>(y * size_ + x)];
    pixel = glm::mix(pixel, colour, std::clamp(alpha, 0.0f, 1.0f));
}

// The larger axis distance keeps corners square. With a right edge at 10.25, the pixel centred on
// 10.5 is 0.25 outside and gets a cover of 0.25.
void Canvas::Rect(vec2 low, vec2 high, vec3 colour, float alpha) {
    const vec2 centre = (low + high) * 0.5f, half = (high - low) * 0.5f;
    Fill(
        low, high,
        [=](vec2 p) {
            const vec2 d = glm::abs(p - centre) - half;
            return std::max(d.x, d.y);
        },
        colour, alpha);
}

void Canvas::Circle(vec2 centre, float radius, vec3 colour, float alpha) {
    Fill(
        centre - radius, centre + radius, [=](vec2 p) { return CircleDistance(p, centre, radius); },
        colour, alpha);
}

void Canvas::Segment(vec2 a, vec2 b, float radius, vec3 colour, float alpha) {
    Fill(
        glm::min(a, b) - radius, glm::max(a, b) + radius,
        [=](vec2 p) { return SegmentDistance(p, a, b, radius); }, colour, alpha);
}

namespace {

// Needs a non-empty list because of front().
void Bounds(const std::vector<vec2>& points, vec2& low, vec2& high) {
    low = high = points.front();
    for (const vec2& point : points) {
        low = glm::min(low, point);
        high = glm::max(high, point);
    }
}

}  // namespace

void Canvas::Polygon(const std::vector<vec2>& points, vec3 colour, float alpha) {
    vec2 low, high;
    Bounds(points, low, high);
    Fill(
        low, high, [&](vec2 p) { return PolygonDistance(p, points); }, colour, alpha);
}

// Subtracting width moves the zero line outwards and rounds outer corners; the box must grow
// equally or the rim would be cut off.
void Canvas::PolygonGrown(const std::vector<vec2>& points, float width, vec3 colour, float alpha) {
    vec2 low, high;
    Bounds(points, low, high);
    Fill(
        low - width, high + width, [&](vec2 p) { return PolygonDistance(p, points) - width; },
        colour, alpha);
}

void Canvas::Image(const Engine::Texture& image, vec2 low, float side, bool mirror, float alpha) {
    const int x0 = std::max(0, static_cast<int>(low.x));
    const int y0 = std::max(0, static_cast<int>(low.y));
    const int x1 = std::min(size_, static_cast<int>(low.x + side) + 1);
    const int y1 = std::min(size_, static_cast<int>(low.y + side) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            float u = (static_cast<float>(x) + 0.5f - low.x) / side;
            const float v = (static_cast<float>(y) + 0.5f - low.y) / side;
            if (u < 0 || v < 0 || u >= 1 || v >= 1) continue;
            if (mirror) u = 1 - u;
            // Bilinear, on colours weighted by their alpha.
            const float fx = u * image.width - 0.5f, fy = v * image.height - 0.5f;
            // floor, not a cast, because fx can be -0.5: that gives column -1 and tx 0.5, and the
            // clamp below repeats the edge column.
            const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
            const float tx = fx - ix, ty = fy - iy;
            glm::vec4 sum(0);
            for (int j = 0; j < 2; ++j) {
                for (int i = 0; i < 2; ++i) {
                    const int sx = std::clamp(ix + i, 0, image.width - 1);
                    const int sy = std::clamp(iy + j, 0, image.height - 1);
                    const std::uint8_t* s =
                        &image.pixels[static_cast<size_t>((sy * image.width + sx) * 4)];
                    const float weight = (i ? tx : 1 - tx) * (j ? ty : 1 - ty);
                    const float a = s[3] / 255.0f;
                    sum += weight * glm::vec4(vec3(s[0], s[1], s[2]) / 255.0f * a, a);
                }
            }
            // Divides the alpha weight back out. Opaque red halfway to clear black sums to (0.5,
            // 0, 0, 0.5), which becomes full red at alpha 0.5 and not a dark fringe.
            if (sum.a > 0) Blend(x, y, vec3(sum) / sum.a, sum.a * alpha);
        }
    }
}

std::shared_ptr<Engine::Texture> Canvas::ToTexture() const {
    auto texture = std::make_shared<Engine::Texture>();
    texture->width = texture->height = size_;
    texture->pixels.resize(pixels_.size() * 4);
    for (size_t i = 0; i < pixels_.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            // Colours may go above 1 while painting and are clamped only here. Adding 0.5 rounds
            // to the nearest byte, so 0.5 becomes 128.
            texture->pixels[i * 4 + static_cast<size_t>(c)] =
                static_cast<std::uint8_t>(std::clamp(pixels_[i][c], 0.0f, 1.0f) * 255 + 0.5f);
        }
        texture->pixels[i * 4 + 3] = 255;
    }
    return texture;
}

}  // namespace PictureMaker

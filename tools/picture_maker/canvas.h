#pragma once
// A small software painter for the chapter pictures: shapes given as signed
// distances (negative inside, in pixels) are filled with one pixel of
// anti-aliasing, so edges stay crisp at any size.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/assets.h"

namespace PictureMaker {

using glm::vec2;
using glm::vec3;

inline vec3 Hex(std::uint32_t rgb) {
    return vec3((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255) / 255.0f;
}

// The same numbers on every machine: std::mt19937's output is fixed by the
// standard, its distributions are not.
class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    float Next() { return static_cast<float>(engine_() >> 8) / 16777216.0f; }
    float Range(float low, float high) { return low + (high - low) * Next(); }
    int Int(int low, int high) {  // [low, high)
        return low + static_cast<int>(Next() * static_cast<float>(high - low));
    }

private:
    std::mt19937 engine_;
};

// Distances for the shapes the pictures use.
inline float CircleDistance(vec2 p, vec2 centre, float radius) {
    return glm::length(p - centre) - radius;
}
inline float SegmentDistance(vec2 p, vec2 a, vec2 b, float radius) {
    const vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-6f), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - radius;
}
float PolygonDistance(vec2 p, const std::vector<vec2>& points);

// A star of `count` points, the first pointing up.
std::vector<vec2> StarPoints(vec2 centre, float outer, float inner, int count, float turn = 0);

class Canvas {
public:
    explicit Canvas(int size, vec3 background = vec3(1));
    int Size() const { return size_; }

    void Blend(int x, int y, vec3 colour, float alpha);
    vec3 At(int x, int y) const { return pixels_[static_cast<size_t>(y * size_ + x)]; }
    void Set(int x, int y, vec3 colour) { pixels_[static_cast<size_t>(y * size_ + x)] = colour; }

    // Fills where `distance` is negative, within the box [low, high].
    template <class Distance, class Paint>
    void FillPainted(vec2 low, vec2 high, Distance distance, Paint paint, float alpha = 1) {
        const int x0 = std::max(0, static_cast<int>(std::floor(low.x)) - 1);
        const int y0 = std::max(0, static_cast<int>(std::floor(low.y)) - 1);
        const int x1 = std::min(size_ - 1, static_cast<int>(std::ceil(high.x)) + 1);
        const int y1 = std::min(size_ - 1, static_cast<int>(std::ceil(high.y)) + 1);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                const float cover = std::clamp(0.5f - distance(p), 0.0f, 1.0f);
                if (cover > 0) Blend(x, y, paint(p), cover * alpha);
            }
        }
    }
    template <class Distance>
    void Fill(vec2 low, vec2 high, Distance distance, vec3 colour, float alpha = 1) {
        FillPainted(
            low, high, distance, [colour](vec2) { return colour; }, alpha);
    }

    void Rect(vec2 low, vec2 high, vec3 colour, float alpha = 1);
    void Circle(vec2 centre, float radius, vec3 colour, float alpha = 1);
    void Segment(vec2 a, vec2 b, float radius, vec3 colour, float alpha = 1);
    void Polygon(const std::vector<vec2>& points, vec3 colour, float alpha = 1);
    // The polygon grown by `width`: an outline when drawn under the shape.
    void PolygonGrown(const std::vector<vec2>& points, float width, vec3 colour, float alpha = 1);

    // An RGBA image scaled into the square at `low` with side `side`.
    void Image(const Engine::Texture& image, vec2 low, float side, bool mirror = false,
               float alpha = 1);
    // A coverage mask (0..1 per pixel) painted at `low`.
    template <class Paint>
    void Mask(const std::vector<float>& mask, int width, int height, glm::ivec2 low, Paint paint,
              float alpha = 1) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const float cover = mask[static_cast<size_t>(y * width + x)];
                const int cx = low.x + x, cy = low.y + y;
                if (cover <= 0 || cx < 0 || cy < 0 || cx >= size_ || cy >= size_) continue;
                Blend(cx, cy, paint(vec2(cx + 0.5f, cy + 0.5f)), cover * alpha);
            }
        }
    }

    std::shared_ptr<Engine::Texture> ToTexture() const;

private:
    int size_;
    std::vector<vec3> pixels_;
};

}  // namespace PictureMaker

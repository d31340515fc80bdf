/*
 * Polls the carousel's target panel in OnFrame, with no page-change event, and eases the ground
 * image towards that panel's colour. OnStart sets to_ and the ground together, so the first frame
 * starts no blend unless the target has changed.
 */
#include "scenes/chapter_tint.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/scroll_snap.h"
#include "scenes/board_look.h"
#include "scenes/widgets.h"

namespace Scenes {

namespace {

constexpr float kBlendSeconds = 0.25f;
// A plain channel of 0.9 under a sky of 0.5 gives 0.9 - 0.4 * 0.55 = 0.68.
constexpr float kTintShare = 0.55f;

}  // namespace

Engine::Color ChapterTint::Target() const {
    if (!chapters || !chapters->scrollSnap) return Widgets::kScreenColor;
    const int panel = chapters->scrollSnap->TargetPanel();
    // The last panel is the chapters still to come.
    if (panel < 0 || panel + 1 >= static_cast<int>(chapters->titles.size()))
        return Widgets::kScreenColor;
    const Engine::Color sky = BoardLookOf(chapters->titles[static_cast<size_t>(panel)]).skyTop;
    const Engine::Color& plain = Widgets::kScreenColor;
    return {plain.r + (sky.r - plain.r) * kTintShare, plain.g + (sky.g - plain.g) * kTintShare,
            plain.b + (sky.b - plain.b) * kTintShare, 1};
}

void ChapterTint::OnStart() {
    // The first frame shows the tint already.
    to_ = Target();
    if (ground) ground->color = to_;
}

void ChapterTint::OnFrame() {
    if (!ground) return;
    Engine::Runtime& runtime = GetRuntime();
    const Engine::Color target = Target();
    if (!(target == to_)) {
        // Starts from the colour on show, not the old target, so paging again mid-blend causes no
        // jump.
        from_ = ground->color;
        to_ = target;
        blendStartedAt_ = runtime.time.time;
    }
    if (ground->color == to_) return;
    const float t =
        runtime.MotionAllowed()
            ? std::clamp(static_cast<float>((runtime.time.time - blendStartedAt_) / kBlendSeconds),
                         0.0f, 1.0f)
            : 1.0f;
    // Returns b itself at the end, as a + (b - a) can round to a slightly different value.
    auto mix = [t](float a, float b) { return t >= 1 ? b : a + (b - a) * t; };
    ground->color = {mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b), 1};
    // Keeps frames coming until the blend ends.
    if (t < 1) runtime.RequestFrame();
}

}  // namespace Scenes

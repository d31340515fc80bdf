// The engine's and the game's whole CPU cost of one headless frame on a
// board with moves under way: the pointer wanders (hover ray every frame)
// and every 24 frames a press goes to the next ring or marker on screen, so
// lifts, travels and drops keep happening. Instructions per frame come from
// the CPU's own counter where the kernel lets a process read it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "board/level_records.h"
#include "engine/core/headless.h"
#include "scenes/scene_table.h"
#include "scenes/start.h"

#if defined(__linux__)
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// User-space instructions retired by this thread; reads 0 where unavailable.
class InstructionCounter {
public:
    InstructionCounter() {
#if defined(__linux__)
        perf_event_attr attr;
        std::memset(&attr, 0, sizeof attr);
        attr.size = sizeof attr;
        attr.type = PERF_TYPE_HARDWARE;
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
#endif
    }
    ~InstructionCounter() {
#if defined(__linux__)
        if (fd_ >= 0) close(fd_);
#endif
    }
    bool Available() const { return fd_ >= 0; }
    long long Read() const {
        long long value = 0;
#if defined(__linux__)
        if (fd_ >= 0 && read(fd_, &value, sizeof value) != sizeof value) value = 0;
#endif
        return value;
    }

private:
    int fd_ = -1;
};

void StartBoard(Engine::HeadlessRunner& runner, int columns, int colors) {
    auto level = Scenes::DefaultPuzzleLevel(runner.runtime);
    level.numberOfColumns = columns;
    level.numberOfColors = colors;
    level.mechanics = 1;
    level.rotationAngle = 90;
    Kelvaro::MenuManagerPuzzleRecords::levelData = level;
    Scenes::RegisterAll(runner.runtime);
    runner.runtime.LoadSceneNow(Scenes::kEasyPuzzleScene);
    runner.Frames(3);
}

// The next active collider, in scene order, whose centre is on screen.
std::optional<Engine::Vec2> NextTapPoint(Engine::HeadlessRunner& runner, size_t& next) {
    const auto colliders = runner.runtime.CurrentScene().FindAll<Engine::Collider>();
    for (size_t tried = 0; tried < colliders.size(); ++tried) {
        const Engine::Collider* collider = colliders[next++ % colliders.size()];
        if (auto point = runner.ScreenPointOf(collider->GetGameObject())) {
            const Engine::Vec2 screen = runner.runtime.ScreenSize();
            if (point->x >= 0 && point->y >= 0 && point->x < screen.x && point->y < screen.y)
                return point;
        }
    }
    return std::nullopt;
}

void BM_HeadlessFrameMovesUnderWay(benchmark::State& state) {
    Engine::HeadlessRunner runner;
    StartBoard(runner, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    using Type = Engine::InputEvent::Type;
    const Engine::Vec2 screen = runner.runtime.ScreenSize();
    InstructionCounter counter;
    size_t next = 0;
    long long frame = 0, notFrame = 0;
    Engine::Vec2 tap(0);
    const long long start = counter.Read();
    for (auto _ : state) {
        const float t = static_cast<float>(frame) * 0.05f;
        Engine::InputEvent event{
            Type::PointerMove,
            {screen.x * (0.5f + 0.35f * std::sin(t)), screen.y * (0.45f + 0.1f * std::cos(t))}};
        if (frame % 24 == 0) {
            state.PauseTiming();
            const long long before = counter.Read();
            if (auto point = NextTapPoint(runner, next)) {
                tap = *point;
                event = {Type::PointerDown, tap};
            }
            notFrame += counter.Read() - before;
            state.ResumeTiming();
        } else if (frame % 24 == 1) {
            event = {Type::PointerUp, tap};
        }
        runner.runtime.QueueInput(event);
        runner.runtime.RunFrame(Engine::HeadlessRunner::kFrameSeconds);
        ++frame;
    }
    const long long instructions = counter.Read() - start - notFrame;
    if (counter.Available() && frame > 0)
        state.counters["instructions"] =
            static_cast<double>(instructions) / static_cast<double>(frame);
}
// Four colours is the most a board takes.
BENCHMARK(BM_HeadlessFrameMovesUnderWay)
    ->ArgNames({"columns", "colors"})
    ->Args({5, 3})
    ->Args({5, 4});

}  // namespace

#!/usr/bin/env python3
"""Measures the game side by side with the reference programs, in one run.

Each frame figure runs the game and its reference in turn, rounds times,
which goes first alternating from round to round, on the same stack:
offscreen EGL, Mesa's llvmpipe with two threads, pinned to two cores, at
540x960. Each program prints the median of its frames' wall time and of its
frames' CPU time (user and system, every thread of the process: the
rasteriser's threads do most of the work). A round's ratio is the game's
median over the reference's, from runs seconds apart, so a load that comes
and goes on a shared machine hits both alike; the figure is the median of
the rounds' ratios (not the ratio of medians), shown beside the medians of
the rounds' times. CPU time moves less with load than wall time, yet a busy
machine still inflates both (shared caches and cores).

The game's board frames come from its scripted player, which lifts and
moves rings, so most frames change part of the view; the game draws again
only the pixels of what changed. The "whole view" rows time frames that
change all of it (RINGFOLIO_REDRAW_WHOLE=1), against the same reference.

Usage: bench/side_by_side.py [--bin DIR] [--frames N] [--rounds N]
                             [--starts N] [--memory-frames N] [--quick]
                             [--only FIGURE ...] [--baseline-bin DIR]

--only runs just the named figures (frames, start, memory, idle, headless);
--baseline-bin also times another build's game (an earlier commit, say) in
the start figure, in turn with the others, so before and after come from
one run.
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import time


FIGURES = ("frames", "start", "memory", "idle", "headless")


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default="build/bench/bin", help="where the programs are")
    parser.add_argument("--frames", type=int, default=200, help="frames per frame-time run")
    parser.add_argument("--rounds", type=int, default=7, help="alternating runs per figure")
    parser.add_argument("--starts", type=int, default=20, help="start-ups per program")
    parser.add_argument("--memory-frames", type=int, default=3900,
                        help="frames of the peak-memory run (3900 is 65 s at 60 frames a second)")
    parser.add_argument("--quick", action="store_true", help="fewer frames, rounds and starts")
    parser.add_argument("--only", nargs="+", choices=FIGURES, default=list(FIGURES),
                        help="run just these figures")
    parser.add_argument("--baseline-bin", help="another build's programs to time in the start figure")
    args = parser.parse_args()
    if args.quick:
        args.frames, args.rounds, args.starts, args.memory_frames = 100, 2, 5, 600
    return args


# Quality levels as the runtime defines them: level, name, MSAA samples, render scale.
QUALITY_LEVELS = ((0, "low", 1, "0.75"), (1, "medium", 2, "1"), (2, "high", 4, "1"))


def environment():
    env = dict(os.environ)
    env.setdefault("SDL_VIDEODRIVER", "offscreen")
    env.setdefault("LP_NUM_THREADS", "2")
    env.setdefault("SDL_AUDIODRIVER", "")
    return env


PIN = ["taskset", "-c", "0,1"] if shutil.which("taskset") else []


def run(command, env):
    """Runs a program; returns its output and its peak resident memory in MiB."""
    started = time.time_ns()
    env = dict(env, RINGFOLIO_LAUNCH_NS=str(started))
    process = subprocess.Popen(PIN + command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               env=env, text=True)
    output = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit(f"side_by_side: {' '.join(command)} failed with status {process.returncode}")
    return output, usage.ru_maxrss / 1024.0


def number(pattern, output):
    match = re.search(pattern, output)
    if not match:
        sys.exit(f"side_by_side: no '{pattern}' in:\n{output}")
    return float(match.group(1))


def game_frame(output):
    """Median wall and CPU ms of the game's frames."""
    return (number(r"scene frame\s+([0-9.]+)", output), number(r"scene cpu\s+([0-9.]+)", output))


def reference_frame(output):
    return (number(r"frame median: ([0-9.]+)", output),
            number(r"frame cpu median: ([0-9.]+)", output))


class Pair:
    """One frame figure over its rounds: medians of each side's wall and CPU
    times, and medians of the rounds' game-over-reference ratios."""

    def __init__(self, rounds):
        self.rounds = rounds

    def __call__(self, game_command, reference_command, env, game_env=None):
        times = {"game": [], "reference": []}
        for round_number in range(self.rounds):
            order = [("game", game_command, game_env or env, game_frame),
                     ("reference", reference_command, env, reference_frame)]
            if round_number % 2:
                order.reverse()
            for side, command, run_env, read in order:
                times[side].append(read(run(command, run_env)[0]))
        game, reference = times["game"], times["reference"]
        self.wall = statistics.median(g[0] for g in game), statistics.median(r[0] for r in reference)
        self.cpu = statistics.median(g[1] for g in game), statistics.median(r[1] for r in reference)
        self.wall_ratio = statistics.median(ratio(g[0], r[0]) for g, r in zip(game, reference))
        self.cpu_ratio = statistics.median(ratio(g[1], r[1]) for g, r in zip(game, reference))
        return self


def starts(programs, count, env):
    """Median start of each program, run in turn so load changes hit all alike.

    Each program is (command, pattern, prepare): prepare(env) gives the run's
    environment and extra arguments just before it starts."""
    times = [[] for _ in programs]
    for _ in range(count):
        for (command, pattern, prepare), kept in zip(programs, times):
            run_env, extra = prepare(env) if prepare else (env, [])
            kept.append(number(pattern, run(command + extra, run_env)[0]))
    return [statistics.median(kept) for kept in times]


class FreshCache:
    """A shader cache of its own for a program: empty for every cold run,
    kept from one run to the next for a warm one."""

    def __init__(self, root, cold):
        self.root, self.cold, self.count = root, cold, 0

    def __call__(self, env):
        self.count += 1
        cache = os.path.join(self.root, str(self.count) if self.cold else "kept")
        os.makedirs(cache, exist_ok=True)
        return dict(env, XDG_CACHE_HOME=cache), []


class PlayerStart:
    """A player's data folder and shader cache: fresh for every cold start,
    kept from one start to the next for a returning one."""

    def __init__(self, root, cold):
        self.root, self.cold, self.count = root, cold, 0

    def __call__(self, env):
        self.count += 1
        where = os.path.join(self.root, str(self.count) if self.cold else "kept")
        data, cache = os.path.join(where, "data"), os.path.join(where, "cache")
        os.makedirs(cache, exist_ok=True)
        return dict(env, XDG_CACHE_HOME=cache), ["--data-dir", data]


def headless(binary, env):
    """CPU per headless frame, instructions per frame, deals, hash, ray-cast and path growth."""
    output, _ = run([binary, "--benchmark_format=json",
                     "--benchmark_filter=BM_HeadlessFrame|BM_BoardDeal/columns:5/colors:4/mechanics:1"
                     "|BM_StateHash|BM_RaycastThroughScreen|BM_PathAmongSiblings"], env)
    return json.loads(output)["benchmarks"]


IDLE_GOAL = 2.0
IDLE_CASES = {"menu": "menu", "board": "5x3 board", "board5x4": "5x4 board",
              "wincard": "win card at rest", "seed34-5x4": "5x4 board of seed 34"}


def idle_cpu(game, quick):
    """The game left alone in play mode under Xvfb (scripts/idle-cpu.sh)."""
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "idle-cpu.sh")
    if not shutil.which("Xvfb") or not shutil.which("xdotool"):
        print("side by side: no Xvfb or xdotool, so no idle figures", file=sys.stderr)
        return []
    span = "5" if quick else "10"
    output = subprocess.run([script, "--bin", game, "--span", span], capture_output=True, text=True,
                            check=False).stdout
    figures = []
    for line in output.splitlines():
        match = re.match(r"(\S+)\s+([0-9.]+) %", line)
        if match and match.group(1) in IDLE_CASES:
            figures.append((match.group(1), f"{IDLE_CASES[match.group(1)]}, {span} s",
                            float(match.group(2))))
    return figures


def ratio(value, reference):
    return value / reference if reference > 0 else float("nan")


def main():
    args = parse_args()
    env = environment()
    game = os.path.join(args.bin, "ringfolio")
    reference = os.path.join(args.bin, "reference_renderer")
    empty = os.path.join(args.bin, "empty_window")
    frames = ["--frames", str(args.frames)]
    bench = ["--bench-frames", str(args.frames)]
    rows = []

    # Frame figures time what a GPU player gets; the rest what a player on this stack gets.
    gpu_env = dict(env, RINGFOLIO_GPU_PATH="1")

    def frame_row(label, game_command, reference_command, reference_label, game_env=None):
        figure = Pair(args.rounds)(game_command, reference_command, gpu_env, game_env)
        rows.append((label, f"{figure.wall[0]:.2f} ms", f"{reference_label} {figure.wall[1]:.2f} ms",
                     figure.wall_ratio,
                     f"{figure.cpu[0]:.2f} / {figure.cpu[1]:.2f} ms", figure.cpu_ratio, args.rounds))

    if "frames" in args.only:
        # Four colours is the most a board takes: 5x4 is the largest. Each
        # quality level as a GPU player gets it, beside the reference drawing
        # the same scene with the same samples and scale.
        for board, name in (("columns=5,colors=3", "5x3"), ("columns=5,colors=4", "5x4")):
            for quality, quality_name, samples, scale in QUALITY_LEVELS:
                frame_row(f"Board {name} frame, {quality_name} quality, median",
                          [game, *bench, "--puzzle", board, "--quality", str(quality)],
                          [reference, *frames, "--puzzle", board, "--samples", str(samples), "--scale", scale],
                          "same scene")
        # Frames that change all of the view, against the same reference.
        whole_env = dict(gpu_env, RINGFOLIO_REDRAW_WHOLE="1")
        for quality, quality_name, samples, scale in QUALITY_LEVELS:
            frame_row(f"Board 5x4 frame, whole view redrawn, {quality_name} quality, median",
                      [game, *bench, "--puzzle", "columns=5,colors=4", "--quality", str(quality)],
                      [reference, *frames, "--puzzle", "columns=5,colors=4", "--samples", str(samples),
                       "--scale", scale], "same scene", whole_env)
        frame_row("Menu frame, high quality, median", [game, *bench, "--bench-menu", "--quality", "2"],
                  [reference, *frames, "--menu"], "same menu")

    if "start" in args.only:
        import tempfile
        scratch = tempfile.mkdtemp(prefix="ringfolio-start-")
        complete = r"complete frame: ([0-9.]+)"
        returning = PlayerStart(os.path.join(scratch, "returning"), cold=False)
        first_env, first_args = returning(env)
        run([game, "--bench-start"] + first_args, first_env)  # the returning player's first visit
        first = r"first frame: ([0-9.]+)"
        # The floor: the same window with one textured, blended quad in its
        # first frame (one shader variant), with an empty and a kept cache.
        quad = os.path.join(args.bin, "first_quad")
        warm_quad = FreshCache(os.path.join(scratch, "quad-warm"), cold=False)
        run([quad], warm_quad(env)[0])
        programs = [([game, "--bench-start"], complete, PlayerStart(os.path.join(scratch, "cold"), cold=True)),
                    ([game, "--bench-start"], complete, returning),
                    ([empty], first, None),
                    ([quad], first, FreshCache(os.path.join(scratch, "quad-cold"), cold=True)),
                    ([quad], first, warm_quad)]
        if args.baseline_bin:
            programs.append(([os.path.join(args.baseline_bin, "ringfolio"), "--bench-start"],
                             r"first frame: ([0-9.]+)", PlayerStart(os.path.join(scratch, "baseline"), cold=True)))
        cold, warm, base, quad_cold, quad_warm, *baseline = starts(programs, args.starts, env)
        shutil.rmtree(scratch, ignore_errors=True)
        rows.append((f"Cold first start to the complete menu, median of {args.starts}", f"{cold:.1f} ms",
                     f"empty window {base:.1f} ms", ratio(cold, base)))
        rows.append((f"Returning start to the complete menu, median of {args.starts}", f"{warm:.1f} ms",
                     f"empty window {base:.1f} ms", ratio(warm, base)))
        rows.append((f"Floor: one textured blended quad, empty shader cache, median of {args.starts}",
                     f"{quad_cold:.1f} ms", f"empty window {base:.1f} ms", ratio(quad_cold, base)))
        rows.append((f"Floor: one textured blended quad, kept shader cache, median of {args.starts}",
                     f"{quad_warm:.1f} ms", f"empty window {base:.1f} ms", ratio(quad_warm, base)))
        if baseline:
            rows.append(("Cold first start to the first menu frame, baseline build", f"{baseline[0]:.1f} ms",
                         f"empty window {base:.1f} ms", ratio(baseline[0], base)))

    if "memory" in args.only:
        memory_frames = ["--bench-frames", str(args.memory_frames)]
        output, game_memory = run([game, *memory_frames, "--quality", "2"], env)
        _, reference_memory = run([reference, "--frames", str(args.memory_frames)], env)
        worst = number(r"worst frame after the first: ([0-9.]+)", output)
        rows.append((f"Worst frame of {args.memory_frames} frames of play on the 5x3 board (this stack's path), after frame 1",
                     f"{worst:.2f} ms", "goal 20 ms", worst / 20.0))
        rows.append((f"Peak memory, {args.memory_frames} frames of the 5x3 board at high quality",
                     f"{game_memory:.1f} MiB", f"minimal renderer {reference_memory:.1f} MiB",
                     ratio(game_memory, reference_memory)))

    if "idle" in args.only:
        for name, label, share in idle_cpu(game, args.quick):
            rows.append((f"CPU while idle, {label}", f"{share:.2f} % of a core", f"goal {IDLE_GOAL:.0f} %",
                         share / IDLE_GOAL))

    results = headless(os.path.join(args.bin, "ringfolio_bench"), env) if "headless" in args.only else []
    for entry in results:
        name = entry["name"]
        if name.startswith("BM_HeadlessFrameMovesUnderWay"):
            board = "5x4" if "colors:4" in name else "5x3"
            instructions = entry.get("instructions")
            extra = f", {instructions / 1000:.0f}k instructions" if instructions else ""
            rows.append((f"Engine and game CPU per headless frame, {board} board, moves under way",
                         f"{entry['cpu_time'] / 1000:.2f} us{extra}", "", None))
        elif name.startswith("BM_BoardDeal"):
            allocations = entry.get("allocs")
            extra = f", {allocations:.0f} allocations" if allocations is not None else ""
            rows.append(("Deal of a 5x4 board", f"{entry['cpu_time'] / 1000:.1f} us{extra}", "", None))

    print(f"side by side: {args.frames} frames, {args.rounds} rounds a frame figure, "
          f"SDL_VIDEODRIVER={env['SDL_VIDEODRIVER']}, LP_NUM_THREADS={env['LP_NUM_THREADS']}, "
          f"{'pinned to cores 0,1' if PIN else 'not pinned'}")
    # Frame rows also carry CPU times, their ratio and the rounds.
    rows = [row + ("", None, "") if len(row) == 4 else row for row in rows]
    width = max(len(row[0]) for row in rows)
    print(f"| {'Measure':<{width}} | {'Game':>22} | {'Reference':<28} | Ratio | "
          f"{'CPU game / reference':>21} | CPU ratio | Rounds |")
    print(f"|{'-' * (width + 2)}|{'-' * 24}|{'-' * 30}|-------|{'-' * 23}|-----------|--------|")
    for label, value, base, factor, cpu, cpu_factor, rounds in rows:
        shown = f"{factor:.2f}x" if factor is not None else ""
        cpu_shown = f"{cpu_factor:.2f}x" if cpu_factor is not None else ""
        print(f"| {label:<{width}} | {value:>22} | {base:<28} | {shown:>5} | {cpu:>21} | "
              f"{cpu_shown:>9} | {rounds!s:>6} |")

    if not results:
        return
    print("\ngrowth:")
    for entry in results:
        name = entry["name"]
        if name.startswith(("BM_StateHash", "BM_RaycastThroughScreen", "BM_PathAmongSiblings")):
            if entry.get("aggregate_name") == "BigO":
                print(f"  {name:<40} fit {entry.get('big_o', '')}")
            elif entry.get("aggregate_name") == "RMS":
                continue
            else:
                print(f"  {name:<40} {entry['cpu_time'] / 1000:10.2f} us")


if __name__ == "__main__":
    main()

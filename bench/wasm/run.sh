#!/bin/sh
# The solver natively and as wasm under node, on the same deals, both -O2.
# The deals come from the benchmark: build/bench/bin/ringfolio_bench with
# RINGFOLIO_WRITE_DEALS=FILE writes the 5x4 spin and flip deals it solves.
set -e
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # emscripten's tools find acorn there
deals=${1:?usage: bench/wasm/run.sh DEALS_FILE}
out=build/solver-timing
mkdir -p "$out"
g++ -std=c++20 -O2 -DNDEBUG -Isrc bench/wasm/solver_timing.cpp src/board/solver.cpp -o "$out/native" -pthread
em++ -std=c++20 -O2 -DNDEBUG -Isrc bench/wasm/solver_timing.cpp src/board/solver.cpp -o "$out/wasm.js" \
    -sALLOW_MEMORY_GROWTH=1 -sNODERAWFS=1
echo "native: $("$out/native" "$deals")"
echo "wasm:   $(node --no-experimental-fetch "$out/wasm.js" "$deals")"

# Thin wrapper over the CMake presets; see README.md.
JOBS ?= $(shell nproc)
RUN_ARGS ?=
FUZZ_SECONDS ?= 60

.PHONY: all deps build run test asan bench release fuzz clean format

all: build

deps:
	@scripts/deps.sh build

build: deps
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev -j $(JOBS)

run: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@scripts/run.sh build/release/src/app/ringfolio $(RUN_ARGS)

test: build
	@ctest --preset dev -j $(JOBS)

asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

bench: deps
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench -j $(JOBS)
	@build/bench/bench/ringfolio_bench

# libFuzzer over the automation driver for FUZZ_SECONDS (needs clang).
fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS) --target automation_fuzz
	@mkdir -p build/fuzz/corpus build/fuzz/artifacts
	@build/fuzz/fuzz/automation_fuzz -max_total_time=$(FUZZ_SECONDS) -dict=fuzz/automation.dict \
		-artifact_prefix=build/fuzz/artifacts/ build/fuzz/corpus fuzz/corpus/automation

release: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build

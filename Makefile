# Thin wrapper over the CMake presets; see README.md.
JOBS ?= $(shell nproc)
RUN_ARGS ?=
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60

.PHONY: all deps build run test asan bench release install package fuzz clean format

all: build

deps:
	@scripts/deps.sh build

build: deps
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev -j $(JOBS)

# Builds only the game, then starts it.
run: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target ringfolio
	@scripts/run.sh build/release/bin/ringfolio $(RUN_ARGS)

test: build
	@ctest --preset dev -j $(JOBS)

asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

bench: deps
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench -j $(JOBS)
	@build/bench/bin/ringfolio_bench
	@bench/side_by_side.py --bin build/bench/bin

# libFuzzer over the automation driver for FUZZ_SECONDS (needs clang).
fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS) --target automation_fuzz
	@mkdir -p build/fuzz/corpus build/fuzz/artifacts
	@build/fuzz/bin/automation_fuzz -max_total_time=$(FUZZ_SECONDS) -dict=fuzz/automation.dict \
		-artifact_prefix=build/fuzz/artifacts/ build/fuzz/corpus fuzz/corpus/automation

release: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

# make install PREFIX=/opt/ringfolio (default /usr/local; DESTDIR works too).
install: release
	@cmake --install build/release --prefix $(PREFIX)

# A Debian package in build/release/package/.
package: release
	@cd build/release && cpack -G DEB >/dev/null && ls package/*.deb

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build

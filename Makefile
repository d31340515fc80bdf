# Thin wrapper over the CMake presets; see README.md.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
RUN_ARGS ?=
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60

WEB_PORT ?= 8080
# Extra cache settings for the dev, asan and web-node trees, e.g.
# CONFIGURE_ARGS=-DRINGFOLIO_BENCHMARKS=OFF (.ci/run passes its own; a tree
# keeps them until it is deleted).
CONFIGURE_ARGS ?=

.PHONY: all deps build run test asan bench release install package fuzz soak clean format format-check \
	web-deps web web-serve web-node-test web-test

all: build

deps:
	@scripts/deps.sh build

build: deps
	@cmake --preset dev $(CONFIGURE_ARGS) >/dev/null
	@cmake --build --preset dev -j $(JOBS)

# Builds only the game, then starts it.
run: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target ringfolio
	@scripts/run.sh build/release/bin/ringfolio $(RUN_ARGS)

test: build
	@ctest --preset dev -j $(JOBS)

asan: deps
	@cmake --preset asan $(CONFIGURE_ARGS) >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

bench:
	@scripts/deps.sh bench
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench -j $(JOBS)
	@build/bench/bin/ringfolio_bench
	@bench/side_by_side.py --bin build/bench/bin

# Every libFuzzer target (needs clang), FUZZ_SECONDS each, one after the
# other; the corpora grow under build/fuzz/corpus/<target>. FUZZ_PRESET=asan
# builds them in the sanitizer tree instead (unoptimised, but its libraries
# are already built there: what CI does).
FUZZ_TARGETS = automation store content
FUZZ_PRESET ?= fuzz
fuzz: deps
	@cmake --preset $(FUZZ_PRESET) >/dev/null
	@cmake --build --preset $(FUZZ_PRESET) -j $(JOBS) --target $(addsuffix _fuzz,$(FUZZ_TARGETS))
	@for target in $(FUZZ_TARGETS); do \
		mkdir -p build/fuzz/corpus/$$target build/fuzz/artifacts/$$target || exit 1; \
		dict=""; [ -f fuzz/$$target.dict ] && dict="-dict=fuzz/$$target.dict"; \
		echo "fuzzing $$target for $(FUZZ_SECONDS) s"; \
		build/$(FUZZ_PRESET)/bin/$${target}_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=65536 -len_control=0 $$dict \
			-print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/$$target/ \
			build/fuzz/corpus/$$target fuzz/corpus/$$target 2>&1 | \
			grep -E "^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::peak_rss_mb|==|SUMMARY|ERROR|artifact_prefix|Test unit written)" ; \
		status=$${PIPESTATUS[0]}; [ $$status -eq 0 ] || { echo "$$target: fuzzer failed ($$status)"; exit 1; }; \
	done

# The crash harness (SOAK_KILLS kills of a child game writing progress, and
# as many while a level is played and resumed) on the debug build,
# then the tap soak (SOAK_TAPS random taps and drags, and wins) under the
# address and undefined-behaviour sanitizers (intercept_tls_get_addr=0: see
# the README's note on the leak checker and the GL driver).
SOAK_KILLS ?= 1000
SOAK_TAPS ?= 100000
soak: build
	@build/dev/bin/ringfolio_crash_harness --kills $(SOAK_KILLS)
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS) --target ringfolio_tap_soak
	@ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		build/asan/bin/ringfolio_tap_soak --taps $(SOAK_TAPS)

release: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

# make install PREFIX=/opt/ringfolio (default /usr/local; DESTDIR works too).
install: release
	@cmake --install build/release --prefix $(PREFIX)

# A Debian package in build/release/package/: only what it holds is built
# (the game, its content and its documents; not the content tools).
package: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target ringfolio ringfolio_content ringfolio_packaged_docs
	@cd build/release && cpack -G DEB >/dev/null && ls package/*.deb

# The browser build (Emscripten): libraries from Debian's source packages,
# then the page in build/web/bin.
web-deps:
	@scripts/deps.sh web
	@JOBS=$(JOBS) scripts/web-deps.sh

web: web-deps
	@cmake --preset web >/dev/null
	@cmake --build --preset web -j $(JOBS)

web-serve: web
	@echo "Serving the page on http://127.0.0.1:$(WEB_PORT)/ringfolio.html"
	@node web/serve.mjs build/web/bin $(WEB_PORT)

# The unit tests compiled to wasm (at -O1, which builds in about half the
# time of -O3), under node, a few processes per binary.
web-node-test: web-deps
	@cmake --preset web-node $(CONFIGURE_ARGS) >/dev/null
	@cmake --build --preset web-node -j $(JOBS)
	@ctest --preset web-node -j $(JOBS)

# The page played in headless Chromium by touch (playwright-core, no browser download),
# then what it takes from the browser for the accessibility choices, and a
# challenge passed between it and the desktop build (headless).
web-test: web build
	@cd web/test && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent
	@node web/test/playthrough.mjs build/web/bin build/web/shots
	@node web/test/sideways.mjs build/web/bin build/web/shots
	@node web/test/accessibility.mjs build/web/bin
	@node web/test/challenge.mjs build/web/bin build/dev/bin/ringfolio build/web/shots

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Fails, naming the lines, when a tracked source differs from .clang-format
# (make format mends them).
format-check:
	@git ls-files -z '*.cpp' '*.h' | xargs -0 -P $(JOBS) -n 20 clang-format --dry-run --Werror

clean:
	rm -rf build

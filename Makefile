# Thin wrapper over the CMake presets; see README.md.
JOBS ?= $(shell nproc)
RUN_ARGS ?=
FUZZ_SECONDS ?= 60

WEB_PORT ?= 8080

.PHONY: all deps build run test asan bench release fuzz clean format \
	web-deps web web-serve web-node-test web-test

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

# The browser build (Emscripten): libraries from Debian's source packages,
# then the page in build/web/src/app.
web-deps:
	@scripts/deps.sh web
	@JOBS=$(JOBS) scripts/web-deps.sh

web: web-deps
	@cmake --preset web >/dev/null
	@cmake --build --preset web -j $(JOBS)

web-serve: web
	@echo "Serving the page on http://127.0.0.1:$(WEB_PORT)/ringfolio.html"
	@python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory build/web/src/app

# The unit tests compiled to wasm, under node.
web-node-test: web-deps
	@cmake --preset web-node >/dev/null
	@cmake --build --preset web-node -j $(JOBS)
	@ctest --preset web-node -j $(JOBS)

# The page played in headless Chromium by touch (playwright-core, no browser download).
web-test: web
	@cd web/test && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent
	@node web/test/playthrough.mjs build/web/src/app build/web/shots

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build

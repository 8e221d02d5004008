# Thin wrapper over the CMake presets; see README for what each target does.
.PHONY: all build run test bench format clean install package web serve-web windows deps-run deps-test deps-bench deps-package deps-web deps-windows

PREFIX ?= /usr/local

all: build

# The program and what installing it needs (man page, icons), not the tests.
build:
	cmake --preset release >/dev/null
	cmake --build --preset release --target globe globe_share

run: deps-run build
	./build/release/globe

# Every preset builds its own tests and runs them; the native and Windows binaries are built
# first, as the browser and Wine suites compare them. Then: nothing the tests started is alive.
test: deps-test
	@scripts/leftovers.sh start build/test-started
	cmake --preset release >/dev/null
	cmake --build --preset release
	scripts/windows-deps.sh
	cmake --preset windows >/dev/null
	cmake --build --preset windows
	scripts/pack-windows.sh build/windows
	cmake --preset asan >/dev/null
	cmake --build --preset asan
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz
	cmake --preset web >/dev/null
	cmake --build --preset web
	ctest --preset release
	ctest --preset asan
	ctest --preset fuzz
	ctest --preset web
	ctest --preset windows
	@scripts/leftovers.sh check build/test-started

bench: deps-bench web
	cmake --preset release >/dev/null
	cmake --build --preset release
	./build/release/bench/globe_bench --benchmark_min_time=0.5
	./build/release/bench/process_bench
	./build/release/bench/window_bench
	./build/release/bench/window_fills_bench --benchmark_min_time=0.5
	./build/release/bench/record_bench
	./build/release/bench/terminal_bench --benchmark_min_time=0.5
	scripts/browser-tools.sh build/bench-npm
	node bench/web_bench.cjs build/web build/release/globe build/bench-npm/node_modules

web: deps-web
	cmake --preset web >/dev/null
	cmake --build --preset web --target globe globe_page globe_page_capture

serve-web: web
	scripts/serve-web.sh build/web

windows: deps-windows
	scripts/windows-deps.sh
	cmake --preset windows >/dev/null
	cmake --build --preset windows --target globe
	scripts/pack-windows.sh build/windows

install: build
	cmake --install build/release --prefix $(PREFIX)

package: deps-package build
	cd build/release && cpack -G DEB

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build

deps-run:
	@scripts/deps.sh build

deps-test:
	@scripts/deps.sh build test web windows

deps-bench:
	@scripts/deps.sh build bench web test

deps-web:
	@scripts/deps.sh web

deps-windows:
	@scripts/deps.sh windows

deps-package:
	@scripts/deps.sh build package

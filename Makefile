# Thin wrapper over the CMake presets; see README for what each target does.
.PHONY: all build run test check bench uninstall format clean install package debian web serve-web windows arm64 run-arm64 dist deps-run deps-test deps-bench deps-package deps-web deps-windows deps-arm64 deps-dist deps-debian

PREFIX ?= /usr/local

all: build

# The program and what installing it needs (man page, icons), not the tests.
build:
	cmake --preset release >/dev/null
	cmake --build --preset release --target globe globe_share

run: deps-run build
	./build/release/globe

# Every preset builds its own tests and runs them, all of them even when one fails; then:
# nothing the tests started is alive (scripts/test-all.sh says what failed).
test: deps-test
	scripts/test-all.sh

# The quick loop for a change: the release build, its unit tests and the headless end-to-end
# tests (no display, no terminal, no other preset).
check: deps-test
	cmake --preset release >/dev/null
	cmake --build --preset release
	ctest --preset check

# On the program as it ships: the bench preset links it with link-time optimisation.
bench: deps-bench web
	cmake --preset bench >/dev/null
	cmake --build --preset bench
	./build/bench/bench/globe_bench --benchmark_min_time=0.5
	./build/bench/bench/process_bench
	./build/bench/bench/window_bench
	./build/bench/bench/background_bench
	./build/bench/bench/window_fills_bench --benchmark_min_time=0.5
	./build/bench/bench/record_bench
	./build/bench/bench/terminal_bench --benchmark_min_time=0.5
	scripts/browser-tools.sh build/bench-npm
	node bench/web_bench.cjs build/web build/bench/globe build/bench-npm/node_modules

web: deps-web
	cmake --preset web >/dev/null
	cmake --build --preset web --target globe globe_page globe_page_capture globe_page_keys globe_one_file

serve-web: web
	scripts/serve-web.sh build/web

# The first configure builds the Windows libraries (scripts/windows-deps.sh, once).
windows: deps-windows
	cmake --preset windows >/dev/null
	cmake --build --preset windows --target globe preview_window
	scripts/pack-windows.sh build/windows

# The program cross-built for 64-bit ARM against Debian's arm64 libraries (unpacked into
# build/arm64-sysroot), and run under qemu with the settings `make run` takes: the environment
# passes through.
arm64: deps-arm64
	cmake --preset arm64 >/dev/null
	cmake --build --preset arm64 --target globe globe_share

run-arm64: arm64
	/usr/bin/qemu-aarch64-static -L build/arm64-sysroot ./build/arm64/globe

# Every artifact of a release in dist/, byte for byte the same wherever it is built.
dist: deps-dist
	scripts/dist.sh

# What ships is built by the package preset (link-time optimisation, no tests).
install:
	cmake --preset package >/dev/null
	cmake --build --preset package --target globe globe_share
	scripts/install.sh build/package $(PREFIX)

# What the last `make install` put there, and the folders it made, by the lists it kept.
uninstall:
	scripts/install.sh --uninstall build/package

package: deps-package
	scripts/package.sh

# The Debian source package, built in a clean Debian 12 chroot without network and checked
# (lintian, blhc, hardening-check, its autopkgtest): build/debian. As root.
debian: deps-debian deps-package
	scripts/debian-package.sh build/debian

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build

deps-run:
	@scripts/deps.sh build

deps-test:
	@scripts/deps.sh build test web windows arm64 dist debian

deps-bench:
	@scripts/deps.sh build bench web test

deps-web:
	@scripts/deps.sh web

deps-windows:
	@scripts/deps.sh windows

deps-debian:
	@scripts/deps.sh debian

deps-package:
	@scripts/deps.sh build package

deps-arm64:
	@scripts/deps.sh arm64

deps-dist:
	@scripts/deps.sh build package web windows arm64 dist

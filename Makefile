# Shortcuts over the CMake presets.
.PHONY: demo test test-asan test-windows package package-windows fuzz lint release dev asan windows \
	fuzz-build bench

# Seconds each fuzz target runs; CI uses a shorter run.
FUZZ_SECONDS ?= 600

demo: release
	sh examples/demo.sh build/release

test: dev
	ctest --preset dev

test-asan: asan
	ctest --preset asan

# The Windows build, cross-compiled with MinGW-w64, its tests run under wine.
test-windows: windows
	ctest --preset windows

# The .tar.gz and .deb for Linux, the .zip for Windows, in build/*/packages/.
package: release
	cpack --preset release

package-windows: windows
	cpack --preset windows

fuzz: fuzz-build
	sh fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

lint:
	cmake --preset lint
	bash tools/lint.sh build/lint

release dev asan windows:
	cmake --preset $@
	cmake --build --preset $@

bench:
	bash bench/run.sh

fuzz-build:
	cmake --preset fuzz
	cmake --build --preset fuzz

# Shortcuts over the CMake presets. Each of the targets below first installs
# the Debian packages of its list, deps/TARGET.txt, that the machine lacks
# (tools/deps.sh; SRTKIT_NO_INSTALL=1 turns that off).
.PHONY: demo test test-package test-asan test-windows test-cross package package-windows fuzz \
	lint bench release dev asan windows fuzz-build

# The architectures that make test-cross builds for; CI takes i386 and s390x.
CROSS_ARCHS ?= i386 armhf arm64 ppc64el s390x
# Seconds each fuzz target runs; CI uses a shorter run.
FUZZ_SECONDS ?= 600

deps = sh tools/deps.sh
# $(call build,PRESET): configure and build a preset.
build = cmake --preset $(1) && cmake --build --preset $(1)
# $(call run_tests,PRESET): its tests, as many at a time as CTEST_PARALLEL_LEVEL
# says, or as the machine has cores.
run_tests = ctest --preset $(1) -j $(or $(CTEST_PARALLEL_LEVEL),$(shell nproc))

demo:
	@$(deps) demo
	$(call build,release)
	sh examples/demo.sh build/release

# The tools: unit and end-to-end tests, the locales, the fuzz corpora.
test:
	@$(deps) test
	$(call build,dev)
	$(call run_tests,dev)

# The packages of the dev build: their layout and modes, lintian, the desktop
# entries under Xvfb, a release rebuilt under umask 002; with
# SRTKIT_TEST_INSTALL=1, as root, the .deb installed for real.
test-package:
	@$(deps) test-package
	$(call build,dev)
	$(call run_tests,package)

test-asan:
	@$(deps) test-asan
	$(call build,asan)
	$(call run_tests,asan)

# The Windows build, cross-compiled with MinGW-w64, its tests run under wine.
test-windows:
	@$(deps) test-windows
	$(call build,windows)
	$(call run_tests,windows)

# Each of CROSS_ARCHS built with Debian's cross compiler, its suite run under
# qemu-user, every output compared with the native release build's.
test-cross:
	@$(deps) test-cross
	$(call build,release)
	bash tests/cross.sh build/release $(CROSS_ARCHS)

# The .tar.gz of the release build and the .deb of the source package for
# Linux, the .zip for Windows, in build/*/packages/. The .tar.gz's times are
# the last commit's, or without git those of debian/changelog's entry; the
# .deb's are always the latter.
package:
	@$(deps) package
	$(call build,release)
	SOURCE_DATE_EPOCH=$$(git log -1 --format=%ct 2>/dev/null || \
	  dpkg-parsechangelog -STimestamp) cpack --preset release
	sh tools/build-deb.sh build/release/packages

package-windows:
	@$(deps) package-windows
	$(call build,windows)
	cpack --preset windows

fuzz:
	@$(deps) fuzz
	$(call build,fuzz)
	sh fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

lint:
	@$(deps) lint
	cmake --preset lint
	bash tools/lint.sh build/lint

bench:
	@$(deps) bench
	bash bench/run.sh

# The builds alone, installing nothing.
release dev asan windows:
	$(call build,$@)

fuzz-build:
	$(call build,fuzz)

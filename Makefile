# Shortcuts over the CMake presets.
.PHONY: demo test release dev bench

demo: release
	sh examples/demo.sh build/release

test: dev
	ctest --preset dev

release dev:
	cmake --preset $@
	cmake --build --preset $@

bench:
	bash bench/run.sh

# The two commands of the README: `make run` and `make test`. Everything else is CMake.
# With CI=true: the `ci` preset (the dev build in build/ci), and every build the Makefile
# configures (ci, asan, release, web) treats warnings as errors: this is the one place that says so.
# bash: the browser stage pipes its log through tee and keeps ctest's status.
SHELL := /bin/bash
CMAKE_FLAGS :=
ifeq ($(CI),true)
PRESET ?= ci
CMAKE_FLAGS += -DCHAINBALLS_WERROR=ON
endif
PRESET ?= dev
# Each preset's build folder as CMakePresets.json names it. Read when a recipe runs, not when
# make starts: on a new machine CMake is one of the packages the first target installs.
preset_dir = $(shell cmake -DPRESET=$(1) -P scripts/preset-dir.cmake)
BUILD_DIR = $(call preset_dir,$(PRESET))
WEB_BUILD_DIR = $(call preset_dir,web)
RELEASE_BUILD_DIR = $(call preset_dir,release)
JOBS ?= 2

# Every target installs what is missing first; DEPS=installed (.ci/run, after its one
# `make deps`) skips the look. `make run` asks only for what the desktop game needs.
deps_first := $(if $(filter installed,$(DEPS)),,deps)

# `make run` configures a new dev tree for the game alone (the `play` preset: no tests or
# benchmarks, so none of their packages); a tree that has them keeps them.
ifeq ($(PRESET),dev)
PLAY_PRESET := play
play_deps := $(if $(filter installed,$(DEPS)),,deps-play)
else
PLAY_PRESET := $(PRESET)
play_deps := $(deps_first)
endif

# A tree configured by another generator than the presets' Ninja is configured afresh (CMake
# will not switch a tree's generator).
same_generator = if [ -f $(1)/CMakeCache.txt ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' $(1)/CMakeCache.txt; \
	then rm -rf $(1)/CMakeCache.txt $(1)/CMakeFiles; fi

.PHONY: run test native-test deps deps-play configure configure-play build bench package clean web web-serve web-test
# One step after another: the browser stage takes the native build's data.
.NOTPARALLEL:

# Only the game and its pictures: the tests and benchmarks, and their packages, wait for
# `make test`.
run: configure-play
	cmake --build $(BUILD_DIR) --target chainballs -j $(JOBS)
	./$(BUILD_DIR)/chainballs

# The native suite, then the browser stage: the game built for the web and played in
# headless chromium.
test: native-test web-test

native-test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

deps:
	@./scripts/install-deps

deps-play:
	@./scripts/install-deps play

configure: $(deps_first)
	@$(call same_generator,$(BUILD_DIR))
	cmake --preset $(PRESET) $(CMAKE_FLAGS) >/dev/null

configure-play: $(play_deps)
	@$(call same_generator,$(BUILD_DIR))
	@if grep -qx 'CHAINBALLS_TESTS:BOOL=ON' $(BUILD_DIR)/CMakeCache.txt 2>/dev/null; \
	then cmake --preset $(PRESET) $(CMAKE_FLAGS) >/dev/null; \
	else cmake --preset $(PLAY_PRESET) $(CMAKE_FLAGS) >/dev/null; fi

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

bench: build
	./bench/run-benchmarks $(BUILD_DIR)

# A Debian package from the release build, checked by its tests (cpack, lintian, the game
# unpacked and started): build/package/chainballs_<version>_<arch>.deb
package: $(deps_first)
	@$(call same_generator,$(RELEASE_BUILD_DIR))
	cmake --preset release $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset release -j $(JOBS)
	ctest --preset package
	@echo "install with: sudo apt install ./build/package/$$(cd build/package && ls chainballs_*.deb)"

# The browser build: the preset's own native build draws the data (web_data), emscripten
# compiles the code (the `web` preset, binaries in build/web-cmake) and the page goes to build/web.
WEB_PORT ?= 8000
web: configure
	cmake --build --preset $(PRESET) --target web_data -j $(JOBS)
	@$(call same_generator,$(WEB_BUILD_DIR))
	cmake --preset web $(CMAKE_FLAGS) -DCHAINBALLS_NATIVE_BUILD=$(CURDIR)/$(BUILD_DIR) >/dev/null
	cmake --build --preset web -j $(JOBS)

# Only on this machine's loopback, compressed as a web host would: http://127.0.0.1:$(WEB_PORT)/
web-serve: web
	./scripts/serve-web build/web $(WEB_PORT)

# The web build's tests in headless chromium (they print the frame and page-weight figures).
# The last lines say which browser engines played the page.
web-test: web
	set -o pipefail; ctest --preset web --verbose 2>&1 | tee $(WEB_BUILD_DIR)/web-test.log
	@grep -ho 'ENGINE .*' $(WEB_BUILD_DIR)/web-test.log | grep -v '; touch:' || echo "no browser engine played the page"

clean:
	rm -rf build

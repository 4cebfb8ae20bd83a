# The two commands of the README: `make run` and `make test`. Everything else is CMake.
# With CI=true: the `ci` preset (the dev build, warnings as errors) and a release package
# built the same strict way.
CMAKE_FLAGS :=
ifeq ($(CI),true)
PRESET ?= ci
CMAKE_FLAGS += -DCHAINBALLS_WERROR=ON
endif
PRESET ?= dev
BUILD_DIR := build/$(PRESET)
JOBS ?= 2

.PHONY: run test deps configure build game bench package clean

# Only the game and its pictures: the tests and benchmarks wait for `make test`.
run: game
	./$(BUILD_DIR)/chainballs

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

deps:
	@./scripts/install-deps

configure: deps
	cmake --preset $(PRESET) $(CMAKE_FLAGS) >/dev/null

game: configure
	cmake --build --preset $(PRESET) --target chainballs -j $(JOBS)

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

bench: build
	./bench/run-benchmarks $(BUILD_DIR)

# A Debian package from the release build: build/package/chainballs_<version>_<arch>.deb
package: deps
	cmake --preset release $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset release -j $(JOBS)
	cd build/release && cpack -G DEB -B $(CURDIR)/build/package
	./packaging/lintian-check "$$(ls -t build/package/chainballs_*.deb | head -n 1)"
	@echo "install with: sudo apt install ./build/package/$$(cd build/package && ls -t chainballs_*.deb | head -n 1)"

clean:
	rm -rf build

# The two commands of the README: `make run` and `make test`. Everything else is CMake.
# With CI=true: the `ci` preset (the dev build in build/ci), and every build the Makefile
# configures (ci, asan, release, web) treats warnings as errors: this is the one place that says so.
CMAKE_FLAGS :=
ifeq ($(CI),true)
PRESET ?= ci
CMAKE_FLAGS += -DCHAINBALLS_WERROR=ON
endif
PRESET ?= dev
BUILD_DIR := build/$(PRESET)
JOBS ?= 2

.PHONY: run test deps configure build game bench package clean web web-serve web-test

# Only the game and its pictures: the tests and benchmarks wait for `make test`.
run: game
	./$(BUILD_DIR)/chainballs

# Then the browser stage: the game built for the web and played in headless chromium.
test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	$(MAKE) web-test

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

# The browser build: the dev build draws the data (web_data), emscripten compiles the code
# (the `web` preset, binaries in build/web-cmake) and the page goes to build/web.
WEB_PORT ?= 8000
web: deps
	cmake --preset dev $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset dev --target web_data -j $(JOBS)
	cmake --preset web $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset web -j $(JOBS)

# Only on this machine's loopback, compressed as a web host would: http://127.0.0.1:$(WEB_PORT)/
web-serve: web
	./scripts/serve-web build/web $(WEB_PORT)

# The web build's tests in headless chromium (they print the frame and page-weight figures).
web-test: web
	ctest --preset web --verbose

clean:
	rm -rf build

# The two commands of the README: `make run` and `make test`. Everything else is CMake.
PRESET ?= dev
BUILD_DIR := build/$(PRESET)
JOBS ?= 2
CMAKE_FLAGS :=
ifeq ($(CI),true)
CMAKE_FLAGS += -DCHAINBALLS_WERROR=ON
endif

.PHONY: run test deps build bench clean

run: build
	./$(BUILD_DIR)/chainballs

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

deps:
	@./scripts/install-deps

build: deps
	cmake --preset $(PRESET) $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS)

bench: build
	./bench/run-benchmarks $(BUILD_DIR)

clean:
	rm -rf build

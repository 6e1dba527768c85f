# The two commands of the README. Both set everything up on a fresh Debian 12
# machine: packages, configure, build.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
RELEASE_BUILD ?= build-release
RUN_ARGS ?=

.PHONY: all setup build run test test-release test-asan release bench fuzz soak format clean

all: build

setup:
	bash scripts/setup

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/formicary $(RUN_ARGS)

test: test-release test-asan release

test-release: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DFORMICARY_SANITIZE=ON -DFORMICARY_BENCH=OFF

test-asan: setup $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The optimised build: built by `make test` too, so that it keeps building.
$(RELEASE_BUILD)/CMakeCache.txt:
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DFORMICARY_BENCH=OFF

release: setup $(RELEASE_BUILD)/CMakeCache.txt
	cmake --build $(RELEASE_BUILD) -j $(JOBS)
	bash scripts/check_install $(RELEASE_BUILD)

# Each fuzz target for FUZZ_SECONDS (clang 14 with libFuzzer, its own build).
FUZZ_SECONDS ?= 60
fuzz: setup
	bash scripts/fuzz $(FUZZ_SECONDS)

# The replays played in a loop in the sanitizer build for SOAK_MINUTES.
SOAK_MINUTES ?= 30
soak: setup
	bash scripts/soak $(SOAK_MINUTES)

bench: build
	for b in $(BUILD)/bench/bench_*; do "$$b"; done

format:
	find app engine core services movement inventory world rewards tests bench \
	  -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD)

# Thin front end to the CMake build; see README.md.
BUILD      ?= build
BUILD_SAN  ?= build-san
BUILD_WIN  ?= build-win32
BUILD_FUZZ ?= build-fuzz
JOBS       ?= 2
CMAKE_ARGS ?=
# make fuzz: seconds per target, and the targets (all when empty).
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=

.PHONY: all build test test-normal test-sanitize test-windows fuzz bench demo clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

test-normal: build
	ctest --test-dir $(BUILD) --output-on-failure

test-sanitize:
	cmake -S . -B $(BUILD_SAN) -DCMAKE_BUILD_TYPE=Debug -DSUITE_SANITIZE=ON $(CMAKE_ARGS)
	cmake --build $(BUILD_SAN) -j $(JOBS)
	ctest --test-dir $(BUILD_SAN) --output-on-failure

test: test-normal test-sanitize

# The 32-bit Windows build (MinGW-w64), tested under Wine in a fresh prefix.
test-windows:
	bash tools/install-windows-deps.sh
	cmake -S . -B $(BUILD_WIN) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)
	cmake --build $(BUILD_WIN) -j $(JOBS)
	bash tools/with-wine-prefix.sh ctest --test-dir $(BUILD_WIN) --output-on-failure

# The libFuzzer targets (clang), each run FUZZ_SECONDS on a scratch copy of
# its seed corpus; fails on any finding, kept in $(BUILD_FUZZ)/artifacts/.
fuzz:
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DSUITE_FUZZ=ON $(CMAKE_ARGS)
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzz_targets
	bash tests/fuzz/run_fuzz.sh $(BUILD_FUZZ) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Speed against the copy floor on a generated corpus (about 1.2 GB in
# $(BUILD)/bench-corpus; BENCH_SCALE=0.1 for a tenth), and micro-benchmarks.
bench:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS) --target bench_programs
	bash bench/run_bench.sh $(BUILD)

demo: build
	sh samples/demo.sh $(BUILD)/bin

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ)

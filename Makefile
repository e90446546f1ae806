# Thin front end to the CMake build; see README.md.
BUILD      ?= build
BUILD_SAN  ?= build-san
BUILD_WIN  ?= build-win32
BUILD_FUZZ ?= build-fuzz
BUILD_BARE ?= build-bare
BUILD_TSAN ?= build-tsan
JOBS       ?= 2
CMAKE_ARGS ?=
# make install: where the suite goes (DESTDIR, when set, is put in front).
PREFIX     ?= /usr/local
DESTDIR    ?=
# make fuzz: seconds per target, and the targets (all when empty).
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=

# A quiet log: no "Entering directory" lines from the nested makes, no
# configure chatter once a build directory exists.
MAKEFLAGS += --no-print-directory
CONFIGURE  = cmake --log-level=WARNING -S .

.PHONY: all build test test-deps test-normal test-sanitize test-tsan test-bare test-windows fuzz bench \
        demo clean install uninstall package package-windows

all: build

# The three programs only; test binaries are built by the test targets.
build:
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

# The Debian packages the tests use (tools/packages.txt), installed when
# missing where this user may install them (root, or sudo without a
# password; SUITE_NO_INSTALL=1 turns it off); otherwise named, and the tests
# that need them skip.
test-deps:
	@bash tools/install-packages.sh build test

# Stops with the reason (GoogleTest missing) when the configuration of
# build directory $(1) could not set up the tests.
tests_configured = $(if $(wildcard $(1)/tests-not-built.txt),$(error $(shell cat $(1)/tests-not-built.txt)))

test-normal: test-deps build
	$(call tests_configured,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS) --target suite_tests
	bash tools/run-tests.sh $(BUILD) normal

test-sanitize: test-deps
	$(CONFIGURE) -B $(BUILD_SAN) -DCMAKE_BUILD_TYPE=Debug -DSUITE_SANITIZE=ON $(CMAKE_ARGS)
	$(call tests_configured,$(BUILD_SAN))
	cmake --build $(BUILD_SAN) -j $(JOBS) --target all suite_tests
	bash tools/run-tests.sh $(BUILD_SAN) sanitize

test: test-normal test-sanitize

# The unit and end-to-end tests under ThreadSanitizer (not part of `make
# test`: a third build). A race or a lock-order inversion in a program run by
# an end-to-end test shows in its error stream and exit status, which fail
# the case; halt_on_error stops a unit test at the first report.
test-tsan: test-deps
	$(CONFIGURE) -B $(BUILD_TSAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_TSAN=ON $(CMAKE_ARGS)
	$(call tests_configured,$(BUILD_TSAN))
	cmake --build $(BUILD_TSAN) -j $(JOBS) --target all suite_tests
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 $(TSAN_OPTIONS)" \
	  bash tools/run-tests.sh $(BUILD_TSAN) tsan

# The tests as a machine without the optional test packages runs them: they
# are hidden from CMake and from the tests' PATH (tools/hide-packages.sh),
# so the NTFS tests skip here even where CI requires them elsewhere.
test-bare:
	$(CONFIGURE) -B $(BUILD_BARE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_HIDE_OPTIONAL=ON \
	  $(CMAKE_ARGS)
	$(call tests_configured,$(BUILD_BARE))
	cmake --build $(BUILD_BARE) -j $(JOBS) --target all suite_tests
	SUITE_REQUIRE_NTFS=0 bash tools/run-tests.sh $(BUILD_BARE) bare

# The 32-bit Windows build (MinGW-w64), tested under Wine in a fresh prefix;
# its release zip is compared with the Linux programs (built first).
CONFIGURE_WIN = $(CONFIGURE) -B $(BUILD_WIN) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
test-windows: build
	bash tools/install-windows-deps.sh
	$(CONFIGURE_WIN) -DSUITE_NATIVE_BIN=$(abspath $(BUILD))/bin $(CMAKE_ARGS)
	cmake --build $(BUILD_WIN) -j $(JOBS) --target all suite_tests
	bash tools/with-wine-prefix.sh bash tools/run-tests.sh $(BUILD_WIN) windows

# The Windows release: $(BUILD_WIN)/package/text-suite-<version>-win32.zip
# and its digest beside it (no tests built or run).
package-windows:
	bash tools/install-windows-deps.sh
	$(CONFIGURE_WIN) $(CMAKE_ARGS)
	cmake --build $(BUILD_WIN) -j $(JOBS) --target package_windows

# The libFuzzer targets (clang), each run FUZZ_SECONDS on a scratch copy of
# its seed corpus; fails on any finding, kept in $(BUILD_FUZZ)/artifacts/.
fuzz:
	@bash tools/install-packages.sh build fuzz
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DSUITE_FUZZ=ON $(CMAKE_ARGS)
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzz_targets
	bash tests/fuzz/run_fuzz.sh $(BUILD_FUZZ) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Speed against the copy floor on a generated corpus (about 1.2 GB in
# $(BUILD)/bench-corpus; BENCH_SCALE=0.1 for a tenth), and micro-benchmarks.
bench:
	@bash tools/install-packages.sh build bench
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS) --target bench_programs
	bash bench/run_bench.sh $(BUILD)

demo: build
	sh samples/demo.sh $(BUILD)/bin

# Installs under $(DESTDIR)$(PREFIX); the files laid down, DESTDIR
# included, are listed in $(BUILD)/installed-files.txt and the directories
# made for them in $(BUILD)/installed-dirs.txt: `make uninstall` removes the
# files, then those directories that are empty afterwards.
install: build
	bash tools/install-tree.sh install $(BUILD) "$(DESTDIR)" $(PREFIX)

uninstall:
	bash tools/install-tree.sh uninstall $(BUILD)

# A Debian package of the suite in $(BUILD)/package/.
package: build
	cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_TSAN) $(BUILD_FUZZ) $(BUILD_BARE)

# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
# AddressSanitizer and UndefinedBehaviorSanitizer, in a folder of their own.
SANITIZE_DIR ?= build-sanitize
# libFuzzer targets (clang), in a folder of their own; each runs this long.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 30
# ccache keys paths below the source folder relative to it, and not the
# build folder's path the debug information would add: a second clone, or
# a worktree, reuses what another compiled.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1

.PHONY: all deps configure build run test format-check sanitize-configure test-sanitize sanitize-build-libs test-sanitize-libs fuzz bench clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE); \
	fi

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@$(BUILD_DIR)/bin/pindra

# Unformatted sources fail the tests like a failing case.
test: build
	@bash scripts/check-format.sh
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

format-check:
	@bash scripts/check-format.sh

# Every suite under both sanitizers. Leaks and undefined behaviour inside
# system libraries that are not ours are listed in tests/sanitizer/. The
# sanitizers' code makes GCC guess at uninitialised values it cannot see
# through, so warnings do not stop this build; the normal one has them.
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$(CURDIR)/tests/sanitizer/ubsan.supp
# The areas below the views whose suites CI runs under the sanitizers
# (`make test-sanitize-libs`): a fraction of the whole build.
SANITIZE_AREAS ?= platform core paste search
empty :=
space := $(empty) $(empty)

# Unoptimised: the sanitizers check the same, and a file compiles in under
# half the time it takes at -O1, which is more than the suites then lose to
# slower code.
sanitize-configure: deps
	@if [ ! -f $(SANITIZE_DIR)/build.ninja ]; then \
	  cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g1 -DNDEBUG" \
	    -DPINDRA_SANITIZE=ON -DPINDRA_WARNINGS_AS_ERRORS=OFF -DPINDRA_BUILD_BENCH=OFF; \
	fi

test-sanitize: sanitize-configure
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@cd $(SANITIZE_DIR) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS) --timeout 600

sanitize-build-libs: sanitize-configure
	@cmake --build $(SANITIZE_DIR) -j $(JOBS) --target $(addprefix test_,$(SANITIZE_AREAS))

test-sanitize-libs: sanitize-build-libs
	@cd $(SANITIZE_DIR) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS) --timeout 600 \
	  -L '^($(subst $(space),|,$(strip $(SANITIZE_AREAS))))$$'

# Each fuzz target for FUZZ_SECONDS from its seed corpus in fuzz/corpus;
# a crash stops the run and leaves the input in $(FUZZ_DIR)/crashes.
fuzz:
	@bash scripts/install-deps.sh fuzz
	@if [ ! -f $(FUZZ_DIR)/build.ninja ]; then \
	  CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	    -DPINDRA_FUZZ=ON -DPINDRA_WARNINGS_AS_ERRORS=OFF -DPINDRA_BUILD_TESTS=OFF -DPINDRA_BUILD_BENCH=OFF; \
	fi
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	@bash scripts/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

bench: build
	@for b in $(BUILD_DIR)/bin/bench_*; do echo "== $$b"; $$b; done

clean:
	@rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)

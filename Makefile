# Thin front for CMake. `make run` and `make test` work on a fresh Debian 12 machine.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test test-asan test-tsan fuzz bench screenshot package clean

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	    echo "No display found: run it on a desktop, or start a virtual one with: xvfb-run make run"; exit 1; fi
	@$(BUILD_DIR)/brindlemac

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer + UndefinedBehaviorSanitizer, in a build folder of its own.
# Options and suppressions (for Qt and system libraries only) live in tests/sanitizers/; the build
# runs instrumented tools of ours too (the icon renderer), so it gets the same options.
ASAN_DIR ?= build-asan
SAN_DIR := $(CURDIR)/tests/sanitizers
ASAN_ENV = ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=0:halt_on_error=1 \
    LSAN_OPTIONS=suppressions=$(SAN_DIR)/lsan.supp:print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$(SAN_DIR)/ubsan.supp
test-asan: deps
	@cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRINDLE_SANITIZE=address,undefined -DBRINDLE_PCH=ON >/dev/null
	@$(ASAN_ENV) cmake --build $(ASAN_DIR) -j $(JOBS)
	@cd $(ASAN_DIR) && $(ASAN_ENV) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The engines that run on several threads under ThreadSanitizer: the duplicate search, the size
# tree, processor/memory sampling and the work pool.
TSAN_DIR ?= build-tsan
TSAN_TESTS := test_duplicates_engine test_largefiles_engine test_app_utils test_monitor test_junk
TSAN_ENV = TSAN_OPTIONS=halt_on_error=1:history_size=7:second_deadlock_stack=1:suppressions=$(SAN_DIR)/tsan.supp
test-tsan: deps
	@cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRINDLE_SANITIZE=thread -DBRINDLE_PCH=ON >/dev/null
	@$(TSAN_ENV) cmake --build $(TSAN_DIR) -j $(JOBS) --target $(TSAN_TESTS)
	@cd $(TSAN_DIR) && $(TSAN_ENV) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) \
	    -R '^($(subst $() ,|,$(TSAN_TESTS)))$$'

# Every fuzz target for FUZZ_SECONDS, built by clang in a folder of its own; fails on a crash.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 30
fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DBRINDLE_FUZZ=ON -DBRINDLE_PCH=ON >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	@FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) ./scripts/fuzz.sh $(FUZZ_DIR)

bench: build
	@./bench/run.sh $(BUILD_DIR)

screenshot: build
	@QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/brindlemac --tool 0 --screenshot docs/main-window.png

# The Debian package, in $(BUILD_DIR): install it with `apt install ./$(BUILD_DIR)/brindlemac_*.deb`.
package: build
	@cmake --build $(BUILD_DIR) --target package

clean:
	@rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR) $(FUZZ_DIR)

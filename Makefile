# QVChart: quick commands. Each installs missing system packages first.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
RELEASE_BUILD ?= build-release
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# Our own builds treat warnings as errors; a plain CMake build of the project does not.
QV_FLAGS = -DQV_WERROR=ON
# The compiler cache (when ccache is installed) also serves a checkout in another folder.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1
# make fuzz: seconds per fuzz target and how many run at once.
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= 2
# make bench: rows of the database benchmark's table (its own default, 10^8, takes minutes to make).
QV_BENCH_ROWS ?= 1000000

.PHONY: all deps configure build demo package test test-release test-sanitize sanitize-build fuzz bench install docs clean format format-check

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(QV_FLAGS) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

demo: build
	@./scripts/demo.sh $(BUILD)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The optimised build users get (-O3), compiled and tested; no sanitizer, so it stays quick.
test-release: deps
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(QV_FLAGS) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS)
	@ctest --test-dir $(RELEASE_BUILD) --output-on-failure -j $(JOBS)

# The sanitizer build (clang): the suite with AddressSanitizer, UndefinedBehaviorSanitizer and leak checks,
# and the fuzz targets, which the suite runs for a short time each.
sanitize-build: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DCMAKE_CXX_COMPILER=clang++ $(QV_FLAGS) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)

test-sanitize: sanitize-build
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS, FUZZ_JOBS at a time; failing inputs land in $(SANITIZE_BUILD)/fuzz/artifacts.
fuzz: sanitize-build
	@ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	  ./tests/fuzz/run.sh $(SANITIZE_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

bench: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_BENCH=ON $(QV_FLAGS) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@for b in $(BUILD)/bench/qv_bench_*; do [ -x "$$b" ] && QV_BENCH_ROWS=$(QV_BENCH_ROWS) "$$b"; done; true

# The API reference from the headers, with Doxygen (installed here only, so that building and testing never
# need it).
# Also the published properties of every class a form may name (qvchart props), as text.
docs: build
	@./scripts/install-deps.sh docs
	@mkdir -p $(BUILD)/docs
	@QV_DOCS_DIR=$(abspath $(BUILD))/docs doxygen docs/Doxyfile
	@for c in $$($(BUILD)/tools/qvchart/qvchart classes | cut -d' ' -f1); do \
	  $(BUILD)/tools/qvchart/qvchart props $$c; echo; done > $(BUILD)/docs/properties.txt
	@echo "docs: API reference written to $(BUILD)/docs/html/index.html, properties to $(BUILD)/docs/properties.txt"

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the installed files for the prefix /usr (build/qvchart_VERSION_ARCH.deb), installable
# with dpkg -i; scripts/test-package.sh installs it into a scratch root and builds a program against it.
package: build
	@cd $(BUILD) && cpack -G DEB >/dev/null && ls $(abspath $(BUILD))/qvchart_*.deb

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

# Fails, listing the places, when a source file is not formatted as .clang-format says.
format-check: deps
	@git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run --Werror

clean:
	@rm -rf $(BUILD) $(SANITIZE_BUILD) $(RELEASE_BUILD)

# Front door of the project: make run, make test, make deps, make fuzz, make bench.
# make run and make bench use the optimised build in $(BUILD); make test builds
# the programs and tests once more, with the address and undefined-behaviour
# sanitizers (every error fatal), in $(TESTBUILD), and runs everything there.
BUILD     ?= build
TESTBUILD ?= build/sanitize
FUZZBUILD ?= build/fuzz
JOBS      ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
CLANGXX   := $(shell command -v clang++ 2>/dev/null)

.PHONY: all deps configure build test-build run test fuzz bench clean

all: build

deps:
	@scripts/deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/orviks

# -O1 with line tables only: the sanitizers' reports keep their file and line,
# and the build takes about half the time of an optimised one with full debug
# information.
$(TESTBUILD)/CMakeCache.txt:
	cmake -S . -B $(TESTBUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
	  -DORVIKS_SANITIZE=ON -DORVIKS_BENCH=OFF

test-build: deps $(TESTBUILD)/CMakeCache.txt
	cmake --build $(TESTBUILD) -j $(JOBS)

test: test-build
	cd $(TESTBUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300
ifneq ($(CLANGXX),)
	$(MAKE) --no-print-directory fuzz ORVIKS_FUZZ_SECONDS=10
else
	@echo "clang++ not found: the libFuzzer runs are skipped (the fuzz targets ran under the standalone driver)"
endif

# libFuzzer runs of every fuzz target; ORVIKS_FUZZ_SECONDS sets the length of each.
ORVIKS_FUZZ_SECONDS ?= 300
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZBUILD) $(GENERATOR) -DORVIKS_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(FUZZBUILD) -j $(JOBS)
	cd $(FUZZBUILD) && ORVIKS_FUZZ_SECONDS=$(ORVIKS_FUZZ_SECONDS) ctest --output-on-failure -j $(JOBS)

# The scripts share one work directory (BENCH_WORK, kept when given), so that
# the screen benchmark opens the data files the import benchmark made.
bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done; \
	work=$${BENCH_WORK:-$$(mktemp -d "$${TMPDIR:-/tmp}/orviks-bench-XXXXXX")}; \
	for s in bench/*.sh; do [ -f "$$s" ] && echo "== $$s" && \
	  ORVIKS_BIN=$(BUILD)/orviks BENCH_TOOLS=$(BUILD)/bench BENCH_WORK="$$work" bash "$$s"; done; \
	[ -n "$${BENCH_WORK:-}" ] || rm -rf "$$work"; true

clean:
	rm -rf $(BUILD)

# Two entry points for a fresh Debian 12 machine:
#   make run   installs what is missing, builds, starts Korvex
#   make test  installs what is missing, builds, runs every test
#   make check the tests of the Qt-free libraries under the sanitizers (clang, a
#              build folder of its own) and a short run of every fuzz target
#   make package the Debian package (CPack), dependencies from dpkg-shlibdeps
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test check bench package clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@if [ -x $(BUILD_DIR)/bin/korvex ]; then \
	  exec $(BUILD_DIR)/bin/korvex $(CURDIR)/resources/example.ivc; \
	else \
	  $(BUILD_DIR)/bin/korvex-cli --help; \
	fi

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

check: deps
	@JOBS=$(JOBS) bash scripts/check.sh

bench: build
	@for b in $(BUILD_DIR)/bin/bench_*; do [ -x "$$b" ] && "$$b"; done
	@bash bench/cli/compile_vs_cp.sh $(BUILD_DIR)
	@bash bench/editor/first_lines_with_screen_reader.sh $(BUILD_DIR)

package: build
	@cd $(BUILD_DIR) && cpack -G DEB

clean:
	@rm -rf $(BUILD_DIR) build-check

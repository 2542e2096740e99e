# Front door over CMake: `make`, `make test`, `make demo`.
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
MAKEFLAGS += --no-print-directory

.PHONY: all build deps test test-asan demo bench fuzz install deb check-builds clean

all: build

deps:
	@scripts/deps.sh tests

build: deps
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev -j $(JOBS)

test: build
	@ctest --preset dev -j $(JOBS)

test-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

demo: build
	@scripts/demo.sh build/bin

bench: build
	@bench/run.sh build/bin

fuzz:
	@scripts/deps.sh fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

# A release build of the four programs alone, stripped on the way in: it
# needs neither GoogleTest nor tmux, so it installs neither. The prefix is
# given when configuring, for the nightly units name the programs' folder.
install:
	@scripts/deps.sh release
	@cmake --preset release -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@cmake --install build-release --strip

# build-deb/vornex_<version>_<arch>.deb, checked by lintian.
deb:
	@scripts/deps.sh deb
	@scripts/build_deb.sh $(JOBS)

# The programs built by every compiler and flag set we answer for, warnings as errors.
check-builds:
	@scripts/deps.sh builds
	@scripts/check_builds.sh $(JOBS)

clean:
	@rm -rf build build-asan build-fuzz build-release build-deb build-check

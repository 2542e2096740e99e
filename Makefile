# Front door over CMake: `make`, `make test`, `make demo`.
PREFIX ?= /usr/local
MAKEFLAGS += --no-print-directory

# Sets $j to the jobs of a build or of a test run, as the user set them (see
# scripts/jobs.sh). The tools then run without make's flags: cmake's own make,
# handed both a jobserver and a -j, would warn that the -j is "forced in submake".
jobs      = j=$$(scripts/jobs.sh) &&
test_jobs = j=$$(scripts/jobs.sh test) &&
unmade    = env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL

# What `make demo` runs: the programs and the sample writer, none of the tests.
demo_targets = vornex gleantor vornex-setup vornex-view make-sample-bbs

.PHONY: all build deps test test-asan demo bench fuzz install deb check-builds clean

all: build

deps:
	@scripts/deps.sh tests

build: deps
	@cmake --preset dev >/dev/null
	@$(jobs) $(unmade) cmake --build --preset dev -j $$j

test: build
	@$(test_jobs) $(unmade) ctest --preset dev -j $$j

test-asan: deps
	@cmake --preset asan >/dev/null
	@$(jobs) $(unmade) cmake --build --preset asan -j $$j
	@$(test_jobs) $(unmade) ctest --preset asan -j $$j

demo: deps
	@cmake --preset dev >/dev/null
	@$(jobs) $(unmade) cmake --build --preset dev -j $$j --target $(demo_targets)
	@scripts/demo.sh build/bin

bench: build
	@bench/run.sh build/bin

fuzz:
	@scripts/deps.sh fuzz
	@cmake --preset fuzz >/dev/null
	@$(jobs) $(unmade) cmake --build --preset fuzz -j $$j

# A release build of the four programs alone, stripped on the way in: it
# needs neither GoogleTest nor tmux, so it installs neither. The prefix is
# given when configuring, for the nightly units name the programs' folder.
install:
	@scripts/deps.sh release
	@cmake --preset release -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@$(jobs) $(unmade) cmake --build --preset release -j $$j
	@cmake --install build-release --strip

# build-deb/vornex_<version>_<arch>.deb, checked by lintian.
deb:
	@scripts/deps.sh deb
	@$(jobs) $(unmade) scripts/build_deb.sh $$j

# The programs built by every compiler and flag set we answer for, warnings as errors.
check-builds:
	@scripts/deps.sh builds
	@$(jobs) $(unmade) scripts/check_builds.sh $$j

clean:
	@rm -rf build build-asan build-fuzz build-release build-deb build-check

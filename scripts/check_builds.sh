#!/usr/bin/env bash
# Builds the programs, the sample writer and the bench the ways a sysop or a
# packager may: stock GCC at -O2 and -O3, clang, and Debian's hardened
# packaging flags, each with warnings as errors, so that a warning another
# machine would show stops CI here. Usage: scripts/check_builds.sh [JOBS]
set -eu
cd "$(dirname "$0")/.."
jobs=${1:-2}
out=build-check
mkdir -p "$out"
failed=0


# name, then the compiler's environment and cmake's arguments
build() {
    local name=$1 log="$out/$1.log"
    shift
    rm -rf "${out:?}/$name"
    if env "$@" -DBUILD_TESTING=OFF -DVORNEX_WERROR=ON >"$log" 2>&1 &&
        cmake --build "$out/$name" -j "$jobs" >>"$log" 2>&1; then
        echo "built: $name"
    else
        echo "FAILED: $name (the end of $log follows)"
        tail -n 30 "$log"
        failed=1
    fi
}

build gcc-O2 cmake -S . -B "$out/gcc-O2" -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
build gcc-O3 cmake -S . -B "$out/gcc-O3" -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release
build clang cmake -S . -B "$out/clang" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release
. scripts/debian_flags.sh
build debian-flags cmake -S . -B "$out/debian-flags" -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=None
exit "$failed"

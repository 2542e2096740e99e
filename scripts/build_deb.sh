#!/usr/bin/env bash
# Builds build-deb/vornex_<version>_<arch>.deb with Debian's packaging flags
# and checks it with lintian. Usage: scripts/build_deb.sh [JOBS]
set -eu
cd "$(dirname "$0")/.."
jobs=${1:-2}
. scripts/debian_flags.sh
# Given on every run: the environment is read only when the cache is new.
cmake --preset deb -DCMAKE_CXX_FLAGS="$CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
cmake --build --preset deb -j "$jobs"
rm -f build-deb/vornex_*.deb
(cd build-deb && cpack -G DEB >cpack.log 2>&1) || { cat build-deb/cpack.log; exit 1; }
package=$(ls build-deb/vornex_*.deb)
# Warnings are shown; only an error fails the build.
lintian --fail-on error "$package"
echo "built: $package"

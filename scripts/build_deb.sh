#!/usr/bin/env bash
# Builds build-deb/vornex_<version>_<arch>.deb with Debian's packaging flags
# and checks it with lintian. Usage: scripts/build_deb.sh [JOBS]
# The same commit gives the same bytes wherever it is built: every time in the
# package is SOURCE_DATE_EPOCH (the last commit's, unless the caller set it),
# and Debian's flags map this folder's path out of the programs.
set -eu
cd "$(dirname "$0")/.."
jobs=${1:-2}
# The modes of the folders that the install makes follow the umask: 022, as
# dpkg-buildpackage sets it, whatever the builder's own.
umask 022
SOURCE_DATE_EPOCH=$(scripts/source_date_epoch.sh)
export SOURCE_DATE_EPOCH
. scripts/debian_flags.sh
# Given on every run: the environment is read only when the cache is new.
cmake --preset deb -DCMAKE_CXX_FLAGS="$CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
cmake --build --preset deb -j "$jobs"
rm -f build-deb/vornex_*.deb
(cd build-deb && cpack -G DEB >cpack.log 2>&1) || { cat build-deb/cpack.log; exit 1; }
package=$(ls build-deb/vornex_*.deb)
# Every report is shown, down to the pedantic ones; an error or a warning
# fails the build. tests/release/deb_test.sh holds it to no report at all.
lintian --pedantic -I --fail-on error,warning "$package"
echo "built: $package (lintian passed)"

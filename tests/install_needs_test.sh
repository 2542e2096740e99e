#!/usr/bin/env bash
# What `make install` needs of a sysop's machine: the release build's tools
# and headers, never the tests' GoogleTest and tmux.
set -u
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-needs.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $1"; failed=1; }

# On a machine with no tools at all, each purpose names what it would install.
missing() { env -i PATH="$work/none" "$BASH" "$source_dir/scripts/deps.sh" "$1" --missing; }
release=" $(missing release) "
tests=" $(missing tests) "
for package in cmake g++; do
    [[ "$release" == *" $package "* ]] || fail "release does not ask for $package: $release"
done
for package in tmux libgtest-dev; do
    [[ "$release" != *" $package "* ]] || fail "release asks for the tests' $package: $release"
done
[[ "$tests" == *" tmux "* ]] || fail "tests do not ask for tmux: $tests"

# The release preset configures where GoogleTest cannot be found.
(cd "$source_dir" && cmake --preset release -B "$work/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON) \
    >"$work/log" 2>&1 || { fail "release configure without GoogleTest"; cat "$work/log"; }
[ "$failed" -eq 0 ]

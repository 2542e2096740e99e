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
missing() { env -i PATH="$work/none" DEPS_INCLUDE_DIR="$work/none" "$BASH" "$source_dir/scripts/deps.sh" "$1" --missing; }
release=" $(missing release) "
tests=" $(missing tests) "
for package in cmake g++ libncurses-dev; do
    [[ "$release" == *" $package "* ]] || fail "release does not ask for $package: $release"
done
for package in tmux libgtest-dev; do
    [[ "$release" != *" $package "* ]] || fail "release asks for the tests' $package: $release"
done
for package in tmux libgtest-dev libncurses-dev; do
    [[ "$tests" == *" $package "* ]] || fail "tests do not ask for $package: $tests"
done
deb=" $(missing deb) "
for package in cmake dpkg-dev lintian; do
    [[ "$deb" == *" $package "* ]] || fail "deb does not ask for $package: $deb"
done
[[ "$deb" != *" tmux "* ]] || fail "deb asks for the tests' tmux: $deb"

# The release preset configures where GoogleTest cannot be found.
(cd "$source_dir" && cmake --preset release -B "$work/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON) \
    >"$work/log" 2>&1 || { fail "release configure without GoogleTest"; cat "$work/log"; }
# A sysop's compiler may warn where ours does not: only the dev build stops at a warning.
werror() { grep -c -- '-Werror ' "$1/compile_commands.json"; }
[ "$(werror "$work/build")" -eq 0 ] || fail "the release build treats warnings as errors"
(cd "$source_dir" && cmake -S . -B "$work/plain" -DBUILD_TESTING=OFF) >"$work/log" 2>&1 || fail "plain configure"
[ "$(werror "$work/plain")" -eq 0 ] || fail "a plain cmake treats warnings as errors"
(cd "$source_dir" && cmake --preset dev -B "$work/dev" -DBUILD_TESTING=OFF) >"$work/log" 2>&1 || fail "dev configure"
[ "$(werror "$work/dev")" -gt 0 ] || fail "the dev build lets warnings through"
[ "$failed" -eq 0 ]

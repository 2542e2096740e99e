#!/usr/bin/env bash
# Installs what a fresh machine lacks, for one purpose:
#   release  the programs alone (make install): cmake, g++, the ncursesw
#            headers and terminfo
#   tests    the development build and its tests (make, make test): the
#            release's needs, GoogleTest and tmux
#   deb      the Debian package (make deb): the release's needs, dpkg-dev
#            (dpkg-shlibdeps, dpkg-buildflags), file and lintian
#   builds   every build CI answers for (make check-builds): the release's
#            needs, clang and dpkg-dev
#   fuzz     the fuzz targets (make fuzz): the tests' needs and clang, whose
#            libFuzzer and sanitizers the targets are built with
#   checks   CI's checks of the installed programs: man-db for man -l and
#            systemd for systemd-analyze
# --browser (CI only) adds chromium for the web page's test; --missing only
# prints what is missing and installs nothing. Packages come from apt-get,
# and only when run as root; otherwise the missing ones are named.
# Headers are looked for under $DEPS_INCLUDE_DIR (/usr/include when unset),
# so that a test can ask what a machine without them would install.
set -eu
purpose=tests
browser=
list_only=
for arg in "$@"; do
    case $arg in
    release | tests | deb | builds | checks | fuzz) purpose=$arg ;;
    --browser) browser=yes ;;
    --missing) list_only=yes ;;
    *) echo "usage: scripts/deps.sh [release|tests|deb|builds|checks|fuzz] [--browser] [--missing]" >&2; exit 2 ;;
    esac
done
include=${DEPS_INCLUDE_DIR:-/usr/include}
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
[ -f "$include/ncursesw/curses.h" ] || need+=(libncurses-dev)
[ -d /usr/share/terminfo ] || [ -d /lib/terminfo ] || need+=(ncurses-base)
case $purpose in
tests | fuzz)
    [ -f "$include/gtest/gtest.h" ] || need+=(libgtest-dev)
    command -v tmux >/dev/null || need+=(tmux)
    [ "$purpose" = tests ] || command -v clang++ >/dev/null || need+=(clang)
    ;;
deb)
    command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
    command -v file >/dev/null || need+=(file)
    command -v lintian >/dev/null || need+=(lintian)
    ;;
builds)
    command -v clang++ >/dev/null || need+=(clang)
    command -v dpkg-buildflags >/dev/null || need+=(dpkg-dev)
    ;;
checks)
    command -v man >/dev/null || need+=(man-db)
    command -v systemd-analyze >/dev/null || need+=(systemd)
    ;;
esac
# A browser is never needed by `make` on a sysop's machine.
[ -n "$browser" ] && ! command -v chromium >/dev/null && optional=chromium
if [ -n "$list_only" ]; then
    [ ${#need[@]} -eq 0 ] || echo "${need[*]}"
    exit 0
fi
[ ${#need[@]} -eq 0 ] && [ -z "${optional:-}" ] && exit 0
if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
    [ ${#need[@]} -eq 0 ] && exit 0
    echo "missing packages: ${need[*]} (run as root where apt-get is, or install them)" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
if [ ${#need[@]} -gt 0 ]; then
    echo "installing: ${need[*]}"
    apt-get install -y -qq "${need[@]}" >/dev/null
fi
if [ -n "${optional:-}" ]; then
    echo "installing: $optional"
    apt-get install -y -qq "$optional" >/dev/null || echo "no browser installed: the browser test will be skipped" >&2
fi

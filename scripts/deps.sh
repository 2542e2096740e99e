#!/usr/bin/env bash
# Installs what the build and the tests need when a fresh machine lacks it.
set -eu
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v tmux >/dev/null || need+=(tmux)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/ncursesw/curses.h ] || need+=(libncurses-dev)
[ -d /usr/share/terminfo ] || [ -d /lib/terminfo ] || need+=(ncurses-base)
# Only the web page's browser test needs it; without it that test is skipped.
command -v chromium >/dev/null || optional=chromium
if [ "$(id -u)" -ne 0 ]; then
  [ ${#need[@]} -eq 0 ] && exit 0
  echo "missing packages: ${need[*]} (run as root, or install them)" >&2
  exit 1
fi
[ -n "${optional:-}" ] && need+=("$optional")
[ ${#need[@]} -eq 0 ] && exit 0
echo "installing: ${need[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${need[@]}" >/dev/null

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
# Only the web page's browser test needs a browser, and only CI asks for one
# (--browser): `make` on a sysop's machine never pulls in a browser.
[ "${1:-}" = --browser ] && ! command -v chromium >/dev/null && optional=chromium
if [ "$(id -u)" -ne 0 ]; then
  [ ${#need[@]} -eq 0 ] && exit 0
  echo "missing packages: ${need[*]} (run as root, or install them)" >&2
  exit 1
fi
[ ${#need[@]} -eq 0 ] && [ -z "${optional:-}" ] && exit 0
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

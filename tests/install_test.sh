#!/usr/bin/env bash
# What `make install` puts in place: the programs, stripped, a man page for
# each, the README, copyright and changelog as documents, the nightly units
# where systemd looks, bash completion, and the examples.
set -u
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/vornex-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" --strip >/dev/null || { echo "FAILED: install"; exit 1; }

failed=0
programs="vornex gleantor vornex-setup vornex-view"

for program in $programs; do
    binary="$prefix/bin/$program"
    [ -x "$binary" ] || { echo "FAILED: $program not installed"; failed=1; continue; }
    readelf -S "$binary" | grep -q '\.debug_' && { echo "FAILED: $program not stripped"; failed=1; }
done
for page in vornex gleantor vornex-setup vornex-view; do
    file="$prefix/share/man/man1/$page.1.gz"
    [ -f "$file" ] || { echo "FAILED: no man page for $page"; failed=1; continue; }
    command -v groff >/dev/null || continue  # the pages' syntax is checked where groff is
    warnings=$(gzip -dc "$file" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || { echo "FAILED: man page of $page: $warnings"; failed=1; }
done
for file in share/doc/vornex/{README.md,copyright,changelog.gz} \
    share/doc/vornex/examples/{vornex.env,vornex.cron,sample-bbs.tar.gz} \
    lib/systemd/system/vornex-nightly@.{service,timer} \
    share/bash-completion/completions/{vornex,gleantor,vornex-setup,vornex-view}; do
    [ -f "$prefix/$file" ] || { echo "FAILED: $file not installed"; failed=1; }
done
# What only the package ships.
[ ! -e "$prefix/share/lintian" ] || { echo "FAILED: lintian overrides installed"; failed=1; }
for program in $programs; do
    readelf -S "$prefix/bin/$program" | grep -q '\.comment' && { echo "FAILED: $program keeps .comment"; failed=1; }
done
# The manual names the examples where this build puts them, as the units name the programs.
configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
gzip -dc "$prefix/share/man/man1/vornex.1.gz" | grep -qF "$configured/share/doc/vornex/examples" ||
    { echo "FAILED: vornex.1 does not name $configured/share/doc/vornex/examples"; failed=1; }
[ "$failed" -eq 0 ]

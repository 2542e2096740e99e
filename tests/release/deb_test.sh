#!/usr/bin/env bash
# The Debian package: its name, its files, its fields, and its programs
# unpacked with dpkg -x into a scratch root and run on the sample BBS.
# Usage: deb_test.sh PACKAGE SAMPLE-WRITER
set -u
package=$1
sample_writer=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$here/../checks.sh"
field() { dpkg-deb -f "$package" "$1"; }

version=$(field Version)
check "the file's name" same "$(basename "$package")" "vornex_${version}_$(field Architecture).deb"
check "the package's name" same "$(field Package)" vornex
check "a maintainer" has "$(field Maintainer)" "@"
depends=$(field Depends)
# The presenter reads only the terminal's description, so under Debian's
# --as-needed the programs need ncurses' libtinfo and not libncursesw.
for library in libc6 libtinfo6 libstdc++6; do
    check "Depends names $library" has "$depends" "$library ("
done

expected=$(sort <<'END'
./usr/bin/gleantor
./usr/bin/vornex
./usr/bin/vornex-setup
./usr/bin/vornex-view
./usr/share/doc/vornex/README.md
./usr/share/doc/vornex/changelog.gz
./usr/share/doc/vornex/copyright
./usr/share/doc/vornex/examples/vornex-nightly@.service
./usr/share/doc/vornex/examples/vornex-nightly@.timer
./usr/share/doc/vornex/examples/vornex.env
./usr/share/man/man1/gleantor.1.gz
./usr/share/man/man1/vornex-setup.1.gz
./usr/share/man/man1/vornex-view.1.gz
./usr/share/man/man1/vornex.1.gz
END
)
check "the files, and no other" same "$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ {print $6}' | sort)" "$expected"
check "everything owned by root" same "$(dpkg-deb -c "$package" | awk '$2 != "root/root"')" ""

root=$work/root
dpkg -x "$package" "$root" || { echo "FAILED: dpkg -x"; exit 1; }
check "the programs print the package's version" same "$("$root/usr/bin/vornex" --version)" "vornex $version"
check "the changelog's last entry is this version" has \
    "$(gzip -dc "$root/usr/share/doc/vornex/changelog.gz" | head -1)" "vornex ($version)"
for program in vornex gleantor vornex-setup vornex-view; do
    readelf -S "$root/usr/bin/$program" | grep -q '\.debug_' && check "$program stripped" false
    check "$program built with relro and now" has "$(readelf -d "$root/usr/bin/$program")" "BIND_NOW"
done

"$here/installed_test.sh" "$root/usr" "$sample_writer" /usr
check "the unpacked programs on the sample" same "$?" 0
report

#!/usr/bin/env bash
# The Debian package: its name, its files, its fields, lintian's reports, its
# removal scripts, and its programs unpacked with dpkg -x into a scratch root
# and run on the sample BBS.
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
./usr/lib/systemd/system/vornex-nightly@.service
./usr/lib/systemd/system/vornex-nightly@.timer
./usr/share/bash-completion/completions/gleantor
./usr/share/bash-completion/completions/vornex
./usr/share/bash-completion/completions/vornex-setup
./usr/share/bash-completion/completions/vornex-view
./usr/share/doc/vornex/README.md
./usr/share/doc/vornex/changelog.gz
./usr/share/doc/vornex/copyright
./usr/share/doc/vornex/examples/sample-bbs.tar.gz
./usr/share/doc/vornex/examples/vornex.cron
./usr/share/doc/vornex/examples/vornex.env
./usr/share/lintian/overrides/vornex
./usr/share/man/man1/gleantor.1.gz
./usr/share/man/man1/vornex-setup.1.gz
./usr/share/man/man1/vornex-view.1.gz
./usr/share/man/man1/vornex.1.gz
END
)
check "the files, and no other" same "$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ {print $6}' | sort)" "$expected"
check "everything owned by root" same "$(dpkg-deb -c "$package" | awk '$2 != "root/root"')" ""

# At its most pedantic lintian reports nothing but what the overrides explain.
lintian --pedantic -I --show-overrides "$package" >"$work/lintian" 2>&1
check "lintian status" same "$?" 0
check "lintian reports only the overridden" same "$(grep -v '^[ON]: ' "$work/lintian" | grep -v 'running with root privileges')" ""
check "lintian shows the overrides used" has "$(cat "$work/lintian")" "O: vornex: spelling-error-in-binary occured"
check "the copyright is MIT's, as Debian names it" same \
    "$(dpkg-deb --fsys-tarfile "$package" | tar -xO ./usr/share/doc/vornex/copyright | grep '^License:')" "License: Expat
License: Expat"

# Removal: prerm stops the loaded instances where systemd runs, postrm takes
# away every enabled instance's link and has systemd reload; an upgrade keeps
# both. A stand-in systemctl says what was asked of it, and the links are
# made in a scratch /etc/systemd/system.
dpkg-deb -e "$package" "$work/control"
mkdir "$work/bin"
printf '#!/bin/sh\necho "systemctl $*" >>"%s/asked"\n' "$work" >"$work/bin/systemctl"
chmod +x "$work/bin/systemctl"
enable_instances() {  # SYSTEM-FOLDER: an enabled vornex instance, and another package's
    rm -rf "$1" && mkdir -p "$1/timers.target.wants" "$1/multi-user.target.wants"
    ln -s /usr/lib/systemd/system/vornex-nightly@.timer "$1/timers.target.wants/vornex-nightly@srv-bbs-c-VORNEX.timer"
    ln -s /usr/lib/systemd/system/vornex-nightly@.service "$1/multi-user.target.wants/vornex-nightly@srv-bbs-c\\x2dold-VORNEX.service"
    ln -s /usr/lib/systemd/system/other@.timer "$1/timers.target.wants/other@x.timer"
}
links() { (cd "$1" && find . -type l | sort); }
# Without a running systemd: dpkg itself installs, upgrades (the same package
# again), removes and purges in a scratch root, running the scripts outside
# it as it does for such a root, with DPKG_ROOT naming it.
target=$work/target
mkdir -p "$target/var/lib/dpkg/info" "$target/var/lib/dpkg/updates" && touch "$target/var/lib/dpkg/status"
rm -f "$work/asked"
in_target() {  # dpkg's ACTION on the package in $target
    PATH="$work/bin:$PATH" dpkg --root="$target" --force-script-chrootless --force-depends --log=/dev/null \
        "$@" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; return 1; }
}
check "dpkg installs into a scratch root" in_target -i "$package"
enable_instances "$target/etc/systemd/system"
mkdir -p "$target/etc/vornex" && echo VORNEX_DRIVE_C=/srv/bbs/c >"$target/etc/vornex/srv-bbs-c-VORNEX.env"
check "dpkg upgrades" in_target -i "$package"
check "upgrade keeps the enabled instances" same "$(links "$target/etc/systemd/system" | wc -l)" 3
check "dpkg removes" in_target -r vornex
check "remove takes away the enabled instances' links, and only theirs" same \
    "$(links "$target/etc/systemd/system")" "./timers.target.wants/other@x.timer"
check "remove takes the units away" same "$(ls -A "$target/usr/lib/systemd/system" 2>/dev/null)" ""
check "dpkg purges" in_target -P vornex
check "purge leaves the sysop's /etc/vornex" same "$(ls "$target/etc/vornex")" "srv-bbs-c-VORNEX.env"
check "no systemctl asked where systemd does not run" same "$(cat "$work/asked" 2>/dev/null)" ""
# With a running systemd, in a mount namespace of this test's own: a /run
# that says systemd runs, the scratch links as /etc/systemd/system, and no
# policy-rc.d that forbids stopping.
if [ "$(id -u)" -eq 0 ] && [ -d /etc/systemd/system ] && unshare -m true 2>/dev/null; then
    enable_instances "$work/etc-system"
    rm -f "$work/asked"
    policy=
    [ -e /usr/sbin/policy-rc.d ] && policy="mount --bind /bin/true /usr/sbin/policy-rc.d &&"
    unshare -m sh -c "mount -t tmpfs none /run && mkdir -p /run/systemd/system &&
        mount --bind '$work/etc-system' /etc/systemd/system && $policy
        export PATH='$work/bin':\$PATH && for step in upgrade remove; do
            sh '$work/control/prerm' \$step && sh '$work/control/postrm' \$step || exit 1; done"
    check "removal under systemd status" same "$?" 0
    check "only removal stops the instances, then has systemd reload" same "$(cat "$work/asked" 2>/dev/null)" \
        "systemctl stop vornex-nightly@*.timer vornex-nightly@*.service
systemctl --system daemon-reload"
    check "removal under systemd takes away the instances' links" same \
        "$(links "$work/etc-system")" "./timers.target.wants/other@x.timer"
else
    echo "no mount namespace (run as root with unshare): removal under a running systemd is not checked"
fi

root=$work/root
dpkg -x "$package" "$root" || { echo "FAILED: dpkg -x"; exit 1; }
check "the programs print the package's version" same "$("$root/usr/bin/vornex" --version)" "vornex $version"
check "the changelog's last entry is this version" has \
    "$(gzip -dc "$root/usr/share/doc/vornex/changelog.gz" | head -1)" "vornex ($version)"
for program in vornex gleantor vornex-setup vornex-view; do
    readelf -S "$root/usr/bin/$program" | grep -q '\.debug_' && check "$program stripped" false
    check "$program built with relro and now" has "$(readelf -d "$root/usr/bin/$program")" "BIND_NOW"
done

# The night is enabled as the README and vornex(1) say, for the instance that
# names the data folder; the units are in a folder that systemd searches.
enable='systemctl enable --now "vornex-nightly@$(systemd-escape --path /srv/bbs/c/VORNEX).timer"'
check "the README enables the night so" has "$(cat "$root/usr/share/doc/vornex/README.md")" "$enable"
check "vornex(1) enables the night so" has "$(gzip -dc "$root/usr/share/man/man1/vornex.1.gz" | sed 's/\\-/-/g')" "$enable"
if command -v systemd-analyze >/dev/null; then
    check "systemd looks in /usr/lib/systemd/system" has "$(systemd-analyze unit-paths)" "
/usr/lib/systemd/system
"
    instance=$(systemd-escape --path /srv/bbs/c/VORNEX)
    mkdir "$work/units"
    for unit in vornex-nightly@.service vornex-nightly@.timer; do
        sed "s|/usr/bin/|$root/usr/bin/|g" "$root/usr/lib/systemd/system/$unit" >"$work/units/$unit"
    done
    out=$(MANPATH=$root/usr/share/man systemd-analyze verify "$work/units/vornex-nightly@$instance.timer" \
        "$work/units/vornex-nightly@$instance.service" 2>&1)
    check "the instance of /srv/bbs/c/VORNEX verifies" same "$?:$out" "0:"
else
    echo "systemd-analyze is not installed: the instance and systemd's unit folders are not checked"
fi

"$here/installed_test.sh" "$root/usr" "$sample_writer" /usr
check "the unpacked programs on the sample" same "$?" 0
report

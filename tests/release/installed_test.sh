#!/usr/bin/env bash
# The programs as installed, run on the sample BBS: their versions, a scan, a
# menu and its view; the shipped sample and cron line; the manuals read by
# man; bash completion; the nightly units checked by systemd-analyze where it
# is installed.
# Usage: installed_test.sh PREFIX SAMPLE-WRITER [UNITS-PREFIX]
# UNITS-PREFIX is the prefix the units name (default PREFIX), for a package
# unpacked somewhere else than its /usr.
set -u
unset "${!VORNEX_DRIVE_@}"  # the drives this test maps, none of its caller's
prefix=$(cd "$1" && pwd)
sample_writer=$(realpath "$2")
units_prefix=${3:-$prefix}
work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-installed.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../checks.sh"
bin=$prefix/bin
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
here=$source_dir/tests/release

as_written() {  # an installed gzipped manual and its source, but for their first lines and the examples' folder
    diff <(gzip -dc "$1" | sed 1d | sed "s|$prefix/share/doc/vornex/examples|/usr/share/doc/vornex/examples|
            s|$units_prefix/lib/systemd/system|/usr/lib/systemd/system|") \
        <(sed 1d "$2") >"$work/diff" || { head -n 6 "$work/diff"; return 1; }
}

versions=
for program in vornex gleantor vornex-setup vornex-view; do
    out=$("$bin/$program" --version </dev/null)
    check "$program --version status" same "$?" 0
    check "$program --version names it" has "$out" "$program "
    versions+="${out#"$program "} "
done
first=${versions%% *}
check "one version for all four" same "$versions" "$first $first $first $first "

"$sample_writer" "$work/c" >/dev/null || { echo "FAILED: the sample could not be written"; exit 1; }
export VORNEX_DRIVE_C=$work/c
cd "$work/c/VORNEX" || exit 1
"$bin/gleantor" </dev/null >/dev/null 2>"$work/err"
check "gleantor status" same "$?" 0
check "gleantor names the missing list" has "$(cat "$work/err")" 'gleantor: C:\PCB\SHARE\MISSING.LST'
check "gleantor scanned twelve conferences" same "$(stat -c %s VORNEX.DAT)" $((12 * 99))
"$bin/vornex" </dev/null >/dev/null
check "vornex status" same "$?" 0
"$bin/vornex-view" --no-pause "$work/c/PCB/GEN/CNFN" </dev/null >"$work/view" 2>"$work/err"
check "vornex-view status" same "$?" 0
check "vornex-view shows the BBS's name" has "$(cat "$work/view")" "THE VORNEX DEMO BBS"
check "vornex-view shows the last conference" has "$(cat "$work/view")" "OS/2 USERS"
check "vornex-view found the top and bottom files" same "$(cat "$work/err")" ""
cd "$work" || exit 1

examples=$prefix/share/doc/vornex/examples
mkdir "$work/unpacked"
tar -xzf "$examples/sample-bbs.tar.gz" -C "$work/unpacked"
check "the shipped sample unpacks" same "$?" 0
"$sample_writer" "$work/written" >/dev/null
check "the shipped sample is the one make-sample-bbs writes" same "$(diff -r "$work/unpacked" "$work/written")" ""
# The cron line's command as cron runs it, on the unpacked sample, the
# programs found on its PATH.
job=$(sed -n 's/^15 3 \* \* \*  //p' "$examples/vornex.cron")
check "the cron line is the README's" has "$(cat "$source_dir/README.md")" "15 3 * * *  $job"
rm -f "$work/unpacked/VORNEX/VORNEX.DAT" "$work/unpacked/PCB/GEN/CNFN"
(export PATH="$bin:/usr/bin:/bin" VORNEX_DRIVE_C=$work/unpacked
    sh -c "${job//\/srv\/bbs\/c/$work/unpacked}" </dev/null >"$work/out" 2>&1)
check "the cron line's status" same "$?" 0
check "the cron line scanned" same "$(stat -c %s "$work/unpacked/VORNEX/VORNEX.DAT")" $((12 * 99))
check "the cron line wrote the menu" has "$(cat "$work/unpacked/PCB/GEN/CNFN" 2>&1)" "THE VORNEX DEMO BBS"

# The README's way to try the installed programs on the shipped sample, pasted
# into a new shell as a reader would, the examples where this install put them.
snippet=$(awk '/^    sample=\$\(mktemp -d\) && tar -xzf/ { taking = 1 } taking && !/^    / { exit } taking { sub(/^    /, ""); print }' \
    "$source_dir/README.md")
check "the README shows the package's sample" has "$snippet" "gleantor && vornex && vornex-view"
(cd "$work" && env -i HOME="$work" TMPDIR="$work" PATH="$bin:/usr/bin:/bin" \
    bash -ec "${snippet//\/usr\/share\/doc\/vornex\/examples/$examples}" </dev/null >"$work/out" 2>"$work/err")
check "the README's sample snippet runs" same "$?" 0
check "the README's sample snippet shows the menu" has "$(cat "$work/out")" "THE VORNEX DEMO BBS"

manual_date=$(date -u -d "@$("$source_dir/scripts/source_date_epoch.sh")" +%Y-%m-%d)
for page in vornex gleantor vornex-setup vornex-view; do
    file=$prefix/share/man/man1/$page.1.gz
    out=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$file" 2>"$work/err")
    check "man -l $page status" same "$?" 0
    check "man -l $page shows its page" has "$(head -1 <<<"$out")" "${page^^}(1)"
    # The page as written, but for the version in its first line.
    check "$page.1 installed as written" as_written "$file" "$source_dir/man/$page.1"
    check "$page.1 names the programs' version" has "$(gzip -dc "$file" | head -1)" "\"VORNEX $first\""
    check "$page.1 is dated by the sources' last change" has "$(gzip -dc "$file" | head -1)" " 1 \"$manual_date\" "
    check "man -l $page without warnings" same "$(cat "$work/err")" ""
done

"$here/completion_test.sh" "$prefix/share/bash-completion/completions" "$bin"
check "bash completion" same "$?" 0

units=$prefix/lib/systemd/system
check "the nightly units where systemd looks" same "$(ls "$units")" "vornex-nightly@.service
vornex-nightly@.timer"
if command -v systemd-analyze >/dev/null; then
    # The units as installed, but naming the programs where they are now.
    mkdir -p "$work/units"
    for unit in vornex-nightly@.service vornex-nightly@.timer; do
        sed "s|$units_prefix/bin/|$bin/|g" "$units/$unit" >"$work/units/$unit"
    done
    # The units' Documentation= is looked up by man, among the installed pages.
    out=$(MANPATH=$prefix/share/man systemd-analyze verify "$work/units/vornex-nightly@.service" "$work/units/vornex-nightly@.timer" 2>&1)
    check "systemd-analyze verify status" same "$?" 0
    check "systemd-analyze verify says nothing" same "$out" ""
    check "the service names the installed programs" same \
        "$(grep -c "^ExecStart=.*$units_prefix/bin/" "$units/vornex-nightly@.service")" 2
else
    echo "systemd-analyze is not installed: the nightly units are not verified"
fi
report

#!/usr/bin/env bash
# The sample BBS scanned, its menu generated, and the menu shown by vornex-view.
set -u
unset "${!VORNEX_DRIVE_@}"  # the drives this test maps, none of its caller's
bin=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-view-road.XXXXXX")
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/checks.sh"

"$bin/make-sample-bbs" "$work/c" >/dev/null
export VORNEX_DRIVE_C="$work/c"
(cd "$work/c/VORNEX" && "$bin/gleantor" >/dev/null && "$bin/vornex" >/dev/null) || { echo "FAILED: scan and generate"; exit 1; }

shown=$("$bin/vornex-view" "$work/c/PCB/GEN/CNFN" 2>"$work/err")
check "viewer status" test $? -eq 0
check "every display file found" test ! -s "$work/err"
plain=$(sed 's/\x1b\[[0-9;]*m//g' <<<"$shown")
check "top file shown in place" has "$plain" "Welcome to the conference menu!"
check "title box, date as the BBS shows it" grep -qE '^│    Updated: [0-9/]{8}     │  C O N F E R E N C E  │      Date: [0-9]{2}/[0-9]{2}/[0-9]{2}      │$' <<<"$plain"
check "title box, time in its 26 columns" grep -qE '^│         at: [0-9:]{8}     │        M E N U        │      Time: [0-9]{2}:[0-9]{2}         │$' <<<"$plain"
check "BBS name centred" has "$plain" "│                             THE VORNEX DEMO BBS                             │"
check "first row" has "$plain" "│   0 │MAIN BOARD   │General chat and news        │         │   6 │   4 │   3 │"
check "totals box" has "$plain" "                   │ Total Conferences:    │          11 │"
check "bottom file shown" has "$plain" "Type J and a number to join a conference."
check "no raw codes left" test "$(grep -c '@X\|@CLS@\|@MORE@\|@SYS\|^%' <<<"$plain")" -eq 0
widest() { local line n=0; while IFS= read -r line; do ((${#line} > n)) && n=${#line}; done; echo "$n"; }
check "no row wider than 80" test "$(LC_ALL=C.UTF-8 widest <<<"$plain")" -eq 79
# The sample's title frame is light cyan on blue, its name yellow on blue.
check "title frame colour" has "$shown" $'\x1b[0;96;44m┌──────────────────────────┤'
check "BBS name colour" has "$shown" $'\x1b[0;93;44m                             THE VORNEX DEMO BBS'

page=$("$bin/vornex-view" --html "$work/c/PCB/GEN/CNFN")
check "page has no script" test "$(grep -ci '<script' <<<"$page")" -eq 0
# The frame's run of light cyan on blue goes on from the row above, over the line end.
check "page shows the title frame" env LC_ALL=C.UTF-8 grep -qzP '<span class=x1b>[^<]*┌─{26}┤</span>' <<<"$page"
# The top file's screen, two pages of rows, the screen a second separator leaves empty, the totals.
check "page has one block per cleared screen" test "$(grep -c '<pre class="screen">' <<<"$page")" -eq 5

check "--help fits an 80-column screen" test "$("$bin/vornex-view" --help | awk '{ n = length($0) > n ? length($0) : n } END { print n }')" -le 79
check "--help names --vt-wrap" has "$("$bin/vornex-view" --help)" "--vt-wrap"
# A row that fills column 80 leaves an empty line after its line end, as on a
# DOS console, in every look; --vt-wrap shows it as xterm does.
full=$(printf '=%.0s' $(seq 80))
printf '%s\r\nnext\r\n' "$full" >"$work/full"
bare() { sed 's/\x1b\[[0-9;]*m//g'; }
check "a full row, as callers see it" same "$("$bin/vornex-view" --no-pause "$work/full" | bare)" "$full"$'\n\nnext'
check "a full row, as xterm shows it" same "$("$bin/vornex-view" --no-pause --vt-wrap "$work/full" | bare)" "$full"$'\nnext'
check "a full row on the page" has "$("$bin/vornex-view" --html "$work/full")" "$full"$'\n\nnext'
check "a full row on the page, as xterm shows it" has "$("$bin/vornex-view" --html --vt-wrap "$work/full")" "$full"$'\nnext'

# A "%" line of 64 MiB, the most a run takes in, is held no further than a
# name can go: memory as for a short file, and one short line about it.
{ printf '%%'; head -c $(((64 << 20) - 2)) /dev/zero | tr '\0' N; echo; } >"$work/long"
short_peak=$("$bin/view-floor" peak "$bin/vornex-view" --html "$work/full")
for option in --html --no-pause; do
    peak=$("$bin/view-floor" peak "$bin/vornex-view" "$option" "$work/long")
    check "a 64 MiB % line, $option: memory as for a short file" test $((peak - short_peak)) -lt 8192
done
"$bin/vornex-view" --no-pause "$work/long" >"$work/out" 2>"$work/err"
check "a 64 MiB % line: status" test $? -eq 0
check "a 64 MiB % line: one short line on standard error" \
    same "$(cat "$work/err")" "vornex-view: NNNNNNNNNNNNNNNNNNNNNNNN...: over 4096 bytes, left out"
check "a 64 MiB % line: the note on the screen" same "$(bare <"$work/out")" "(NNNNNNNNNNNNNNNNNNNNNNNN...: over 4096 bytes, left out)"
rm "$work/long"

# A filter: standard input shows as the file does, its "%" lines followed.
# The menu shows the time it is shown at: a minute may pass between two runs.
untimed() { sed 's/Time: [0-9][0-9]:[0-9][0-9]/Time: hh:mm/; s/Date: [0-9/]*/Date: mm\/dd\/yy/'; }
check "standard input shows as the file" same "$("$bin/vornex-view" - <"$work/c/PCB/GEN/CNFN" 2>/dev/null | untimed)" \
    "$(untimed <<<"$shown")"
printf 'from the folder\r\n' >"$work/HERE.MSG"
check "a name on standard input found in the current folder" \
    has "$(cd "$work" && printf '%%HERE.MSG\r\n' | "$bin/vornex-view" - 2>&1)" "from the folder"
check "standard input as a page" same "$("$bin/vornex-view" --html - <"$work/c/PCB/GEN/CNFN" | sed 1,/'<\/style>'/d | untimed)" \
    "$(sed 1,/'<\/style>'/d <<<"$page" | untimed)"
# Standard input that cannot be read writes no page at all, as a file that
# cannot be opened; one open for writing only fails at its first read.
for way in "<&- Bad file descriptor" "<$work is a folder" "0>/dev/null Bad file descriptor"; do
    read -r from why <<<"$way"
    eval "\"\$bin/vornex-view\" --html - $from >\"\$work/out\" 2>\"\$work/err\""
    check "standard input $from: status" test $? -eq 1
    check "standard input $from: no page" test ! -s "$work/out"
    check "standard input $from: why" same "$(cat "$work/err")" "vornex-view: cannot read standard input: $why"
done

rm "$work/c/PCB/GEN/CNFNTOP"
"$bin/vornex-view" "$work/c/PCB/GEN/CNFN" >/dev/null 2>"$work/err"
check "a missing top file told on standard error" has "$(cat "$work/err")" "vornex-view: C:\PCB\GEN\CNFNTOP: not found"
check "a missing top file left off the page" lacks "$("$bin/vornex-view" --html "$work/c/PCB/GEN/CNFN" 2>/dev/null)" "CNFNTOP"

# A "%" file that is there but may not be read says why, to a user that root's
# reach does not save; the web page says it too, naming no host folder.
mkdir -p "$work/locked/c"
printf '%%C:\\SECRET\r\n%%C:\\NOFOLDER\\X\r\n' >"$work/locked/c/MENU"
echo secret >"$work/locked/c/SECRET"
chmod 000 "$work/locked/c/SECRET"
chmod 755 "$work" "$work/locked"
as_user() { if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"; else "$@"; fi; }
shown=$(VORNEX_DRIVE_C="$work/locked/c" as_user "$bin/vornex-view" "$work/locked/c/MENU" 2>"$work/err")
check "unreadable file: why, on the screen" has "$shown" "(C:\SECRET: permission denied)"
check "unreadable file: why, on standard error" has "$(cat "$work/err")" "vornex-view: C:\SECRET: permission denied"
page=$(VORNEX_DRIVE_C="$work/locked/c" as_user "$bin/vornex-view" --html --notes "$work/locked/c/MENU" 2>"$work/err")
check "page: why the file is not shown" has "$page" "(C:\SECRET: permission denied)"
check "page: a name on no folder" has "$page" "(C:\NOFOLDER\X: not found)"
check "page: titled by the file's name" has "$page" "<title>MENU</title>"
check "page: no host folder" test "$(grep -c "$work" <<<"$page")" -eq 0
check "page: standard error names the host folder" has "$(cat "$work/err")" "no folder NOFOLDER in $work/locked/c"

# A pipe named on the command line would keep the viewer waiting for a writer.
mkfifo "$work/pipe"
timeout 10 "$bin/vornex-view" "$work/pipe" >/dev/null 2>"$work/err"
check "a pipe is refused, not waited on" test $? -eq 1
check "a pipe: why" has "$(cat "$work/err")" "vornex-view: $work/pipe: not a plain file, not a display file"

"$bin/vornex-view" "$work/c/PCB/GEN/NOSUCH" >/dev/null 2>"$work/err"
check "missing file status" test $? -eq 1
check "missing file message" has "$(cat "$work/err")" "vornex-view: cannot open $work/c/PCB/GEN/NOSUCH"

report

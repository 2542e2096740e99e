#!/usr/bin/env bash
# The sample BBS scanned, its menu generated, and the menu shown by vornex-view.
set -u
bin=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-view-road.XXXXXX")
trap 'rm -rf "$work"' EXIT

failed=0
check() {  # description, then a command that succeeds when the check holds
    local what=$1
    shift
    "$@" || { failed=$((failed + 1)); echo "FAILED: $what"; }
}
has() { grep -qF -- "$2" <<<"$1" || { echo "  lacks: $2"; return 1; }; }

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
check "page shows the title frame" has "$page" '<span class="f11 b1">┌──────────────────────────┤</span>'
# The top file's screen, two pages of rows, the screen a second separator leaves empty, the totals.
check "page has one block per cleared screen" test "$(grep -c '<pre class="screen">' <<<"$page")" -eq 5

rm "$work/c/PCB/GEN/CNFNTOP"
"$bin/vornex-view" "$work/c/PCB/GEN/CNFN" >/dev/null 2>"$work/err"
check "a missing top file told on standard error" has "$(cat "$work/err")" "vornex-view: C:\PCB\GEN\CNFNTOP: not found"

"$bin/vornex-view" "$work/c/PCB/GEN/NOSUCH" >/dev/null 2>"$work/err"
check "missing file status" test $? -eq 1
check "missing file message" has "$(cat "$work/err")" "vornex-view: cannot open $work/c/PCB/GEN/NOSUCH"

[ "$failed" -eq 0 ] && echo "vornex-view on the sample menu: all checks passed"
[ "$failed" -eq 0 ]

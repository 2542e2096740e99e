#!/usr/bin/env bash
# A range painted over 65,535 conferences while vornex makes menus in a loop
# beside it: every menu has all of the range or none of it.
set -u
source "$(dirname "$0")/tmux_lib.sh" range "$1"

scanned_sample
data="$work/c/VORNEX"
menu="$work/c/PCB/GEN/CNFN"
truncate -s $((65535 * 99)) "$data/VORNEX.DAT"  # blank records after the sample's twelve
export VORNEX_DRIVE_C="$work/c"
# Number cells in dark grey, the colour the range paints; its code elsewhere in the menu counts the same in every one.
painted() { (cd "$data" && setsid -w "$bin/vornex" -q </dev/null >/dev/null 2>&1) && grep -ao '@X08 ' "$menu" | wc -l; }

run_fresh "$bin/vornex-setup; echo \$? >$work/rc"
wait_for "2 - Configure Conferences"
keys 2
wait_for "F5=Edit Boxes"
# F2 paints record 0 and F6 writes it; the menus from here on differ only by the range.
keys F2 F6
wait_for "Paint from Conf#"
before=$(painted)
# Until told to stop, or the test has gone.
(while kill -0 $$ 2>/dev/null && [ ! -e "$work/stop" ]; do painted >>"$work/counts"; done) &
loop=$!
poll test -s "$work/counts"
keys 0 Enter 65534 Enter
wait_gone "Paint from Conf#"
touch "$work/stop"
wait "$loop"
after=$(painted)
check "the range painted every conference" same "$((after - before))" 65534
check "menus made meanwhile" test "$(wc -l <"$work/counts")" -gt 1
check "each menu made during the range has all of it or none" same \
    "$(sort -u "$work/counts" | grep -vx -e "$before" -e "$after")" ""
keys Escape
wait_for "2 - Configure Conferences"
keys 4
check "setup exit status" same "$(wait_rc)" 0

report

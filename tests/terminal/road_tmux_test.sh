#!/usr/bin/env bash
# The whole road in a real terminal: the sample BBS as drive C:, a first run of
# vornex-setup typed through, vornex, and vornex-view showing what was typed.
set -u
source "$(dirname "$0")/tmux_lib.sh" road "$1"

# The sample BBS as drive C:, and its first-run folder C:\FIRST.
"$bin/make-sample-bbs" "$work/c" >/dev/null
start_shell

# First run as the guide has it: the form's defaults and a name, the scan, the table.
run_fresh "cd $work/c/FIRST && $bin/vornex-setup; echo \$? >$work/rc"
wait_for "[ B A S I C    S E T U P ]"
keys Enter Enter 'Road Test BBS' Enter Enter Enter Enter
wait_for "ESC=Quit & Save"
check "the table after the scan" eventually row_has 7 "│AMIGA        │"
keys F2 Down Down Down Down Down Down Right Right Enter
wait_cell 7 22 "11 4 0  "
keys 'Amiga users unite' Enter
wait_for "│AMIGA        →Amiga users unite"
keys Escape
wait_for "VORNEX is now set up!"
check "setup exit status" same "$(wait_rc)" 0

run_fresh "$bin/vornex -q; echo \$? >$work/rc"
check "vornex exit status" same "$(wait_rc)" 0

# The menu as callers see it: the painted number and the typed description.
run_fresh "$bin/vornex-view $work/c/PCB/GEN/CNFN 2>$work/view-err; echo \$? >$work/rc"
wait_for "-- More --"
check "the name typed into the form" has "$(row 7)" "│                                Road Test BBS                                │"
check "painted number cell dark grey" same "$(cell 12 5)" "8 0 0 0"
check "an unpainted number light grey" same "$(cell 13 5)" "7 0 0 1"
check "the typed description in its row" same "$(row 18)" "│   6 │AMIGA        │Amiga users unite            │         │   2 │   7 │     │"
keys q
check "viewer exit status" same "$(wait_rc)" 0
check "the default top file was found" same "$(cat "$work/view-err")" ""

report

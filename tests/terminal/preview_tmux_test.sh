#!/usr/bin/env bash
# F8 on the conference table in a real terminal: a cell painted and a
# description typed, then the menu shown as callers will see it before
# anything is saved; Esc gives the table back as it was.
set -u
source "$(dirname "$0")/tmux_lib.sh" preview "$1"

scanned_sample

run_fresh "$bin/vornex-setup; echo \$? >$work/rc"
wait_for "2 - Configure Conferences"
keys 2
wait_for "ESC=Quit & Save"
keys F2
check "number cell painted dark grey" wait_cell 1 5 "8 0 0 0"
keys Right Right Enter 'Preview words' Enter
check "description typed in place" wait_for "│MAIN BOARD   →Preview words"
eventually row_has 1 "→Preview words"
table=$(tm capture-pane -p -e -t "$pane")
description_colour=$(cell 1 23)

keys F8
# The top file's own screen comes first, before the menu clears it.
check "the top file as its own screen" wait_for "Welcome to the conference menu!"
check "the preview's line" eventually row_has 25 "Menu preview: screen 1 of 5"
check "nothing saved yet" same "$(grep -ac 'Preview words' "$work/c/VORNEX/VORNEX.DAT")" 0
keys PgDn
check "the menu's first page" wait_for "Menu preview: screen 2 of 5"
check "the typed description in the menu" eventually row_has 12 "│   0 │MAIN BOARD   │Preview words"
check "the painted number cell" wait_cell 12 5 "8 0 0 0"
check "the description in its colour" same "$(cell 12 23)" "$description_colour"
check "the pause where the viewer stops" row_has 22 "-- More --"
keys End
check "End: the last screen, the bottom file" wait_for "Type J and a number to join a conference."
check "the last of five" eventually row_has 25 "Menu preview: screen 5 of 5"
keys Home
check "Home: the first screen" wait_for "Menu preview: screen 1 of 5"

keys Escape
table_again() { [[ "$(tm capture-pane -p -e -t "$pane")" == "$table" ]]; }
check "Esc gives the table back as it was" poll table_again
keys Escape
wait_for "2 - Configure Conferences"
keys 4
check "setup exit status" same "$(wait_rc)" 0
check "the preview wrote no menu" same "$(ls "$work/c/PCB/GEN")" "$(printf 'CNFNBOT\nCNFNTOP')"
check "the edits kept through the preview are saved by Esc" same "$(grep -ac 'Preview words' "$work/c/VORNEX/VORNEX.DAT")" 1

report

#!/usr/bin/env bash
# The mouse in vornex-setup on a real terminal: tmux reports clicks in
# xterm's SGR form, and shows whether the program in the pane asked for them.
# The shell under sh repairs no terminal mode, so a mode left off is the
# program's doing.
set -u
source "$(dirname "$0")/tmux_lib.sh" mouse "$1"

scanned_sample sh

mouse_mode() { tm display -p -t t '#{mouse_sgr_flag} #{mouse_standard_flag}'; }
mouse_is() { [[ "$(mouse_mode)" == "$1" ]]; }
click() { tm send-keys -t t -l $'\e'"[<0;$1;$2M"; }  # column, row
number_colour() { od -An -c -j 58 -N 4 "$work/c/VORNEX/VORNEX.DAT" | tr -d ' '; }

# A click on a main-menu line chooses it, a click on a cell moves the table cursor there.
run_fresh "$bin/vornex-setup; echo \$? >$work/rc"
wait_for "3 - Configure Boxes"
check "reporting on in the menu" poll mouse_is "1 1"
click 35 4
wait_for "F5=Edit Boxes"
click 25 3
check "table cursor on the clicked cell" wait_cell 3 21 "1 7 1 →"
check "frame back where it stood" eventually lacks "$(cell 1 1)" "→"
keys Escape
wait_for "3 - Configure Boxes"
keys 4
check "exit status after the clicks" same "$(wait_rc)" 0
check "reporting off after the exit" mouse_is "0 0"

# Ctrl-C at the table.
run_fresh "$bin/vornex-setup; echo \$? >$work/rc"
wait_for "3 - Configure Boxes"
keys 2
wait_for "F5=Edit Boxes"
check "reporting on at the table" poll mouse_is "1 1"
keys C-c
# The shell drops the rest of the line after Ctrl-C; it is asked for the status afterwards.
wait_for 'vx$'
run "echo \$? >$work/rc"
check "Ctrl-C ends the run" same "$(wait_rc)" 130
check "reporting off after Ctrl-C" mouse_is "0 0"

# --no-mouse leaves the mouse, and its text selection, to the terminal.
run_fresh "$bin/vornex-setup --no-mouse; echo \$? >$work/rc"
wait_for "3 - Configure Boxes"
check "no reporting under --no-mouse" mouse_is "0 0"
# A report that comes all the same, from a terminal left in mouse mode, clicks nothing.
keys 2
wait_for "F5=Edit Boxes"
click 25 3
keys Down
check "a click under --no-mouse moves no cursor" wait_cell 2 1 "1 7 1 →"
keys Escape
wait_for "3 - Configure Boxes"
keys 4
check "exit status under --no-mouse" same "$(wait_rc)" 0

# Too small a terminal: reporting off, the notice says how to leave, and q
# leaves with status 1 after writing the table's current record.
run_fresh "$bin/vornex-setup; echo \$? >$work/rc"
wait_for "3 - Configure Boxes"
keys 2
wait_for "F5=Edit Boxes"
before=$(number_colour)
keys F2
check "first cell painted" wait_cell 1 5 "8 0 0 0"
check "not written yet" same "$(number_colour)" "$before"
resize 70 20
wait_for "press q or Esc to leave."
check "reporting off while too small" poll mouse_is "0 0"
# A key's sequence ending in Q (F2 is ESC O Q) is no q.
keys_read 3 F2
check "F2 at the notice leaves nothing" same "$(test -e "$work/rc" && echo ended)" ""
keys q
check "q at the notice ends with status 1" same "$(wait_rc)" 1
check "the current record written first" same "$(number_colour)" "@X08"
resize 80 25

report

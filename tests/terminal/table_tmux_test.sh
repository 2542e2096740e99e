#!/usr/bin/env bash
# The conference table of vornex-setup in a real terminal: tmux at 80 x 25,
# keys typed with send-keys, the screen read back with capture-pane; then
# vornex writes a menu that carries the cells painted and the texts typed.
set -u
source "$(dirname "$0")/tmux_lib.sh" table "$1"

scanned_sample

# Main-menu choice 2: the table of the sample in its colours.
run_fresh "$bin/vornex-setup; echo \$? >$work/rc"
wait_for "2 - Configure Conferences"
keys 2
wait_for "ESC=Quit & Save"
check "first row" eventually row_has 1 "│MAIN BOARD   │General chat and news        │"
check "last conference on row 12" eventually row_has 12 "OS/2 USERS"
check "closing line on row 13" eventually row_has 13 "└─────┴"
check "table cursor blinking red on light grey" wait_cell 1 1 "1 7 1 →"
check "frame in the data box colour" wait_cell 2 1 "12 0 0 │"
check "name in its own colour" wait_cell 1 8 "11 0 0 M"
check "head line black on light grey" wait_cell 22 2 "0 7 0 C"

# Paint a cell; type a description and a NetId; hand the NetId on; paint a range.
keys F2
check "number cell dark grey at once" wait_cell 1 5 "8 0 0 0"
keys Down Down Down Down Down Down Right Right Enter
check "description being edited in yellow on blue" wait_cell 7 22 "11 4 0  "
keys 'Amiga users unite' Enter Right Enter AMINET Enter
check "description and NetId typed in place" wait_for "│AMIGA        │Amiga users unite            →AMINET   │"
keys F7
wait_for "Current Net: AMINET"
keys 6 Enter 7 Enter
check "NetId handed to the next conference" wait_for "│ATARI ST     │                             │AMINET   │"
keys Left F2 F2
check "description light blue" wait_cell 7 22 "12 0 0 A"
keys F6
wait_for "Paint from Conf#"
keys 8 Enter 11 Enter
check "range painted on the redrawn table" wait_cell 12 22 "12 0 0  "
check "below the range unchanged" same "$(cell 8 22)" "7 0 0  "
check "cursor back on the same row" same "$(cell 7 21)" "1 7 1 →"
keys Escape
wait_for "2 - Configure Conferences"
keys 4
wait_for "VORNEX is now set up!"
check "setup exit status after the table" same "$(wait_rc)" 0
check "VORNEX.DAT keeps its length" same "$(stat -c %s "$work/c/VORNEX/VORNEX.DAT")" $((12 * 99))

run_fresh "$bin/vornex; echo \$? >$work/rc"
wait_for "All Done!"
check "vornex exit status" same "$(wait_rc)" 0
menu="$work/c/PCB/GEN/CNFN"
check "painted number cell in the menu" same "$(grep -ac '@X08   0 ' "$menu")" 1
check "typed description in its colour" same "$(grep -ac '@X09Amiga users unite  ' "$menu")" 1
check "NetId typed and handed on" same "$(grep -ac 'AMINET   ' "$menu")" 2
check "range of descriptions painted" same "$(grep -ac '@X09                             ' "$menu")" 4

# Ctrl-Z in the table under sh, which mends no terminal modes itself: the shell
# gets its modes and a visible cursor; fg draws the table whole and it goes on.
tm kill-session -t t
start_shell sh
modes() { stty -F "$(tm display -p -t t '#{pane_tty}')" -a | grep -oE -- '-?icanon|-?echo\b' | tr '\n' ' '; }
shell_modes=$(modes)
# The status is written by a shell of its own, which stops and goes on with the setup.
run_fresh "cd $work/c/VORNEX && sh -c '$bin/vornex-setup; echo \$? >$work/rc'"
wait_for "2 - Configure Conferences"
keys 2
wait_for "ESC=Quit & Save"
keys C-z
check "stopped in the table" wait_for "Stopped"
check "stopped: the shell's modes" same "$(modes)" "$shell_modes"
check "stopped: the cursor shown" same "$(tm display -p -t t '#{cursor_flag}')" 1
run "fg"
check "continued: the table drawn whole" eventually row_has 13 "└─────┴"
check "continued: its first row" eventually row_has 1 "│MAIN BOARD   │"
keys Down
check "continued: keys move the cursor" wait_cell 2 1 "1 7 1 →"
# A second stop is caught as the first was.
shell_modes_back() { same "$(modes)" "$shell_modes"; }
keys C-z
check "stopped again: the shell's modes" eventually shell_modes_back
run "fg"
check "continued again: the table drawn whole" eventually row_has 13 "└─────┴"
keys Escape
wait_for "2 - Configure Conferences"
keys 4
wait_for "VORNEX is now set up!"
check "setup exit status after a stop" same "$(wait_rc)" 0
check "the shell's modes after the end" same "$(modes)" "$shell_modes"

report

#!/usr/bin/env bash
# The box editor of vornex-setup in a real terminal: tmux at 80 x 25, keys
# typed with send-keys, the screen read back with capture-pane; then vornex
# writes a menu whose boxes carry the new colours.
set -u
source "$(dirname "$0")/tmux_lib.sh" boxes "$1"

scanned_sample

# Main-menu choice 3: two elements recoloured, each shown at once, saved on Esc.
run_fresh "$bin/vornex-setup; echo \$? >$work/rc"
wait_for "3 - Configure Boxes"
keys 3
wait_for "F5/F6=Box Foreground"
check "arrow on the first element" wait_cell 3 1 "1 7 1 →"
keys F2
check "update date dark grey at once" wait_cell 3 5 "8 0 0 U"
keys Down F3
check "title words dark grey on light grey" wait_cell 2 33 "8 7 0 D"
check "arrow moved to the title words" wait_cell 3 28 "1 7 1 →"
check "bar back on the first element" wait_cell 3 1 "14 4 0 │"
keys Escape
wait_for "3 - Configure Boxes"
keys 4
wait_for "VORNEX is now set up!"
check "setup exit status after the box editor" same "$(wait_rc)" 0
run_fresh "$bin/vornex; echo \$? >$work/rc"
wait_for "All Done!"
check "vornex exit status" same "$(wait_rc)" 0
check "menu date in the new colour" same "$(grep -c '@X08    Updated: ' "$work/c/PCB/GEN/CNFN")" 1
check "menu title words in the new colour" same "$(grep -c '@X78    D E T A I L E D    ' "$work/c/PCB/GEN/CNFN")" 1

# The same through F5 on the conference table: the totals box and the conference figure.
run_fresh "$bin/vornex-setup; echo \$? >$work/rc"
wait_for "3 - Configure Boxes"
keys 2
wait_for "F5=Edit Boxes"
keys F5
wait_for "F5/F6=Box Foreground"
keys Up F6
check "totals frame dark grey at once" wait_cell 13 22 "8 0 0 ┌"
keys F2
check "conference figure light blue" wait_cell 20 58 "12 0 0 0"
keys Escape
wait_for "F5=Edit Boxes"
keys Escape
wait_for "3 - Configure Boxes"
keys 4
check "setup exit status after the table" same "$(wait_rc)" 0
run_fresh "$bin/vornex; echo \$? >$work/rc"
wait_for "All Done!"
check "vornex exit status" same "$(wait_rc)" 0
check "menu totals frame in the new colour" same "$(LC_ALL=C grep -c $'^                   @X08\xda\xc4' "$work/c/PCB/GEN/CNFN")" 1
check "menu conference figure in the new colour" same "$(LC_ALL=C grep -c $'@X09 *[0-9][0-9]* @X08\xb3' "$work/c/PCB/GEN/CNFN")" 1

report

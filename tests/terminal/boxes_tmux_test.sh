#!/usr/bin/env bash
# The box editor of vornex-setup in a real terminal: tmux at 80 x 25, keys
# typed with send-keys, the screen read back with capture-pane; then vornex
# writes a menu whose boxes carry the new colours.
set -u
bin=$(cd "$1" && pwd)
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-boxes-tmux.XXXXXX")
socket="vornex-boxes-test-$$"
tm() { tmux -L "$socket" -f "$work/tmux.conf" "$@"; }
trap 'tm kill-server 2>/dev/null; sleep 0.2; rm -rf "$work"' EXIT
printf 'set -g default-terminal "screen-256color"\nset -g status off\nset -g history-limit 0\n' >"$work/tmux.conf"

passed=0
failed=0
check() {  # description, then a command that succeeds when the check holds
    local what=$1
    shift
    if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $what"; fi
}

screen() { tm capture-pane -p -t t; }
wait_for() {  # text on the screen, within 10 seconds
    for _ in $(seq 100); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    echo "timed out waiting for: $1"
    screen
    return 1
}
wait_rc() {  # the exit status the shell wrote, within 10 seconds
    for _ in $(seq 100); do
        [ -s "$work/rc" ] && { cat "$work/rc"; return 0; }
        sleep 0.1
    done
    echo "no exit status"
}
row() { screen | sed -n "${1}p"; }
cell() { tm capture-pane -p -e -t t | "$bin/cell-colours" "$1" "$2"; }
same() { [[ "$1" == "$2" ]] || { printf '  got:      %s\n  expected: %s\n' "$1" "$2"; return 1; }; }
has() { [[ "$1" == *"$2"* ]] || { printf '  got: %s\n  lacks: %s\n' "$1" "$2"; return 1; }; }
run() { rm -f "$work/rc"; tm send-keys -t t "$1" Enter; }
keys() { tm send-keys -t t "$@"; }
wait_cell() {  # row, column, and the cell's colours and character as cell-colours prints them, within 10 seconds
    for _ in $(seq 100); do
        [[ "$(cell "$1" "$2")" == "$3" ]] && return 0
        sleep 0.1
    done
    printf '  cell %s,%s is: %s\n  expected:   %s\n' "$1" "$2" "$(cell "$1" "$2")" "$3"
    return 1
}

"$bin/make-sample-bbs" "$work/c"
tm new-session -d -x 80 -y 25 -s t \
    "env -i HOME=$work PATH=/usr/bin:/bin TERM=screen-256color LANG=C.UTF-8 VORNEX_DRIVE_C=$work/c PS1='vx\$ ' bash --norc --noprofile"
wait_for 'vx$'
run "clear; cd $work/c/VORNEX && $bin/gleantor; echo \$? >$work/rc"
check "the sample scanned" same "$(wait_rc)" 0

# Main-menu choice 3: two elements recoloured, each shown at once, saved on Esc.
run "clear; $bin/vornex-setup; echo \$? >$work/rc"
wait_for "3 - Configure Boxes"
keys 3
wait_for "F5/F6=Box Foreground"
check "arrow on the first element" wait_cell 3 1 "1 7 1 →"
keys F2
check "update date dark grey at once" wait_cell 3 5 "8 0 0 U"
keys Down F3
check "title words dark grey on light grey" wait_cell 2 33 "8 7 0 D"
check "arrow moved to the title words" same "$(cell 3 28)" "1 7 1 →"
check "bar back on the first element" same "$(cell 3 1)" "14 4 0 │"
keys Escape
wait_for "3 - Configure Boxes"
keys 4
wait_for "VORNEX is now set up!"
check "setup exit status after the box editor" same "$(wait_rc)" 0
run "clear; $bin/vornex; echo \$? >$work/rc"
wait_for "All Done!"
check "vornex exit status" same "$(wait_rc)" 0
check "menu date in the new colour" same "$(grep -c '@X08    Updated: ' "$work/c/PCB/GEN/CNFN")" 1
check "menu title words in the new colour" same "$(grep -c '@X78    D E T A I L E D    ' "$work/c/PCB/GEN/CNFN")" 1

# The same through F5 on the conference table: the totals box and the conference figure.
run "clear; $bin/vornex-setup; echo \$? >$work/rc"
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
run "clear; $bin/vornex; echo \$? >$work/rc"
wait_for "All Done!"
check "vornex exit status" same "$(wait_rc)" 0
check "menu totals frame in the new colour" same "$(LC_ALL=C grep -c $'^                   @X08\xda\xc4' "$work/c/PCB/GEN/CNFN")" 1
check "menu conference figure in the new colour" same "$(LC_ALL=C grep -c $'@X09 *[0-9][0-9]* @X08\xb3' "$work/c/PCB/GEN/CNFN")" 1

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

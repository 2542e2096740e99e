#!/usr/bin/env bash
# The whole road in a real terminal: the sample BBS as drive C:, a first run of
# vornex-setup typed through, vornex, and vornex-view showing what was typed.
set -u
bin=$(cd "$1" && pwd)
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-road-tmux.XXXXXX")
socket="vornex-road-test-$$"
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

# A fresh folder: the sample BBS without its data files, mapped as drive C:.
"$bin/make-sample-bbs" "$work/c" >/dev/null
rm -rf "$work/c/VORNEX"
mkdir -p "$work/c/VORNEX"
tm new-session -d -x 80 -y 25 -s t \
    "env -i HOME=$work PATH=/usr/bin:/bin TERM=screen-256color LANG=C.UTF-8 VORNEX_DRIVE_C=$work/c PS1='vx\$ ' bash --norc --noprofile"
wait_for 'vx$'

# First run: the form (the sample keeps CNAMES.@@@ in C:\PCB), the scan, the table.
run "clear; cd $work/c/VORNEX && $bin/vornex-setup; echo \$? >$work/rc"
wait_for "[ B A S I C    S E T U P ]"
keys 'C:\PCB\CNAMES.@@@' DC DC DC DC DC Enter Enter 'Road Test BBS' Enter
keys 'C:\PCB\GEN\CNFNTOP' Enter Enter 'C:\PCB\GEN\CNFNBOT' DC DC Enter
wait_for "ESC=Quit & Save"
check "the table after the scan" has "$(row 7)" "│AMIGA        │"
keys F2 Down Down Down Down Down Down Right Right Enter
sleep 0.3
keys 'Amiga users unite' Enter
wait_for "│AMIGA        →Amiga users unite"
keys Escape
wait_for "VORNEX is now set up!"
check "setup exit status" same "$(wait_rc)" 0

run "clear; $bin/vornex -q; echo \$? >$work/rc"
check "vornex exit status" same "$(wait_rc)" 0

# The menu as callers see it: the painted number and the typed description.
run "clear; $bin/vornex-view $work/c/PCB/GEN/CNFN; echo \$? >$work/rc"
wait_for "-- More --"
check "the name typed into the form" has "$(row 7)" "│                                Road Test BBS                                │"
check "painted number cell dark grey" same "$(cell 12 5)" "8 0 0 0"
check "an unpainted number light grey" same "$(cell 13 5)" "7 0 0 1"
check "the typed description in its row" same "$(row 18)" "│   6 │AMIGA        │Amiga users unite            │         │   2 │   7 │     │"
keys q
check "viewer exit status" same "$(wait_rc)" 0

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# Runs the programs in a real terminal: tmux at 80 x 25, keys typed with
# send-keys, the screen read back with capture-pane.
set -u
bin=$(cd "$1" && pwd)
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-tmux.XXXXXX")
socket="vornex-test-$$"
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
row() { screen | sed -n "${1}p"; }
cell() { tm capture-pane -p -e -t t | "$bin/cell-colours" "$1" "$2"; }
same() { [[ "$1" == "$2" ]] || { printf '  got:      %s\n  expected: %s\n' "$1" "$2"; return 1; }; }
has() { [[ "$1" == *"$2"* ]] || { printf '  got: %s\n  lacks: %s\n' "$1" "$2"; return 1; }; }
start_shell() {
    tm new-session -d -x 80 -y 25 -s t \
        "env -i HOME=$work PATH=/usr/bin:/bin TERM=screen-256color LANG=C.UTF-8 VORNEX_DRIVE_C=$work/c PS1='vx\$ ' bash --norc --noprofile"
    wait_for 'vx$'
}
run() { tm send-keys -t t "$1" Enter; }

# The platform layer: colours, glyphs, keys, and the terminal after the end.
start_shell
run "$bin/pc-check; echo \$? >$work/rc"
wait_for "Press keys; q ends."
for key in F1 F2 F3 F4 F5 F6 F7 F8 Up Down Left Right PPage NPage Home End IC DC BSpace Enter; do
    tm send-keys -t t "$key"
done
tm send-keys -t t Escape
sleep 0.2
tm send-keys -t t q
wait_for " END"
check "key codes" same "$(row 14)$(row 15)" "KEYS: 0:59 0:60 0:61 0:62 0:63 0:64 0:65 0:66 0:72 0:80 0:75 0:77 0:73 0:81 0:71 0:79 0:82 0:83 8 13 27 END"
check "box characters and arrows" same "$(row 10)" "BOX ┌─┬┐│├┼┤└┴┘╔═╗║╚╝█▄ ARROWS ►◄↑↓→←⌂"
check "sixteen foregrounds on every ground" same "$(screen | grep -c '^ABCDEFGHIJKLMNOPABCDEFGHIJKLMNOP$')" 8
# PC colours in ANSI numbers: PC 1 blue is ANSI 4, PC 4 red is 1, PC 6 brown is 3, PC 12 light red is 9.
check "black on black" same "$(cell 1 1)" "0 0 0 A"
check "light red on blue" same "$(cell 2 13)" "9 4 0 M"
check "brown on red" same "$(cell 5 7)" "3 1 0 G"
check "yellow on brown, blinking" same "$(cell 7 31)" "11 3 1 O"
check "white on light grey, blinking" same "$(cell 8 32)" "15 7 1 P"
check "blue on cyan" same "$(cell 4 2)" "4 6 0 B"
wait_for 'vx$'
check "exit status" same "$(cat "$work/rc")" 0
run "echo shell-echoes"
wait_for "shell-echoes"
check "screen kept after the end" has "$(screen)" "KEYS: 0:59"
check "the shell echoes typed text" same "$(screen | grep -c shell-echoes)" 2

# Ctrl-C: the last screen stays and the terminal is the shell's again.
run "clear; $bin/pc-check"
wait_for "Press keys; q ends."
tm send-keys -t t C-c
wait_for 'vx$'
run "echo after-interrupt"
wait_for "after-interrupt"
check "screen kept after Ctrl-C" has "$(screen)" "Press keys; q ends."
check "the shell echoes after Ctrl-C" same "$(screen | grep -c after-interrupt)" 2

# A child program takes the terminal and gives it back; the screen comes back.
mkdir -p "$work/nothing"
run "clear; cd $work/nothing && $bin/pc-check; echo \$? >$work/rc"
wait_for "Press keys; q ends."
tm send-keys -t t '!'
wait_for "child:1"
tm send-keys -t t q
wait_for " END"
check "screen shown again after the child" same "$(row 12)" "Press keys; q ends."
check "child exit status" same "$(row 14)" "KEYS: child:1 END"
wait_for 'vx$'

# A crash signal or SIGTERM still gives the terminal back.
for signal in SEGV TERM HUP; do
    run "clear; $bin/pc-check"
    wait_for "Press keys; q ends."
    pkill -"$signal" -f "^$bin/pc-check\$"
    wait_for 'vx$'
    run "echo after-$signal"
    wait_for "after-$signal"
    check "the shell echoes after SIG$signal" same "$(screen | grep -c "after-$signal")" 2
done

# A terminal smaller than the PC screen is told so; a resize redraws.
run "clear; $bin/pc-check; echo \$? >$work/rc"
wait_for "Press keys; q ends."
tm resize-window -t t -x 60 -y 20
wait_for "This screen needs 80 x 25; the terminal is 60 x 20."
tm send-keys -t t x
tm resize-window -t t -x 80 -y 25
wait_for "Press keys; q ends."
tm send-keys -t t y q
wait_for " END"
check "keys wait for a big enough terminal" same "$(row 14)" "KEYS: 121 END"

# The scanner on the sample BBS.
"$bin/make-sample-bbs" "$work/c"
run "clear; cd $work/c/VORNEX && $bin/gleantor 2>$work/err; echo \$? >$work/rc"
wait_for "Error opening: C:\\PCB\\SHARE"
sleep 0.5
check "scanner exit status" same "$(cat "$work/rc")" 0
check "scanner path line" same "$(row 2)" "│ VORNEX reading C:\\PCB\\CNAMES.@@@                                           │ █"
check "scanner last conference" same "$(row 5)" "│  11       │ OS/2 USERS                 │   2       │   4       │   0       │ █"
check "scanner totals" same "$(row 7)" "│           │ *TOTALS*                   │  30       │  80       │  11       │ █"
check "missing list reported" same "$(row 15)" "Error opening: C:\\PCB\\SHARE\\MISSING.LST"
check "report in light red on black" same "$(cell 15 1)" "9 0 0 E"
check "figures in light cyan on blue" same "$(cell 5 46)" "14 4 0 2"
check "missing list on standard error" has "$(cat "$work/err")" "gleantor: C:\\PCB\\SHARE\\MISSING.LST ($work/c/PCB/SHARE/MISSING.LST): No such file or directory"

# The generator after it.
run "clear; $bin/vornex; echo \$? >$work/rc"
wait_for "All Done!"
sleep 0.5
check "generator exit status" same "$(cat "$work/rc")" 0
check "progress box path" has "$(row 4)" "║ C:\\PCB\\GEN\\CNFN "
check "last conference number" has "$(row 6)" "║ Reading Conference #   11"
check "All Done! at the start of row 24" same "$(row 24)" "All Done!"
check "All Done! in light red on black" same "$(cell 24 1)" "9 0 0 A"

# Missing data files: the messages show where standard output was.
mkdir -p "$work/empty"
run "clear; cd $work/empty && $bin/vornex 2>$work/err; echo \$? >$work/rc"
wait_for "Aborting!"
sleep 0.3
check "missing VORNEX.DAT message" same "$(screen | grep -c "^Can't open/find VORNEX.DAT            Aborting!\$")" 1
check "missing VORNEX.DAT status" same "$(cat "$work/rc")" 1
check "missing VORNEX.DAT on standard error" same "$(cat "$work/err")" "vornex: VORNEX.DAT ($work/empty/VORNEX.DAT): No such file or directory"
: >"$work/empty/VORNEX.DAT"
run "clear; $bin/vornex; echo \$? >$work/rc"
wait_for "VORNEX.CFG            Aborting!"
sleep 0.3
check "missing VORNEX.CFG status" same "$(cat "$work/rc")" 1

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

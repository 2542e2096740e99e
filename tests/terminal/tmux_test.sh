#!/usr/bin/env bash
# Runs the programs in a real terminal: tmux at 80 x 25, keys typed with
# send-keys, the screen read back with capture-pane.
set -u
source "$(dirname "$0")/tmux_lib.sh" platform "$1"

# The check program under a name of this run's own, so that signals sent by
# name reach no other test's.
check_program="$work/pc-check"
ln -s "$bin/pc-check" "$check_program"

# The cursor as tmux has it: column and row from 0, and 1 when it is visible.
cursor() { tm display -p -t t '#{cursor_x},#{cursor_y},#{cursor_flag}'; }
cursor_is() { same "$(cursor)" "$1"; }
cursor_shown() { same "$(cursor | cut -d, -f3)" "$1"; }
# The bytes the programs send, from here on, for what tmux does not report.
record_sent() { : >"$work/sent"; tm pipe-pane -t t -O "cat >>$work/sent"; }
sent_has() { [[ "$(cat -v "$work/sent")" == *"$1"* ]]; }
sent() {  # the bytes sent so far hold the given ones; then starts afresh
    poll sent_has "$1" && { : >"$work/sent"; return 0; }
    printf '  sent: %s\n  lacks: %s\n' "$(cat -v "$work/sent")" "$1"
    return 1
}
wait_file() {  # a file the shell writes when a run has ended
    poll test -s "$1" || { echo "no $1"; return 1; }
}
# Terminal modes that a shell like sh does not repair after a program.
cooked() { wait_file "$work/modes" && grep -q ' icanon' "$work/modes" && grep -q ' echo ' "$work/modes" && ! grep -q -- '-icanon' "$work/modes"; }

# The platform layer: colours, glyphs, keys, and the terminal after the end.
start_shell
run "$check_program; echo \$? >$work/rc"
wait_for "Press keys; q ends."
for key in F1 F2 F3 F4 F5 F6 F7 F8 Up Down Left Right PPage NPage Home End IC DC BSpace Enter M-x; do
    tm send-keys -t t "$key"
done
# Esc alone, read as such before the q, which would otherwise make Alt-q with it.
tm send-keys -t t Escape
wait_for "0:45 27"
tm send-keys -t t q
wait_for " END"
check "key codes" same "$(row 14)$(row 15)" "KEYS: 0:59 0:60 0:61 0:62 0:63 0:64 0:65 0:66 0:72 0:80 0:75 0:77 0:73 0:81 0:71 0:79 0:82 0:83 8 13 0:45 27 END"
check "box characters and arrows" same "$(row 10)" "BOX ┌─┬┐│├┼┤└┴┘╔═╗║╚╝█▄ ARROWS ►◄↑↓→←⌂"
check "sixteen foregrounds on every ground" same "$(screen | grep -c '^ABCDEFGHIJKLMNOPABCDEFGHIJKLMNOP$')" 8
# PC colours in ANSI numbers: PC 1 blue is ANSI 4, PC 4 red is 1, PC 6 brown is 3, PC 12 light red is 9.
check "black on black" same "$(cell 1 1)" "0 0 0 A"
check "light red on blue" same "$(cell 2 13)" "9 4 0 M"
check "brown on red" same "$(cell 5 7)" "3 1 0 G"
check "yellow on brown, blinking" same "$(cell 7 31)" "11 3 1 O"
check "white on light grey, blinking" same "$(cell 8 32)" "15 7 1 P"
check "blue on cyan" same "$(cell 4 2)" "4 6 0 B"
check "dark grey on black" same "$(cell 1 9)" "8 0 0 I"
wait_for 'vx$'
check "exit status" same "$(cat "$work/rc")" 0
run "echo shell-echoes"
wait_line "shell-echoes"
check "screen kept after the end" has "$(screen)" "KEYS: 0:59"
check "the shell echoes typed text" same "$(screen | grep -c shell-echoes)" 2

# Ctrl-C: the last screen stays and the terminal is the shell's again.
run_fresh "$check_program"
wait_for "Press keys; q ends."
tm send-keys -t t C-c
wait_for 'vx$'
run "echo after-interrupt"
wait_line "after-interrupt"
check "screen kept after Ctrl-C" has "$(screen)" "Press keys; q ends."
check "the shell echoes after Ctrl-C" same "$(screen | grep -c after-interrupt)" 2

# A child program takes the terminal and gives it back; the screen comes back.
mkdir -p "$work/nothing"
run_fresh "cd $work/nothing && $check_program; echo \$? >$work/rc"
wait_for "Press keys; q ends."
tm send-keys -t t '!'
wait_for "child:1"
tm send-keys -t t q
wait_for " END"
check "screen shown again after the child" row_is 12 "Press keys; q ends."
check "child exit status" row_is 14 "KEYS: child:1 END"
wait_for 'vx$'

# The cursor: a block in insert mode, an underline in overwrite mode, where
# the program put it; hidden when hidden. The terminal's own style control
# where it has one, else the cursor's visibility modes.
run_fresh "TERM=tmux-256color $check_program"
wait_for "Press keys; q ends."
record_sent
tm send-keys -t t IC
wait_for "KEYS: 0:82"
check "insert mode: block cursor" sent '^[[1 q'
check "insert mode: cursor after the code, visible" eventually cursor_is "10,13,1"
tm send-keys -t t IC
wait_for "KEYS: 0:82 0:82"
check "overwrite mode: underline cursor" sent '^[[3 q'
check "overwrite mode: cursor after the codes" eventually cursor_is "15,13,1"
tm send-keys -t t DC
wait_for "0:82 0:83"
check "hidden cursor" eventually cursor_shown 0
tm send-keys -t t q
wait_for 'vx$'
check "the terminal's own cursor style after the end" sent '^[[0 q'
check "cursor visible after the end" cursor_shown 1
tm pipe-pane -t t
run_fresh "$check_program"
wait_for "Press keys; q ends."
record_sent
tm send-keys -t t IC
wait_for "KEYS: 0:82"
check "no style control: the very visible cursor for insert mode" sent '^[[34l'
tm pipe-pane -t t
tm send-keys -t t q
wait_for 'vx$'

# Ctrl-Z stops a program with the terminal given back, its cursor shown;
# fg goes on with the program's own modes, cursor and screen, drawn whole again.
run_fresh "$check_program"
wait_for "Press keys; q ends."
tm send-keys -t t x DC
wait_for "KEYS: 120 0:83"
eventually cursor_shown 0
tm send-keys -t t C-z
wait_for "Stopped"
check "stopped: the cursor shown" cursor_shown 1
run_fresh "fg"
check "continued: the screen drawn whole again" wait_for "KEYS: 120 0:83"
check "continued: the cursor hidden again" eventually cursor_shown 0
tm send-keys -t t y
check "continued: keys read unechoed as before" wait_for "KEYS: 120 0:83 121"
check "continued: no key echoed" lacks "$(screen)" "fgy"
tm send-keys -t t q
wait_for 'vx$'

# Ctrl-S and Ctrl-Q are keys while a program runs, not flow control; the
# shell has its own flow control back afterwards.
flow() { stty -F "$(tm display -p -t t '#{pane_tty}')" -a | grep -oE -- '-?ixon'; }
run_fresh "$check_program"
wait_for "Press keys; q ends."
check "no flow control while running" same "$(flow)" "-ixon"
tm send-keys -t t C-s y C-q
check "Ctrl-S and Ctrl-Q are keys" wait_for "KEYS: 19 121 17"
tm send-keys -t t q
wait_for 'vx$'
check "flow control back after the end" same "$(flow)" "ixon"

# A change that is not drawn at once is drawn when the frame interval ends,
# also while the program goes on without reading a key (until one is typed).
run_fresh "$check_program"
wait_for "Press keys; q ends."
tm send-keys -t t w
wait_for "KEYS: A B"
check "the last change drawn between key reads" same "$(row 14)" "KEYS: A B"
tm send-keys -t t z
wait_for "KEYS: A B C 122"
tm send-keys -t t q
wait_for 'vx$'

# Ctrl-C while a child program runs ends the child; the parent carries on.
# Ctrl-C goes once the child has the terminal: before, it would end the parent.
run_fresh "$check_program; echo \$? >$work/rc"
wait_for "Press keys; q ends."
tm send-keys -t t x
wait_for "KEYS: 120"
tm send-keys -t t @
check "the child's own screen" wait_line "KEYS:"
tm send-keys -t t C-c
wait_for "child:-1"
check "a child ended by Ctrl-C failed to run" same "$(row 14)" "KEYS: 120 child:-1"
tm send-keys -t t q
wait_for 'vx$'
check "the parent's exit status after Ctrl-C in the child" same "$(cat "$work/rc")" 0

# SIGTERM to the parent while its child runs ends the child first, so that no
# screen is drawn over the shell's prompt afterwards.
gone() { ! kill -0 "$1" 2>/dev/null; }
rm -f "$work/rc"
run_fresh "$check_program; echo \$? >$work/rc"
wait_for "Press keys; q ends."
tm send-keys -t t x
wait_for "KEYS: 120"
tm send-keys -t t @
wait_line "KEYS:"
parent=$(pgrep -f "^$check_program\$")
child=$(pgrep -P "$parent")
kill -TERM "$parent"
wait_file "$work/rc"
check "the parent ends of SIGTERM" same "$(cat "$work/rc")" 143
check "the child ends with its parent" gone "$child"
check "cursor visible after SIGTERM with a child" eventually cursor_shown 1
run "echo after-child-TERM"
wait_line "after-child-TERM"
check "the shell echoes after SIGTERM with a child" same "$(screen | grep -c after-child-TERM)" 2

# A crash signal or SIGTERM still gives the terminal back: the cursor made
# visible again and the terminal's own style, the last screen kept.
for signal in SEGV TERM HUP; do
    run_fresh "TERM=tmux-256color $check_program"
    wait_for "Press keys; q ends."
    tm send-keys -t t DC
    wait_for "KEYS: 0:83"
    record_sent
    pkill -"$signal" -f "^$check_program\$"
    wait_for 'vx$'
    check "cursor style reset after SIG$signal" sent '^[[0 q'
    tm pipe-pane -t t
    check "cursor visible after SIG$signal" cursor_shown 1
    check "screen kept after SIG$signal" has "$(screen)" "KEYS: 0:83"
    run "echo after-$signal"
    wait_line "after-$signal"
    check "the shell echoes after SIG$signal" same "$(screen | grep -c "after-$signal")" 2
done

# A terminal smaller than the PC screen is told so; a resize redraws.
run_fresh "$check_program; echo \$? >$work/rc"
wait_for "Press keys; q ends."
resize 60 20
wait_for "This screen needs 80 x 25; the terminal is 60 x 20."
keys_read 1 x
resize 80 25
wait_for "Press keys; q ends."
tm send-keys -t t y q
wait_for " END"
check "keys wait for a big enough terminal" same "$(row 14)" "KEYS: 121 END"

# The scanner on the sample BBS.
"$bin/make-sample-bbs" "$work/c"
run_fresh "cd $work/c/VORNEX && $bin/gleantor 2>$work/err; echo \$? >$work/rc"
wait_for "Error opening: C:\\PCB\\SHARE"
wait_file "$work/rc"
check "scanner exit status" same "$(cat "$work/rc")" 0
check "scanner path line" eventually row_is 2 "│ VORNEX reading C:\\PCB\\MAIN\\CNAMES.@@@                                      │ █"
check "scanner last conference" eventually row_is 5 "│  11       │ OS/2 USERS                 │   2       │   4       │   0       │ █"
check "scanner totals" eventually row_is 7 "│           │ *TOTALS*                   │  30       │  80       │  11       │ █"
check "missing list reported" eventually row_is 15 "Error opening: C:\\PCB\\SHARE\\MISSING.LST"
check "report in light red on black" wait_cell 15 1 "9 0 0 E"
check "figures in light cyan on blue" wait_cell 5 46 "14 4 0 2"
check "missing list on standard error" has "$(cat "$work/err")" "gleantor: C:\\PCB\\SHARE\\MISSING.LST ($work/c/PCB/SHARE/MISSING.LST): No such file or directory"

# The generator after it.
run_fresh "$bin/vornex; echo \$? >$work/rc"
wait_for "All Done!"
wait_file "$work/rc"
check "generator exit status" same "$(cat "$work/rc")" 0
check "progress box path" eventually row_has 4 "║ C:\\PCB\\GEN\\CNFN "
check "last conference number" eventually row_has 6 "║ Reading Conference #   11"
check "All Done! at the start of row 24" eventually row_is 24 "All Done!"
check "All Done! in light red on black" wait_cell 24 1 "9 0 0 A"

# Missing data files: the messages show where standard output was.
mkdir -p "$work/empty"
run_fresh "cd $work/empty && $bin/vornex 2>$work/err; echo \$? >$work/rc"
wait_for "Aborting!"
wait_file "$work/rc"
wait_line "Can't open/find VORNEX.DAT            Aborting!"
check "missing VORNEX.DAT message" same "$(screen | grep -c "^Can't open/find VORNEX.DAT            Aborting!\$")" 1
check "missing VORNEX.DAT status" same "$(cat "$work/rc")" 1
check "missing VORNEX.DAT on standard error" same "$(cat "$work/err")" "vornex: VORNEX.DAT ($work/empty/VORNEX.DAT): No such file or directory"
: >"$work/empty/VORNEX.DAT"
run_fresh "$bin/vornex; echo \$? >$work/rc"
wait_for "VORNEX.CFG            Aborting!"
wait_file "$work/rc"
check "missing VORNEX.CFG status" same "$(cat "$work/rc")" 1

# A background run is not the terminal's: it runs as without one and ends.
rm -f "$work/rc"
run_fresh "cd $work/c/VORNEX && $bin/vornex >$work/log 2>&1 & wait \$!; echo \$? >$work/rc"
wait_file "$work/rc"
check "background run: exit status" same "$(cat "$work/rc")" 0
check "background run: its messages" same "$(cat "$work/log")" "Checking data files..."

# A terminal smaller than 80 x 25: the batch programs run as without one,
# so that every message reaches the terminal as text, the last screen too.
resize 80 24
rm -f "$work/rc"
run_fresh "cd $work/c/VORNEX && $bin/vornex; echo \$? >$work/rc"
wait_for "All Done!"
wait_file "$work/rc"
check "80 x 24: vornex exit status" same "$(cat "$work/rc")" 0
check "80 x 24: the messages as text" eventually screen_has "Checking data files..."
check "80 x 24: the last screen as text" eventually screen_has "║ Reading Conference #   11"
resize 80 25

# Without a usable terminal description, bytes from the data show as their
# glyphs: a path that holds a title-setting sequence sets no title.
mkdir -p "$work/dumb"
cp "$work/c/VORNEX/VORNEX.DAT" "$work/c/VORNEX/VORNEX.CFG" "$work/dumb/"
printf 'C:\\NOWHERE\\\033]0;pwned\007\000' | dd of="$work/dumb/VORNEX.CFG" bs=1 seek=80 conv=notrunc status=none
tm select-pane -t t -T untouched
rm -f "$work/rc"
record_sent
run_fresh "cd $work/dumb && TERM=dumb $bin/vornex; echo \$? >$work/rc"
wait_file "$work/rc"
check "dumb terminal: exit status" same "$(cat "$work/rc")" 1
check "dumb terminal: control bytes as glyphs" wait_for 'Error creating: C:\NOWHERE\←]0;pwned•'
check "dumb terminal: no title set" same "$(tm display -p -t t '#{pane_title}')" untouched
check "dumb terminal: the error tone" sent '^G'
tm pipe-pane -t t

# A description that asks for delays ("$<5>" in vt100's cursor moves): the
# bytes sent around the end of a run carry none of them.
rm -f "$work/rc"
run_fresh "cd $work/c/VORNEX && TERM=vt100 $bin/vornex; echo \$? >$work/rc"
wait_file "$work/rc"
check "vt100: exit status" same "$(cat "$work/rc")" 0
wait_line 'vx$'  # the shell's prompt after the run's last bytes
check "vt100: no delay shown" same "$(screen | grep -c '\$<')" 0

# Under sh, which repairs nothing: signals without a handler of their own and
# a file-size limit leave the terminal as it was.
tm kill-session -t t
start_shell sh
for signal in USR1 ALRM; do
    rm -f "$work/modes"
    run_fresh "$check_program; stty -a >$work/modes"
    wait_for "Press keys; q ends."
    tm send-keys -t t DC
    wait_for "KEYS: 0:83"
    pkill -"$signal" -f "^$check_program\$"
    check "terminal modes after SIG$signal under sh" cooked
    check "cursor visible after SIG$signal under sh" eventually cursor_shown 1
    check "screen kept after SIG$signal under sh" has "$(screen)" "KEYS: 0:83"
done
rm -f "$work/modes" "$work/rc"
run_fresh "cd $work/c/VORNEX; (ulimit -f 2; exec $bin/vornex); echo \$? >$work/rc; stty -a >$work/modes"
check "file-size limit: terminal modes under sh" cooked
check "file-size limit: reported as a failed write" eventually screen_has "Error writing: C:\PCB\GEN\CNFN"
check "file-size limit: exit status" same "$(cat "$work/rc")" 1
check "file-size limit: cursor visible" eventually cursor_shown 1

# Back from a terminal too small for the PC screen, through a narrower one
# that reflows its lines and moves the cursor, to 80 x 25 or a bigger one:
# the screen comes back whole, nothing of the notice beside it or around it.
coloured_screen_is() { [[ "$(tm capture-pane -p -e -t t)" == "$1" ]]; }
screen_within() {  # the screen, colours included, as given
    poll coloured_screen_is "$1" && return 0
    diff <(printf '%s\n' "$1") <(printf '%s\n' "$(tm capture-pane -p -e -t t)") | cat -v | head -6
    return 1
}
run_fresh "$check_program"
wait_for "Press keys; q ends."
# Codes that fill a row, so that a narrower terminal wraps it.
tm send-keys -t t $(printf 'x %.0s' $(seq 20)) y
wait_for " 120 121"
shown=$(tm capture-pane -p -e -t t)
for sizes in "80x24 79x25 80x25" "60x20 79x25 100x30"; do
    set -- $sizes
    tm resize-window -t t -x "${1%x*}" -y "${1#*x}"
    wait_for "the terminal is ${1%x*} x ${1#*x}."
    shift
    for size in "$@"; do tm resize-window -t t -x "${size%x*}" -y "${size#*x}"; done
    check "from $sizes: the screen whole, nothing beside it" screen_within "$shown"
done
tm resize-window -t t -x 80 -y 25
tm send-keys -t t q
wait_for 'vx$'

report

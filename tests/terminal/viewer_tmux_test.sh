#!/usr/bin/env bash
# vornex-view in a real terminal: tmux at 80 x 25, the sample's menu paged at
# every @MORE@, glyphs and colours read back with capture-pane.
set -u
source "$(dirname "$0")/tmux_lib.sh" view "$1"

"$bin/make-sample-bbs" "$work/c" >/dev/null
(cd "$work/c/VORNEX" && VORNEX_DRIVE_C="$work/c" "$bin/gleantor" -q && VORNEX_DRIVE_C="$work/c" "$bin/vornex" -q) \
    </dev/null >/dev/null 2>&1 || { echo "FAILED: scan and generate"; exit 1; }
menu="$work/c/PCB/GEN/CNFN"

start_shell

# First page: the top file was cleared away, the title box and ten rows, the pause.
run_fresh "$bin/vornex-view $menu; echo \$? >$work/rc"
wait_for "-- More --"
check "screen cleared before the title" lacks "$(screen)" "Welcome to the conference menu!"
check "title box, first line" same "$(row 2)" "                           ┌───────────────────────┐"
check "title box, time in its cell" like "$(row 5)" "│         at: ??:??:??     │        M E N U        │      Time: [0-2][0-9]:[0-5][0-9]         │"
check "title frame light cyan on blue" same "$(cell 2 28)" "14 4 0 ┌"
check "BBS name yellow on blue" same "$(cell 7 31)" "11 4 0 T"
check "tenth row last before the pause" same "$(row 21)" "│   9 │TRADING POST │                             │         │   1 │   2 │     │"
check "painted name light magenta, blinking" same "$(cell 16 8)" "13 0 1 G"
check "frame bar light blue on black" same "$(cell 16 1)" "12 0 0 │"
check "pause prompt on the next row" same "$(row 22 | cut -c1-10)" "-- More --"

# Two more pauses (the separator after the closing line and the fixed one),
# then the totals. Each key waits for its pause: one typed ahead is dropped.
tm send-keys -t t Space
wait_for "│  11 │OS/2 USERS"
wait_for "-- More --"
tm send-keys -t t Enter
wait_gone "│  11 │OS/2 USERS"
wait_for "-- More --"
tm send-keys -t t x
wait_for "Total Conferences:"
check "totals box" same "$(row 9)" "                   │ Total Conferences:    │          11 │"
check "totals frame light cyan on blue" same "$(cell 2 20)" "14 4 0 ┌"
check "figures yellow on blue" same "$(cell 3 56)" "11 4 0 0"
check "bottom file shown" eventually row_is 12 "Type J and a number to join a conference."
check "exit status after the last page" same "$(wait_rc)" 0

# q at a pause stops; the terminal is the shell's again.
run_fresh "$bin/vornex-view $menu; echo \$? >$work/rc"
wait_for "-- More --"
tm send-keys -t t q
check "q stops: exit status" same "$(wait_rc)" 0
run "echo after-quit"
wait_line "after-quit"
check "q stops: the rest not shown" lacks "$(screen)" "Total Conferences"
check "q stops: the shell echoes again" same "$(screen | grep -c after-quit)" 2

# An arrow key starts with Esc, yet goes on like any other key; Esc alone stops.
run_fresh "$bin/vornex-view $menu; echo \$? >$work/rc"
wait_for "-- More --"
keys Up
check "Up goes on" wait_for "│  11 │OS/2 USERS"
wait_for "-- More --"
keys Escape
check "Esc stops: exit status" same "$(wait_rc)" 0
wait_line 'vx$'  # the shell's prompt, after the run's last bytes
check "Esc stops: the rest not shown" lacks "$(screen)" "Total Conferences"

# Read from a pipe, the viewer still pauses, and takes its key from the terminal.
run_fresh "cat $menu | $bin/vornex-view -; echo \$? >$work/rc"
wait_for "-- More --"
keys Space
check "standard input: the next page on a key" wait_for "│  11 │OS/2 USERS"
wait_for "-- More --"
keys q
check "standard input: q stops" same "$(wait_rc)" 0

# A pause inside a line: the prompt goes and the line goes on where it stopped.
printf 'before@MORE@after\r\nnext\r\n' >"$work/inline"
run_fresh "$bin/vornex-view $work/inline; echo \$? >$work/rc"
wait_for "-- More --"
tm send-keys -t t Space
wait_line "next"
check "prompt wiped, line continued" same "$(screen | grep -c "^beforeafter$")" 1
check "inline pause: exit status" same "$(wait_rc)" 0

# A row that fills column 80 and then ends: a DOS console is on the next line
# already, so the line end leaves an empty line; --vt-wrap shows xterm's way.
full=$(printf '=%.0s' $(seq 80))
printf '@CLS@%s\r\nnext\r\n' "$full" >"$work/full"
for way in "default 3" "--vt-wrap 2"; do
    read -r option next_row <<<"$way"
    [ "$option" = default ] && option=
    run_fresh "$bin/vornex-view $option $work/full; echo \$? >$work/rc"
    check "full row ${option:-by default}: exit status" same "$(wait_rc)" 0
    check "full row ${option:-by default}: the row whole" row_is 1 "$full"
    check "full row ${option:-by default}: the next line on row $next_row" row_is "$next_row" "next"
done

# Output into a pipe never pauses: no key is waited for and no prompt goes down the pipe.
run_fresh "$bin/vornex-view $menu | cat >$work/piped; echo \$? >$work/rc"
check "into a pipe: exit status without a key" same "$(wait_rc)" 0
check "into a pipe: the whole menu" has "$(cat "$work/piped")" "Type J and a number to join a conference."
check "into a pipe: no prompt" lacks "$(cat "$work/piped")" "-- More --"

# --no-pause runs through to the end without a key.
run_fresh "$bin/vornex-view --no-pause $menu; echo \$? >$work/rc"
check "--no-pause: exit status" same "$(wait_rc)" 0
wait_for "Type J and a number to join a conference."
check "--no-pause: no prompt" lacks "$(screen)" "-- More --"

# Under sh, which repairs nothing (bash gives the terminal its modes back after
# a program that a signal ended), and with stty run before the status is written.
tm kill-session -t t
start_shell sh

# Ctrl-C at a pause, typed or sent as a signal, ends as an interrupt does, the
# terminal's modes given back.
for way in "keys C-c" "kill -INT"; do
    read -r how what <<<"$way"
    run_fresh "sh -c 'echo \$\$ >$work/pid; exec $bin/vornex-view $menu'; status=\$?; stty -a >$work/stty; echo \$status >$work/rc"
    wait_for "-- More --"
    if [ "$how" = keys ]; then
        keys "$what"
    else
        kill "$what" "$(cat "$work/pid")"
        # Ended by the signal itself, as the shell's own Ctrl-C ends a program, the
        # viewer takes the rest of the line with it: the shell is asked afterwards.
        poll test ! -e "/proc/$(cat "$work/pid")"
        run "status=\$?; stty -a >$work/stty; echo \$status >$work/rc"
    fi
    check "$what at a pause: status 128 + SIGINT" same "$(wait_rc)" 130
    check "$what at a pause: echo and line mode back" \
        same "$(grep -o -w -e '-\?echo' -e '-\?icanon' "$work/stty" | sort | tr '\n' ' ')" "echo icanon "
done

# A signal that ends the viewer at a pause (SIGTERM, or SIGUSR1, which has no
# meaning to it) gives the terminal's modes back.
for way in "TERM 143" "USR1 138"; do
    read -r signal status <<<"$way"
    run_fresh "sh -c 'echo \$\$ >$work/pid; exec $bin/vornex-view $menu'; status=\$?; stty -a >$work/stty; echo \$status >$work/rc"
    wait_for "-- More --"
    kill "-$signal" "$(cat "$work/pid")"
    check "SIG$signal: status of the signal" same "$(wait_rc)" "$status"
    check "SIG$signal: echo and line mode back" same "$(grep -o -w -e '-\?echo' -e '-\?icanon' "$work/stty" | sort | tr '\n' ' ')" "echo icanon "
done

# A stop sent at a pause stops the viewer with the shell's modes given back;
# fg gives the viewer its own again, and the pause answers the next key.
stopped() { [[ "$(ps -o stat= -p "$1")" == T* ]]; }
raw_again() { stty -F "$tty" -a | grep -qw -e -icanon; }
tty=$(tm display -p -t "$pane" '#{pane_tty}')
run_fresh "sh -c 'echo \$\$ >$work/pid; exec $bin/vornex-view $menu'"
wait_for "-- More --"
kill -TSTP "$(cat "$work/pid")"
check "SIGTSTP at a pause: stopped" poll stopped "$(cat "$work/pid")"
# Renamed when whole, so that no check reads it half written.
run "stty -a >$work/stty.new; mv $work/stty.new $work/stty; fg >/dev/null; echo \$? >$work/rc"
check "SIGTSTP at a pause: echo and line mode back while stopped" \
    poll test -s "$work/stty"
check "SIGTSTP at a pause: the shell's modes" \
    same "$(grep -o -w -e '-\?echo' -e '-\?icanon' "$work/stty" | sort | tr '\n' ' ')" "echo icanon "
check "after fg: the pause's modes again" poll raw_again
# The shell wrote below the prompt meanwhile: it shows again under the shell's lines.
prompt_last() { [[ "$(screen | grep -v '^$' | tail -1)" == "-- More --"* ]]; }
check "after fg: the prompt again" poll prompt_last
keys q
check "after fg: q stops" same "$(wait_rc)" 0

report

#!/usr/bin/env bash
# vornex-setup on a terminal smaller than 80 x 25: the notice fits whatever
# the size, and leaving there, or anywhere, gives the shell its own screen back.
set -u
source "$(dirname "$0")/tmux_lib.sh" notice "$1"

scanned_sample
# Short command lines, which a narrow terminal does not wrap.
run "PATH=$bin:\$PATH"
screen_now() { same "$(screen)" "$1"; }
screen_is() { poll quietly screen_now "$1" || screen_now "$1"; }
# What the shell showed before the run, and must show again after it.
shell_lines=$'vx$ echo before; vornex-setup; echo $? >../../rc\nbefore'
start_setup() {
    run_fresh "echo before; vornex-setup; echo \$? >../../rc"
    wait_for "3 - Configure Boxes"
}

# The notice at every size: whole words, no line past the edge, none scrolled off.
start_setup
while IFS='|' read -r size shown; do
    resize "${size%x*}" "${size#*x}"
    check "the notice at $size" screen_is "$(printf '%b' "$shown")"
done <<'EOF_SIZES'
40x10|This screen needs 80 x 25; the terminal\nis 40 x 10.\nMake it bigger, or press q or Esc to\nleave.
20x5|This screen needs 80\nx 25; the terminal\nis 20 x 5. Make it\nbigger, or press q\nor Esc to leave.
12x3|Needs 80 x\n25; q or Esc\nleaves.
1x1|q
79x25|This screen needs 80 x 25; the terminal is 79 x 25.\nMake it bigger, or press q or Esc to leave.
EOF_SIZES
resize 80 25
check "back at 80 x 25: the menu" wait_for "3 - Configure Boxes"
keys 4
check "a normal end: status 0" same "$(wait_rc)" 0
check "a normal end: the shell's lines, then the closing ones" screen_is "$shell_lines
VORNEX is now set up!

You may now run VORNEX.EXE to generate the CNFN file!
vx\$"

# Esc at the notice: the shell's screen as it was, no table printed into it.
start_setup
keys 2
wait_for "ESC=Quit & Save"
resize 70 20
wait_for "press q or Esc to leave."
keys Escape
check "Esc at the notice: status 1" same "$(wait_rc)" 1
check "Esc at the notice: the shell's screen as it was" screen_is "$shell_lines
vornex-setup: left at the notice that the terminal is smaller than 80
x 25
vx\$"
resize 80 25

# A terminal without a second screen: the notice goes at the end, and no table follows it.
run_fresh "TERM=linux vornex-setup; echo \$? >../../rc"
wait_for "3 - Configure Boxes"
keys 2
wait_for "ESC=Quit & Save"
resize 70 20
wait_for "press q or Esc to leave."
keys q
check "no second screen: status 1" same "$(wait_rc)" 1
check "no second screen: only the reason is left" screen_is "vornex-setup: left at the notice that the terminal is smaller than 80
x 25
vx\$"
resize 80 25

# A signal at the table: the shell's screen, the last screen printed below it.
start_setup
keys 2
wait_for "ESC=Quit & Save"
kill -TERM "$(job)"
check "SIGTERM: status 143" same "$(wait_rc)" 143
check "SIGTERM: the shell's lines kept" same "$(screen | head -2)" "$shell_lines"
check "SIGTERM: the last screen below them" screen_has "ESC=Quit & Save"

# Stopped and continued: the shell's screen while stopped, the table whole again after.
start_setup
keys 2
wait_for "ESC=Quit & Save"
setup_pid=$(job)
keys C-z
wait_for "Stopped"
check "stopped: the shell's lines" same "$(screen | head -2)" "$shell_lines"
check "stopped: no table" lacks "$(screen)" "ESC=Quit & Save"
keys fg Enter
check "continued: the table" wait_for "ESC=Quit & Save"
keys Escape
wait_for "3 - Configure Boxes"
keys 4
gone() { ! kill -0 "$1" 2>/dev/null; }
check "continued: the end" poll gone "$setup_pid"
wait_for 'vx$'
check "continued: nothing of the table after the end" lacks "$(screen)" "ESC=Quit & Save"

report

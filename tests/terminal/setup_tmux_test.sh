#!/usr/bin/env bash
# Runs vornex-setup in a real terminal: tmux at 80 x 25, keys typed with
# send-keys, the screen read back with capture-pane.
set -u
source "$(dirname "$0")/tmux_lib.sh" setup "$1"

# Options and the missing terminal, before any file is touched.
mkdir -p "$work/quiet"
cd "$work/quiet" || exit 1
"$bin/vornex-setup" --help >"$work/out"
check "--help" same "$?:$(head -c 19 "$work/out")" "0:Usage: vornex-setup"
check "--help fits 80 columns" same "$(awk 'length > 79' "$work/out")" ""
"$bin/vornex-setup" --bogus 2>/dev/null
check "an unrecognized option: status 2" same "$?" 2
setsid -w "$bin/vornex-setup" </dev/null >/dev/null 2>"$work/err"
check "no terminal: status 1" same "$?" 1
check "no terminal: said on standard error" has "$(cat "$work/err")" "vornex-setup: needs a terminal"
check "no terminal: no file touched" same "$(ls -A "$work/quiet")" ""
cd / || exit 1

"$bin/make-sample-bbs" "$work/c"
mkdir -p "$work/c/FRESH" "$work/lonely" "$work/c/ALONE"
cp "$bin/vornex-setup" "$work/lonely/"
start_shell

# First run in an empty folder: the form, the scan, the closing messages.
run_fresh "cd $work/c/FRESH && $bin/vornex-setup; echo \$? >$work/rc"
wait_for "[ B A S I C    S E T U P ]"
check "header default in the current folder" eventually row_has 15 "Top %filespec: C:\\FRESH\\HEADER.MSG"
check "field being edited in yellow on blue" wait_cell 6 30 "11 4 0 C"
check "other fields in light red on black" wait_cell 9 30 "9 0 0 C"
keys Enter
wait_for "CNAMES.@@@ File: C:\\PCB\\MAIN\\CNAMES.@@@ "
check "a field done is light red on black" wait_cell 6 30 "9 0 0 C"
keys Enter 'My Board' Enter Enter Enter Enter
wait_for "ESC=Quit & Save"
check "first run: the table shows the scan" eventually row_has 12 "OS/2 USERS"
keys Escape
wait_for "You may now run VORNEX.EXE to generate the CNFN file!"
check "first run: exit status 0" same "$(wait_rc)" 0
check "first run: VORNEX.CFG written whole" same "$(stat -c %s "$work/c/FRESH/VORNEX.CFG")" 337
check "first run: VORNEX.DAT scanned" same "$(stat -c %s "$work/c/FRESH/VORNEX.DAT")" $((12 * 99))
check "first run: the closing message" eventually screen_has "VORNEX is now set up!"

# A later run: the menu; other keys only redraw it, 4 leaves.
run_fresh "$bin/vornex-setup; echo \$? >$work/rc"
wait_for "[ VORNEX Setup Menu ]"
check "menu title in light green on blue" wait_cell 1 29 "10 4 0 ["
keys_read 3 5 x Enter
check "other keys keep the menu" has "$(row 4)" "2 - Configure Conferences"
check "the prompt's line is clear again" same "$(row 12)" "                      ╚═►"
resize 70 20
wait_for "This screen needs 80 x 25"
keys_read 1 1
resize 80 25
wait_for "[ VORNEX Setup Menu ]"
check "keys wait for a big enough terminal" eventually row_has 3 "1 - Basic Setup"
keys 1
wait_for "[ B A S I C    S E T U P ]"
check "the form shows the saved settings" eventually row_has 12 "Your BBS Name: My Board"
keys Enter Enter Enter Enter Enter Enter
wait_for "[ VORNEX Setup Menu ]"
keys 4
wait_for "VORNEX is now set up!"
check "menu run: exit status 0" same "$(wait_rc)" 0

# No scanner beside the program.
run_fresh "cd $work/c/ALONE && $work/lonely/vornex-setup; echo \$? >$work/rc"
wait_for "[ B A S I C    S E T U P ]"
keys Enter Enter Enter Enter Enter Enter
wait_for "While attempting to run: GLEANTOR.EXE"
check "no scanner: the error message" eventually screen_has "An error has occured!"
check "no scanner: exit status 1" same "$(wait_rc)" 1
check "no scanner: the settings are kept" same "$(stat -c %s "$work/c/ALONE/VORNEX.CFG")" 337

report

#!/usr/bin/env bash
# Programs at work on one folder at the same time, as real processes: two
# setups in two terminals, a scan and a menu run beside an open table, and a
# session dropped in the middle of an edit. The files are checked afterwards.
set -u
source "$(dirname "$0")/tmux_lib.sh" together "$1"
on_u() { local pane=u; "$@"; }  # the second terminal

"$bin/make-sample-bbs" "$work/c"
data="$work/c/VORNEX"
start_shell
on_u start_shell
run_fresh "cd $data && $bin/gleantor; echo \$? >$work/rc"
check "the sample scanned" same "$(wait_rc)" 0
on_u run "cd $data"

rc_of() { if poll test -s "$work/rc_$1"; then cat "$work/rc_$1"; else echo "no exit status"; fi; }
# Text fields as the files hold them, up to the NUL.
field() { dd if="$1" bs=1 skip="$2" count="$3" status=none | tr '\0' '\n' | head -1; }
description() { field "$data/VORNEX.DAT" $(($1 * 99 + 18)) 30; }
description_is() { like "$(description "$1")" "$2"; }
setting_is() { like "$(field "$data/VORNEX.CFG" "$1" "$2")" "$3"; }
busy_by() { echo "VORNEX.DAT and VORNEX.CFG are being edited by vornex-setup, process $1"; }
export VORNEX_DRIVE_C="$work/c" PATH="$bin:$PATH"  # for the runs without a terminal
headless() { (cd "$data" && setsid -w "$@" </dev/null >"$work/out" 2>"$work/err"); }

# Two setups. A opens the table; B is told who has it and goes back to its menu.
run_fresh "$bin/vornex-setup; echo \$? >$work/rc_t"
on_u run_fresh "$bin/vornex-setup 2>$work/err_u; echo \$? >$work/rc_u"
wait_for "2 - Configure Conferences"
on_u wait_for "2 - Configure Conferences"
keys 2
wait_for "F5=Edit Boxes"
setup_a=$(job)
on_u keys 2
check "B is told who has the table" on_u wait_for "$(busy_by "$setup_a")"
on_u keys Escape
check "B back at its menu" on_u wait_gone "being edited by"

# A writes conference 6 and stays in the table; B waits for it and then sees it.
keys Down Down Down Down Down Down Right Right Enter 'Typed by A' Enter Down
check "A's description written on the row move" eventually description_is 6 "Typed by A"
on_u keys 2
on_u wait_for "being edited by"
on_u keys w
on_u wait_for "Waiting for it to end"
keys Escape
wait_for "2 - Configure Conferences"
check "B's table opens once A's is closed" on_u wait_for "F5=Edit Boxes"
check "B reads A's description" on_u wait_for "│Typed by A"
# Moving past the row and F6 over it write B's copy, which is A's.
on_u keys Down Down Down Down Down Down Down Down F6
on_u wait_for "Paint from Conf#"
on_u keys 0 Enter 11 Enter
on_u wait_for "F5=Edit Boxes"
on_u keys Escape
on_u wait_for "2 - Configure Conferences"
check "A's description kept after B's table" same "$(description 6)" "Typed by A"

# Settings: A saves a new BBS name while B sits at its menu; B's box editor
# then saves its colours over the settings as they are now, not as B read them.
keys 1
wait_for "B A S I C"
on_u keys 3
check "B's box editor waits for A's form" on_u wait_for "$(busy_by "$setup_a")"
on_u keys Escape
on_u wait_gone "being edited by"
keys Enter Enter 'New Name BBS' Enter Enter Enter Enter
wait_for "2 - Configure Conferences"
check "A saved the name" eventually setting_is 40 40 "New Name BBS*"
on_u keys 3
on_u wait_for "F5/F6=Box Foreground"
on_u keys F2 Escape
on_u wait_for "3 - Configure Boxes"
check "B's colour saved" same "$(field "$data/VORNEX.CFG" 270 5)" "@X08"
check "A's name kept by B's save" setting_is 40 40 "New Name BBS*"
on_u keys 4
check "B ends with status 0" same "$(rc_of u)" 0
check "B got in later: nothing said of the times it was kept out" same "$(cat "$work/err_u")" ""

# VORNEX.LCK removed under B's open editor: A's editor makes it again and
# saves; B's save then writes nothing and says so, and B ends with status 1.
saved_over() { echo "vornex-setup: VORNEX.LCK was removed and made again by another program meanwhile; the files may have changed; the $1 not saved"; }
rm -f "$work/rc_u"
on_u run_fresh "$bin/vornex-setup 2>$work/err_u; echo \$? >$work/rc_u"
on_u wait_for "3 - Configure Boxes"
on_u keys 3
on_u wait_for "F5/F6=Box Foreground"
rm "$data/VORNEX.LCK"
keys 3
wait_for "F5/F6=Box Foreground"
keys F2 F2 Escape
wait_for "3 - Configure Boxes"
check "lock file removed: A's colour saved" same "$(field "$data/VORNEX.CFG" 270 5)" "@X09"
on_u keys F2 Escape
check "lock file removed: B's colours not saved, on the screen" on_u wait_for "the new colours are not saved"
on_u keys Enter
on_u wait_for "3 - Configure Boxes"
check "lock file removed: A's colour kept" same "$(field "$data/VORNEX.CFG" 270 5)" "@X09"
on_u keys 1
on_u wait_for "B A S I C"
rm "$data/VORNEX.LCK"
keys 1
wait_for "B A S I C"
keys Enter Enter 'Saved by A' Enter Enter Enter Enter
wait_for "2 - Configure Conferences"
on_u keys Enter Enter 'Saved by B' Enter Enter Enter Enter
check "lock file removed: B's settings not saved, on the screen" on_u wait_for "Error writing: VORNEX.CFG - press any key"
on_u keys Enter
on_u wait_for "2 - Configure Conferences"
check "lock file removed: A's settings kept" setting_is 40 40 "Saved by A*"
on_u keys 4
check "lock file removed: B ends with status 1" same "$(rc_of u)" 1
check "lock file removed: B says what it did not save" same "$(cat "$work/err_u")" \
    "$(saved_over "box colours are"; saved_over "settings are")"

# The scan beside an open table: refused at once, touching nothing, or run
# once the table closes; the menu is made meanwhile from what is written.
keys 2
wait_for "F5=Edit Boxes"
rm -f "$work/rc_u"
on_u run_fresh "$bin/vornex-setup 2>$work/err_u; echo \$? >$work/rc_u"
on_u wait_for "2 - Configure Conferences"
on_u keys 2
on_u wait_for "being edited by"
on_u keys Escape
on_u wait_gone "being edited by"
on_u keys 4
check "B kept out to the end: status 0" same "$(rc_of u)" 0
check "B kept out to the end: it says so" same "$(cat "$work/err_u")" "vornex-setup: $(busy_by "$setup_a"); nothing was changed"
before=$(md5sum <"$data/VORNEX.DAT")
headless "$bin/gleantor"
check "gleantor busy: status 75" same "$?" 75
check "gleantor busy: who has the files" same "$(cat "$work/err")" "gleantor: $(busy_by "$setup_a")"
check "gleantor busy: VORNEX.DAT untouched" same "$(md5sum <"$data/VORNEX.DAT")" "$before"
rm -f "$work/c/PCB/GEN/CNFN"
nightly=$(sed -n 's/^    15 3 \* \* \*  cd [^&]* && //p' "$(dirname "$0")/../../README.md" | head -1)
(cd "$data" && setsid -w sh -c "$nightly" </dev/null >"$work/out" 2>&1)
check "the README's nightly line: status 0 while the table is open" same "$?" 0
check "the README's nightly line: the menu made" grep -qa "Typed by A" "$work/c/PCB/GEN/CNFN"
(cd "$data" && setsid -w "$bin/gleantor" --wait 60 </dev/null >/dev/null 2>&1; echo $? >"$work/rc_scan") &
keys Escape
wait_for "2 - Configure Conferences"
check "gleantor --wait runs once the table is closed" same "$(rc_of scan)" 0
check "the scan kept A's description" same "$(description 6)" "Typed by A"

# A killed holder leaves no lock behind.
keys 3
wait_for "F5/F6=Box Foreground"
kill -KILL "$setup_a"
wait_for 'vx$'
headless "$bin/gleantor"
check "scan after a killed setup" same "$?" 0
keys reset Enter

# A first run hands its lock to its own scan: a second setup waiting for the
# form does not get in between. This scanner gives it a second to try, and
# waits for readers.
mkdir -p "$work/handing"
cp "$bin/vornex-setup" "$work/handing/"
cat >"$work/handing/gleantor" <<EOF
#!/bin/sh
for _ in 1 2 3 4 5 6 7 8 9 10; do
    grep -q "^vornex-setup" VORNEX.LCK && ! grep -qx "vornex-setup \$PPID" VORNEX.LCK && break
    sleep 0.1
done
exec "$bin/gleantor" --wait 60
EOF
chmod +x "$work/handing/gleantor"
rm -f "$work/rc_t"
run_fresh "(cd $work/c/FIRST && exec $work/handing/vornex-setup 2>$work/err_t); echo \$? >$work/rc_t"
wait_for "[ B A S I C    S E T U P ]"
first_run=$(job)
on_u run_fresh "(cd $work/c/FIRST && exec $bin/vornex-setup)"
on_u wait_for "$(busy_by "$first_run")"
check "a first run's busy prompt: Esc quits" on_u wait_for "free                           ESC=Quit"
on_u keys w
check "a first run's waiting prompt: Esc quits" on_u wait_for "end...                             ESC=Quit"
# A reader holds the scan at its start, the lock handed on to it: the waiting
# setup names the scan meanwhile, then the setup that has the lock back.
coproc holder { cd "$work/c/FIRST" && exec "$bin/lock-holder"; }
holder_pid=$holder_PID
read -r _ <&"${holder[0]}"
keys Enter Enter Enter Enter Enter Enter
scanning() { grep -q "^gleantor " "$work/c/FIRST/VORNEX.LCK"; }
poll scanning
read -r _ scan_pid <"$work/c/FIRST/VORNEX.LCK"
check "the waiting setup names the scan it waits for now" on_u wait_for \
    "VORNEX.DAT and VORNEX.CFG are being written by gleantor, process $scan_pid"
exec {holder[1]}>&-
wait "$holder_pid"
check "first run: the scan gets in before the waiting setup" wait_for "ESC=Quit & Save"
check "the waiting setup names the first run again" on_u wait_for "$(busy_by "$first_run")"
check "first run: VORNEX.DAT scanned" same "$(stat -c %s "$work/c/FIRST/VORNEX.DAT")" $((12 * 99))
check "first run: the waiting setup still waits" on_u wait_for "Waiting for it to end"
keys Escape
check "first run: exit status 0" same "$(rc_of t)" 0
check "the waiting setup gets in after the first run" on_u wait_for "[ B A S I C    S E T U P ]"
kill -KILL "$(on_u job)"
on_u wait_for 'vx$'
on_u keys reset Enter

# A reader that stalls, as a vornex stopped in its run: the table's write and
# the scan wait for it only so long, and so does a hangup's save.
coproc holder { cd "$data" && exec "$bin/lock-holder"; }
holder_pid=$holder_PID
read -r reader <&"${holder[0]}"
before=$(md5sum <"$data/VORNEX.DAT")
headless "$bin/gleantor" --wait 1
check "stalled reader: gleantor busy" same "$?" 75
reading="VORNEX.DAT and VORNEX.CFG are being read by vornex, process $reader"
check "stalled reader: gleantor names it, and that it may be another user's" same "$(cat "$work/err")" \
    "gleantor: $reading; a reader's lock of VORNEX.LCK kept the scan out all that time, and any user who may read that file can hold one, so it may be another user's program"
rm -f "$work/rc_t"
run_fresh "$bin/vornex-setup 2>$work/err_t; echo \$? >$work/rc_t"
wait_for "2 - Configure Conferences"
keys 2
wait_for "F5=Edit Boxes"
keys F2 Down
check "stalled reader: the table's write fails" wait_for "Error writing: VORNEX.DAT  Changes are not saved!"
keys F2
wait_cell 2 5 "8 0 0 1"
kill -HUP "$(job)"
check "stalled reader: the hangup ends the run" same "$(rc_of t)" 129
check "stalled reader: each record told as not saved" same "$(cat "$work/err_t")" \
    "$(printf 'vornex-setup: %s; conference %s is not saved\n' "$reading" 0 "$reading" 1)"
check "stalled reader: VORNEX.DAT untouched" same "$(md5sum <"$data/VORNEX.DAT")" "$before"
exec {holder[1]}>&-
wait "$holder_pid"
keys reset Enter

# A writer that stalls, as a scan stopped in its run: vornex waits for it only
# --wait seconds, and so the nightly line ends with vornex's status 75.
coproc holder { cd "$data" && exec "$bin/lock-holder" --write gleantor; }
holder_pid=$holder_PID
read -r writer <&"${holder[0]}"
before=$(md5sum <"$work/c/PCB/GEN/CNFN")
headless "$bin/vornex" --wait 1
check "stalled writer: vornex busy" same "$?" 75
writing="VORNEX.DAT and VORNEX.CFG are being written by gleantor, process $writer"
check "stalled writer: vornex names it" same "$(cat "$work/err")" "vornex: $writing"
check "stalled writer: the menu untouched" same "$(md5sum <"$work/c/PCB/GEN/CNFN")" "$before"
(cd "$data" && setsid -w sh -c "${nightly//vornex -q/vornex -q --wait 1}" </dev/null >"$work/out" 2>"$work/err")
check "stalled writer: the README's nightly line fails with vornex's status" same "$?" 75
check "stalled writer: the nightly line says why on standard error" same "$(cat "$work/err")" \
    "$(printf 'gleantor: %s\nvornex: %s' "$writing" "$writing")"
exec {holder[1]}>&-
wait "$holder_pid"

# A dropped session: the row being typed and the colours being painted are saved.
run_fresh "$bin/vornex-setup; echo \$? >$work/rc_t"
wait_for "2 - Configure Conferences"
keys 2
wait_for "F5=Edit Boxes"
keys Down Down Right Right Enter 'Before the hangup' Enter Left F2
wait_for "│Before the hangup"
kill -HUP "$(job)"
wait_for 'vx$'
check "hangup: the row's description saved" eventually description_is 2 "Before the hangup*"
check "hangup: the row's painted colour saved" same "$(field "$data/VORNEX.DAT" $((2 * 99 + 63)) 5)" "@X08"
keys reset Enter
run_fresh "$bin/vornex-setup; echo \$? >$work/rc_t"
wait_for "3 - Configure Boxes"
keys 3
wait_for "F5/F6=Box Foreground"
keys Down F2 F2
wait_cell 2 33 "12 0 0 D"
kill -TERM "$(job)"
wait_for 'vx$'
check "SIGTERM: the box editor's colour saved" same "$(field "$data/VORNEX.CFG" 265 5)" "@X09"
# Ctrl-C saves as a hangup does: the row typed in the table, the colours in the box editor.
keys reset Enter
rm -f "$work/rc_t"
run_fresh "$bin/vornex-setup; echo \$? >$work/rc_t"
wait_for "2 - Configure Conferences"
keys 2
wait_for "F5=Edit Boxes"
keys Down Down Down Down Right Right Enter 'Before Ctrl-C' Enter
wait_for "Before Ctrl-C"
keys C-c
# Ended by the signal, the program takes the rest of the shell's line with it: the shell is asked afterwards.
wait_for 'vx$'
run "echo \$? >$work/rc_t"
check "Ctrl-C in the table: status 128 + SIGINT" same "$(rc_of t)" 130
check "Ctrl-C in the table: the row's description saved" description_is 4 "Before Ctrl-C*"
rm -f "$work/rc_t"
run_fresh "$bin/vornex-setup; echo \$? >$work/rc_t"
wait_for "3 - Configure Boxes"
keys 3
wait_for "F5/F6=Box Foreground"
keys Down Down F2 F2 F2
wait_cell 3 56 "10 0 0 D"
keys C-c
wait_for 'vx$'
run "echo \$? >$work/rc_t"
check "Ctrl-C in the box editor: status 128 + SIGINT" same "$(rc_of t)" 130
check "Ctrl-C in the box editor: the colour saved" same "$(field "$data/VORNEX.CFG" 260 5)" "@X0A"
# The terminal gone while SIGHUP is ignored: the end of input saves as well.
keys reset Enter
run_fresh "trap '' HUP; $bin/vornex-setup"
wait_for "2 - Configure Conferences"
keys 2
wait_for "F5=Edit Boxes"
keys Down Down Down Right Right Enter 'Input ended here' Enter
wait_for "Input ended here"
tm kill-session -t t
check "end of input: the row's description saved" eventually description_is 3 "Input ended here*"

report

#!/usr/bin/env bash
# vornex-setup in a real terminal where it cannot draw, where its scanner is
# missing, and with keys typed while the scanner has the terminal.
set -u
source "$(dirname "$0")/tmux_lib.sh" handover "$1"

wait_file() {  # a file that a run writes
    poll test -e "$1" || { echo "no $1"; return 1; }
}

"$bin/make-sample-bbs" "$work/c"
mkdir -p "$work/c/FIRST" "$work/c/ALONE" "$work/lonely" "$work/slow"
cp "$bin/vornex-setup" "$work/lonely/"
cp "$bin/vornex-setup" "$work/slow/"
# A scanner that says when it has started and waits for the keys typed meanwhile (10 seconds at most).
cat >"$work/slow/gleantor" <<EOF
#!/bin/sh
: >"$work/scan-started"
for _ in \$(seq 100); do [ -e "$work/keys-sent" ] && break; sleep 0.1; done
exec "$bin/gleantor"
EOF
chmod +x "$work/slow/gleantor"
# A printing terminal: described here, but with no screen to draw on.
printf 'vornex-hardcopy|printing terminal,\n\thc, cols#80,\n' >"$work/hardcopy.src"
tic -o "$work/c/terminfo" "$work/hardcopy.src"
start_shell

# A full-size foreground terminal of a type that cannot be drawn on is named as such.
while IFS='|' read -r setting said; do
    run_fresh "cd $work/c/FIRST && env $setting $bin/vornex-setup 2>$work/err; echo \$? >$work/rc"
    check "$setting: exit status" same "$(wait_rc)" 1
    check "$setting: the cause" same "$(cat "$work/err")" "vornex-setup: $said"
done <<'EOF'
TERM=vornex-no-such-type|the terminal type "vornex-no-such-type" is unknown here (no terminfo entry); set TERM to one this machine knows, such as xterm-256color
TERM=dumb|the terminal type "dumb" cannot show a full screen; set TERM to one that can, such as xterm-256color
TERMINFO=../terminfo TERM=vornex-hardcopy|the terminal type "vornex-hardcopy" cannot show a full screen; set TERM to one that can, such as xterm-256color
TERM=|TERM is empty or not set, so the terminal cannot be drawn on; set it to the terminal's type, such as xterm-256color
-u TERM|TERM is empty or not set, so the terminal cannot be drawn on; set it to the terminal's type, such as xterm-256color
EOF
run_fresh "cd $work/c/FIRST && { $bin/vornex-setup 2>$work/err; echo \$? >$work/rc; } &"
check "background job: exit status" same "$(wait_rc)" 1
check "background job: the size message" same "$(cat "$work/err")" \
    "vornex-setup: needs a terminal of at least 80 x 25, in the foreground"
check "no file touched" same "$(ls -A "$work/c/FIRST")" $'FOOTER.MSG\nHEADER.MSG'

# The batch programs go on without the terminal and show their last screen as text.
run_fresh "cd $work/c/VORNEX && env TERM=vornex-no-such-type $bin/gleantor; echo \$? >$work/rc"
check "unknown type: gleantor exit status" same "$(wait_rc)" 0
check "unknown type: gleantor's screen as text" has "$(screen)" "│  11       │ OS/2 USERS"

# No scanner beside the program: the path tried and why it did not start.
run_fresh "cd $work/c/ALONE && $work/lonely/vornex-setup 2>$work/err; echo \$? >$work/rc"
wait_for "[ B A S I C    S E T U P ]"
keys Enter Enter Enter Enter Enter Enter
check "no scanner: exit status" same "$(wait_rc)" 1
check "no scanner: the path and the reason" same "$(cat "$work/err")" \
    "vornex-setup: could not run gleantor: $work/lonely/gleantor: No such file or directory"

# A scan that fails: its own reason, which its screen took with it, is said again at the end.
mkdir -p "$work/bare/FIRST"
run_fresh "cd $work/bare/FIRST && VORNEX_DRIVE_C=$work/bare $bin/vornex-setup 2>$work/err; echo \$? >$work/rc"
wait_for "[ B A S I C    S E T U P ]"
keys Enter Enter Enter Enter Enter Enter
check "failed scan: exit status" same "$(wait_rc)" 1
check "failed scan: the scanner's reason, then the setup's" same "$(cat "$work/err")" \
    "vornex-setup: gleantor: C:\PCB\MAIN\CNAMES.@@@: no folder PCB in $work/bare
vornex-setup: gleantor could not scan ($bin/gleantor ended with exit status 1)"

# Keys typed while the scanner runs are not commands for the table that follows.
run_fresh "cd $work/c/FIRST && $work/slow/vornex-setup; echo \$? >$work/rc"
wait_for "[ B A S I C    S E T U P ]"
keys Enter Enter Enter Enter Enter Enter
wait_file "$work/scan-started"
keys F2 F2 Down Escape
sleep 0.2
: >"$work/keys-sent"
wait_for "ESC=Quit & Save"
sleep 0.5
check "type-ahead: the table stays open" has "$(screen)" "ESC=Quit & Save"
check "type-ahead: no cell painted" same "$(cell 1 5)" "7 0 0 0"
check "type-ahead: the cursor on the first row" same "$(cell 1 1)" "1 7 1 →"
keys Escape
wait_for "You may now run VORNEX.EXE to generate the CNFN file!"
check "type-ahead: exit status" same "$(wait_rc)" 0

report

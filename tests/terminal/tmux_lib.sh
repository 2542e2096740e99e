# What every real-terminal test shares: a tmux server of its own at 80 x 25,
# a scratch folder, checks that count, and waits for text rather than sleeps.
# Sourced as: source tmux_lib.sh NAME BIN_DIR
bin=$(cd "$2" && pwd)
unset "${!VORNEX_DRIVE_@}"  # the drives this test maps, none of its caller's
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-$1-tmux.XXXXXX")
# The server's socket in the scratch folder: no other run can share it.
tm() { tmux -S "$work/socket" -f "$work/tmux.conf" "$@"; }
# The server outlives its last session, so that a test may start another at once.
printf 'set -s exit-empty off\nset -g default-terminal "screen-256color"\nset -g status off\nset -g history-limit 0\n' >"$work/tmux.conf"
# The server runs in the foreground (-D), a child of this script: ctest's kill
# at a timeout, which takes the test's whole tree of processes, takes the
# server and its panes too, where a daemon would have left them running. Should
# this script alone be killed, the server is killed with it, which hangs up its panes.
setpriv --pdeathsig KILL tmux -D -S "$work/socket" -f "$work/tmux.conf" </dev/null >/dev/null 2>&1 &
server=$!
trap 'tm kill-server 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    [ -S "$work/socket" ] && break
    sleep 0.1
done
[ -S "$work/socket" ] || { echo "the tmux server did not start"; exit 1; }

source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"

# The session that the helpers below act on; a test of two programs at once
# starts a second one and switches between them.
pane=t

# Every wait: a command tried ten times a second until it holds, for 10 seconds at most.
poll() {
    for _ in $(seq 100); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
screen() { tm capture-pane -p -t "$pane"; }
on_screen() { screen | grep -qF -- "$1"; }
line_on_screen() { screen | grep -qxF -- "$1"; }
off_screen() { ! on_screen "$1"; }
wait_for() {  # text on the screen
    poll on_screen "$1" || { echo "timed out waiting for: $1"; screen; return 1; }
}
wait_line() {  # a whole line of the screen
    poll line_on_screen "$1" || { echo "timed out waiting for the line: $1"; screen; return 1; }
}
wait_gone() {  # text gone from the screen
    poll off_screen "$1" || { echo "still on the screen: $1"; return 1; }
}
wait_rc() {  # the exit status the shell wrote
    if poll test -s "$work/rc"; then cat "$work/rc"; else echo "no exit status"; fi
}
row() { screen | sed -n "${1}p"; }
# A check of what the program draws once the screen has caught up: a frame may
# reach the terminal in pieces, so text waited for can show before the rest.
quietly() { "$@" >/dev/null; }
eventually() { poll quietly "$@" || "$@"; }
row_is() { same "$(row "$1")" "$2"; }
row_has() { has "$(row "$1")" "$2"; }
screen_has() { has "$(screen)" "$1"; }
cell() { tm capture-pane -p -e -t "$pane" | "$bin/cell-colours" "$1" "$2"; }
like() { [[ "$1" == $2 ]] || { printf '  got:      %s\n  pattern:  %s\n' "$1" "$2"; return 1; }; }
lacks() { [[ "$1" != *"$2"* ]] || { printf '  has: %s\n' "$2"; return 1; }; }
run() { rm -f "$work/rc"; tm send-keys -t "$pane" "$1" Enter; }
bare_prompt() { [[ "$(screen | grep -v '^$')" == 'vx$' ]]; }
run_fresh() {  # a command on a cleared screen, so that no text left by the last run passes for its own
    rm -f "$work/rc"
    tm send-keys -t "$pane" clear Enter
    poll bare_prompt
    tm send-keys -t "$pane" "$1" Enter
}
keys() { tm send-keys -t "$pane" "$@"; }
# The program in the pane's foreground, and how many reads it has made.
job() { ps -o tpgid= -p "$(tm display -p -t "$pane" '#{pane_pid}')" | tr -d ' '; }
reads_of() { sed -n 's/^syscr: //p' "/proc/$1/io"; }
# Asleep in poll; where the kernel hides wait channels ("0"), asleep at all.
waiting() {
    local channel
    channel=$(cat "/proc/$1/wchan" 2>/dev/null)
    [[ "$channel" == *poll* ]] || { [[ "$channel" == 0 || -z "$channel" ]] && [[ "$(awk '{print $3}' "/proc/$1/stat")" == S ]]; }
}
all_read() { (($(reads_of "$1") >= $2)) && waiting "$1"; }  # pid, reads: made, and waiting for more
# Keys whose effect does not show (or shows as no change): the count of bytes
# they make, then the keys. Returns once the program has read them all and
# waits for the next, its screen drawn.
keys_read() {
    local count=$1 pid before
    shift
    pid=$(job)
    before=$(reads_of "$pid")
    tm send-keys -t "$pane" "$@"
    poll all_read "$pid" $((before + count)) && return 0
    # What the checks after it show would prove nothing: a failure of its own.
    echo "FAILED: keys not read: $*"
    failed=$((failed + 1))
    return 1
}
cell_is() { [[ "$(cell "$1" "$2")" == "$3" ]]; }
wait_cell() {  # row, column, and the cell's colours and character as cell-colours prints them
    poll cell_is "$1" "$2" "$3" && return 0
    printf '  cell %s,%s is: %s\n  expected:   %s\n' "$1" "$2" "$(cell "$1" "$2")" "$3"
    return 1
}
size_is() { [[ "$(stty -F "$1" size)" == "$2" ]]; }
resize() {  # columns, rows: the window resized, and the terminal in it told so
    tm resize-window -t "$pane" -x "$1" -y "$2"
    local tty
    tty=$(tm display -p -t "$pane" '#{pane_tty}')
    poll size_is "$tty" "$2 $1" && return 0
    echo "the terminal is not $1 x $2"
    return 1
}
start_shell() {  # bash, or the shell given, which then repairs nothing after a program
    tm new-session -d -x 80 -y 25 -s "$pane" \
        "env -i HOME=$work PATH=/usr/bin:/bin TERM=screen-256color LANG=C.UTF-8 VORNEX_DRIVE_C=$work/c PS1='vx\$ ' ${1:-bash --norc --noprofile}"
    wait_for 'vx$'
}
scanned_sample() {  # the sample BBS in $work/c, scanned in a new shell (start_shell's argument)
    "$bin/make-sample-bbs" "$work/c"
    start_shell "$@"
    run_fresh "cd $work/c/VORNEX && $bin/gleantor; echo \$? >$work/rc"
    check "the sample scanned" same "$(wait_rc)" 0
}

# What every real-terminal test shares: a tmux server of its own at 80 x 25,
# a scratch folder, checks that count, and waits for text rather than sleeps.
# Sourced as: source tmux_lib.sh NAME BIN_DIR
bin=$(cd "$2" && pwd)
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-$1-tmux.XXXXXX")
socket="vornex-$1-test-$$"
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
like() { [[ "$1" == $2 ]] || { printf '  got:      %s\n  pattern:  %s\n' "$1" "$2"; return 1; }; }
lacks() { [[ "$1" != *"$2"* ]] || { printf '  has: %s\n' "$2"; return 1; }; }
run() { rm -f "$work/rc"; tm send-keys -t t "$1" Enter; }
run_fresh() {  # a command on a cleared screen, so that no text left by the last run passes for its own
    rm -f "$work/rc"
    tm send-keys -t t clear Enter
    for _ in $(seq 100); do
        [[ "$(screen | grep -v '^$')" == 'vx$' ]] && break
        sleep 0.1
    done
    tm send-keys -t t "$1" Enter
}
keys() { tm send-keys -t t "$@"; }
wait_cell() {  # row, column, and the cell's colours and character as cell-colours prints them, within 10 seconds
    for _ in $(seq 100); do
        [[ "$(cell "$1" "$2")" == "$3" ]] && return 0
        sleep 0.1
    done
    printf '  cell %s,%s is: %s\n  expected:   %s\n' "$1" "$2" "$(cell "$1" "$2")" "$3"
    return 1
}
start_shell() {  # bash, or the shell given, which then repairs nothing after a program
    tm new-session -d -x 80 -y 25 -s t \
        "env -i HOME=$work PATH=/usr/bin:/bin TERM=screen-256color LANG=C.UTF-8 VORNEX_DRIVE_C=$work/c PS1='vx\$ ' ${1:-bash --norc --noprofile}"
    wait_for 'vx$'
}

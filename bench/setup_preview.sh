#!/usr/bin/env bash
# F8 on the conference table in an 80 x 25 tmux pane: the time from the key
# sent to tmux to the first screen of the menu in the pane, and from End to
# the last screen, each against PgDn on the table seen by the same poll of
# the pane; and the program's peak memory (VmHWM) at the table, after F8 and
# after End, on the BBS given and on its VORNEX.DAT grown to $BIG records.
# Usage: setup_preview.sh BIN_DIR DRIVE_C (a scanned BBS with VORNEX.CFG in DRIVE_C/VORNEX)
set -euo pipefail
bin=$(cd "$1" && pwd)
drive=$2
runs=${RUNS:-5}
big=${BIG:-200000}
dir=$(mktemp -d "${TMPDIR:-/tmp}/vornex-preview.XXXXXX")
tm() { tmux -S "$dir/socket" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT

now_ns() { date +%s%N; }
# Polls the pane until its text matches the extended regular expression.
wait_match() {  # session, pattern
    for _ in $(seq 3000); do
        tm capture-pane -p -t "$1" | grep -qE -- "$2" && return 0
        sleep 0.002
    done
    echo "timed out waiting for: $2" >&2
    return 1
}
peak_kib() { awk '/^VmHWM/ { print $2 }' "/proc/$1/status"; }
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }

# One run of the setup on the folder: table, F8, End. Prints the milliseconds
# to the first and to the last screen and the peaks in KiB at the three points.
one_run() {  # folder
    tm new-session -d -x 80 -y 25 -s preview \
        "cd '$1' && VORNEX_DRIVE_C='$drive' TERM=screen-256color sh -c 'head -c 1 >/dev/null; exec \"$bin/vornex-setup\"'; sleep 600"
    local pid t0 t1 t2 t3 table first last page
    tm send-keys -t preview Enter
    wait_match preview "Configure Conferences"
    tm send-keys -t preview 2
    wait_match preview "CONF 19 "
    sleep 0.3
    # The pane's shell runs the program as its child.
    pid=$(ps -o pid= --ppid "$(tm display-message -p -t preview '#{pane_pid}')" | tr -d ' ')
    [ "$(cat "/proc/$pid/comm")" = vornex-setup ] || { echo "no vornex-setup under the pane" >&2; return 1; }
    table=$(peak_kib "$pid")
    t0=$(now_ns)
    tm send-keys -t preview NPage
    wait_match preview "CONF 39 "
    t1=$(now_ns)
    page=$(((t1 - t0) / 1000))
    tm send-keys -t preview PPage
    wait_match preview "CONF 19 "
    t0=$(now_ns)
    tm send-keys -t preview F8
    wait_match preview "screen 1 of [0-9]+"
    t1=$(now_ns)
    first=$(peak_kib "$pid")
    t2=$(now_ns)
    tm send-keys -t preview End
    wait_match preview "screen ([0-9]+) of \\1 "
    t3=$(now_ns)
    last=$(peak_kib "$pid")
    tm send-keys -t preview Escape Escape
    tm kill-session -t preview
    echo "$(((t1 - t0) / 1000)) $(((t3 - t2) / 1000)) $page $table $first $last"
}

report() {  # label, folder
    local firsts=() ends=() pages=() peaks=() table first last
    for _ in $(seq "$runs"); do
        read -r f e p table first last < <(one_run "$2")
        firsts+=("$f") ends+=("$e") pages+=("$p") peaks+=("$((first > last ? first : last))")
    done
    awk -v label="$1" -v f="$(median "${firsts[@]}")" -v e="$(median "${ends[@]}")" -v p="$(median "${pages[@]}")" \
        -v t="$table" -v peak="$(printf '%s\n' "${peaks[@]}" | sort -n | tail -1)" \
        'BEGIN { printf "%-28s first screen %6.1f ms   End %6.1f ms   table PgDn %5.1f ms   ratios %.2f, %.2f\n",
                 label, f / 1000, e / 1000, p / 1000, f / p, e / p
                 printf "%-28s peak %.1f MiB, %.1f MiB at the table   goal under 16 MiB\n", "", peak / 1024, t / 1024 }'
}

report "vornex-setup, F8" "$drive/VORNEX"

# The same settings over a VORNEX.DAT of $big records: the 65,535 over and over.
mkdir -p "$dir/big"
cp "$drive/VORNEX/VORNEX.CFG" "$dir/big/"
while [ "$(stat -c %s "$dir/big/VORNEX.DAT" 2>/dev/null || echo 0)" -lt $((big * 99)) ]; do
    cat "$drive/VORNEX/VORNEX.DAT" >>"$dir/big/VORNEX.DAT"
done
truncate -s $((big * 99)) "$dir/big/VORNEX.DAT"
report "vornex-setup, F8, $big" "$dir/big"

#!/usr/bin/env bash
# PgDn held in the conference table, in an 80 x 25 tmux pane, against the
# time the same terminal takes for the same bytes: each round's bytes, as the
# program sent them, given by cat to a pane of the same size that already shows
# the screen they start from. Times run from the keys (or the go) sent to tmux
# to the last byte it passed on, observed by the same poll for both.
# Usage: setup_held_pgdn.sh BIN_DIR DRIVE_C (a scanned BBS with VORNEX.CFG in DRIVE_C/VORNEX)
set -euo pipefail
bin=$(cd "$1" && pwd)
drive=$2
pages=${PAGES:-60}
rounds=${ROUNDS:-3}
dir=$(mktemp -d "${TMPDIR:-/tmp}/vornex-held.XXXXXX")
tm() { tmux -S "$dir/socket" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT

now_ns() { date +%s%N; }
size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }
wait_text() {  # session, text
    for _ in $(seq 1000); do
        tm capture-pane -p -t "$1" | grep -qF -- "$2" && return 0
        sleep 0.01
    done
    echo "timed out waiting for: $2" >&2
    return 1
}
# The time a file last grew, once it has not grown for 300 ms.
settled() {
    local last size seen
    last=$(size_of "$1")
    seen=$(now_ns)
    while :; do
        size=$(size_of "$1")
        if [ "$size" != "$last" ]; then
            last=$size
            seen=$(now_ns)
        elif (($(now_ns) - seen > 300000000)); then
            echo "$seen"
            return
        fi
    done
}

tm new-session -d -x 80 -y 25 -s held \
    "cd '$drive/VORNEX' && VORNEX_DRIVE_C='$drive' TERM=screen-256color sh -c 'head -c 1 >/dev/null; exec \"$bin/vornex-setup\"'; sleep 600"
tm pipe-pane -t held -O "cat >'$dir/program.bytes'"
tm send-keys -t held Enter
wait_text held "Configure Conferences"
tm send-keys -t held 2
wait_text held "CONF 19 "
settled "$dir/program.bytes" >/dev/null

program_ms=() cat_ms=() same=yes total=0
for round in $(seq "$rounds"); do
    start=$(size_of "$dir/program.bytes")
    t0=$(now_ns)
    tm send-keys -t held -N "$pages" NPage
    t1=$(settled "$dir/program.bytes")
    wait_text held "CONF $((pages * 20)) "
    end=$(size_of "$dir/program.bytes")
    final=$(tm capture-pane -p -t held)
    program_ms+=("$(((t1 - t0) / 1000))")
    total=$((total + end - start))

    head -c "$start" "$dir/program.bytes" >"$dir/before"
    tail -c +"$((start + 1))" "$dir/program.bytes" | head -c "$((end - start))" >"$dir/held"
    tm new-session -d -x 80 -y 25 -s "cat$round" \
        "stty raw -echo; head -c 1 >/dev/null; cat '$dir/before'; head -c 1 >/dev/null; cat '$dir/held'; sleep 600"
    tm pipe-pane -t "cat$round" -O "cat >'$dir/cat$round.bytes'"
    sleep 0.2  # the pane attached to its pipe
    tm send-keys -t "cat$round" x
    until [ "$(size_of "$dir/cat$round.bytes")" -ge "$start" ]; do sleep 0.01; done
    settled "$dir/cat$round.bytes" >/dev/null
    t0=$(now_ns)
    tm send-keys -t "cat$round" x
    t1=$(settled "$dir/cat$round.bytes")
    cat_ms+=("$(((t1 - t0) / 1000))")
    [ "$(tm capture-pane -p -t "cat$round")" == "$final" ] || same=no
    tm kill-session -t "cat$round"

    tm send-keys -t held Home
    wait_text held "CONF 19 "
    settled "$dir/program.bytes" >/dev/null
done

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
awk -v p="$(median "${program_ms[@]}")" -v c="$(median "${cat_ms[@]}")" -v n="$pages" -v b="$((total / rounds))" -v same="$same" \
    'BEGIN { printf "%-28s %8.1f ms   floor %7.1f ms   ratio %.2f   (%d pages, %d bytes a round, cat shows the same screen: %s)\n",
             "vornex-setup, PgDn held", p / 1000, c / 1000, p / c, n, b, same }'

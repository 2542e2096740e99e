#!/usr/bin/env bash
# A display file whose writing a signal or kill -9 interrupts stays the old one,
# and no new file is left beside it once the next run has finished.
set -u
unset "${!VORNEX_DRIVE_@}"  # the drives this test maps, none of its caller's
set -m  # background runs get SIGINT like foreground ones
bin=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-interrupt.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"

"$bin/make-bench-bbs" "$work/c" >/dev/null
export VORNEX_DRIVE_C="$work/c"
cd "$work/c/VORNEX"
"$bin/gleantor" </dev/null >/dev/null 2>&1 || { echo "gleantor failed on the benchmark BBS"; exit 1; }
# Five times the conferences, so that writing the menu takes a while.
for _ in 1 2 3 4; do head -c $((99 * 65535)) VORNEX.DAT; done >>VORNEX.DAT
folder="$work/c/BBS"
menu="$folder/CNFN"
previous=$'the previous menu\r'
printf '%s\n' "$previous" >"$menu"
listing=$(ls -A "$folder")
new_files() { comm -13 <(echo "$listing") <(ls -A "$folder") | wc -l; }

# Starts vornex and stops it once it has its new menu file open: sets pid, or
# leaves it empty when every run ended before it could be caught.
start_stopped() {
    for _ in 1 2 3 4 5; do
        printf '%s\n' "$previous" >"$menu"
        "$bin/vornex" </dev/null >/dev/null 2>&1 &
        pid=$!
        while kill -0 "$pid" 2>/dev/null; do
            if ls -l "/proc/$pid/fd" 2>/dev/null | grep -qE -- "$folder/(#|\.vornex-new-)"; then
                kill -STOP "$pid"
                return
            fi
        done
        wait "$pid"
    done
    pid=
}

declare -A status_of=([TERM]=143 [INT]=130 [HUP]=129 [KILL]=137)
for sig in TERM INT HUP KILL; do
    start_stopped
    if [[ -z "$pid" ]]; then
        echo "FAILED: SIG$sig: no run could be caught while writing"
        failed=$((failed + 1))
        continue
    fi
    kill -"$sig" "$pid"
    kill -CONT "$pid" 2>/dev/null
    status=147
    while [[ $status == 147 ]]; do  # the stop itself may be reported first
        wait "$pid" 2>/dev/null
        status=$?
    done
    check "SIG$sig mid-write: status" same "$status" "${status_of[$sig]}"
    check "SIG$sig mid-write: previous menu kept" same "$(cat "$menu")" "$previous"
    check "SIG$sig mid-write: no new file left" same "$(new_files)" 0
done

# A named new file that a killed run left (as where O_TMPFILE is missing) goes
# with the next run; one of a run still going stays.
sleep 1000 &
running=$!
true &
wait $!
ended=$!
printf 'x' >"$folder/.vornex-new-$ended-1-CNFN"
printf 'x' >"$folder/.vornex-new-$running-1-CNFN"
"$bin/vornex" </dev/null >/dev/null 2>&1
check "the next run: status" same "$?" 0
check "the next run: the new menu" same "$(head -c 11 "$menu")" '%C:\BBS\TOP'
check "the next run: the killed run's file removed" same "$(ls -A "$folder" | grep '^\.vornex-new-')" ".vornex-new-$running-1-CNFN"
kill "$running"
wait "$running" 2>/dev/null

report

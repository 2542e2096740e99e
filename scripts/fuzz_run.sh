#!/usr/bin/env bash
# Runs every fuzz target of build-fuzz (make fuzz) for a fixed time on its
# corpus, and prints each one's time and executions a second. Inputs it
# finds go to a scratch copy of the corpus, not into tests/fuzz/corpus; an
# input that fails a target is kept in LOG_DIR, to go into the corpus with
# its fix. Status 1 when any target failed. The corpus is named by its whole
# path: a target works in a folder of its own.
#   scripts/fuzz_run.sh SECONDS LOG_DIR
set -u
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz_run.sh SECONDS LOG_DIR}
logs=$(mkdir -p "${2:?usage: scripts/fuzz_run.sh SECONDS LOG_DIR}" && cd "$2" && pwd)
# The targets' scratch files in memory where there is /dev/shm: each input writes them anew.
shm=/dev/shm
[ -w "$shm" ] || shm=${TMPDIR:-/tmp}
work=$(mktemp -d "$shm/vornex-fuzz-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
for program in build-fuzz/bin/*_fuzz; do
    name=$(basename "$program" _fuzz)
    mkdir "$work/$name"
    started=$(date +%s)
    TMPDIR=$work "$program" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
        -artifact_prefix="$logs/$name-" "$work/$name" "$PWD/tests/fuzz/corpus/$name" >"$logs/$name.log" 2>&1
    status=$?
    took=$(($(date +%s) - started))
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$name.log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$logs/$name.log")
    printf '%-16s %4d s  %9s runs  %6s a second\n' "$name" "$took" "${runs:-?}" "${rate:-?}"
    if [ "$status" -ne 0 ]; then
        echo "FAILED: $name (status $status); its input and log are in $logs:"
        ls "$logs" | grep "^$name-" || true
        tail -40 "$logs/$name.log"
        failed=1
    fi
done
exit $failed

#!/usr/bin/env bash
# Names every process whose command line or working folder lies in the test
# suite's scratch folder of the build tree given (scripts/left_running.sh
# build): a test ended at its time limit must leave none running. Status 1
# when one is still there after two seconds, the time a hung-up pane takes.
set -u
scratch=$(cd "${1:?usage: scripts/left_running.sh BUILD_DIR}" && pwd)/test-scratch
running() {
    local proc args cwd found=1
    for proc in /proc/[0-9]*; do
        [ "${proc#/proc/}" = "$$" ] && continue
        args=$({ tr '\0' ' ' <"$proc/cmdline"; } 2>/dev/null) || continue
        cwd=$(readlink "$proc/cwd" 2>/dev/null) || cwd=
        case "$args $cwd" in
        *"$scratch"*) echo "left running: process ${proc#/proc/} in ${cwd:-?}: $args"; found=0 ;;
        esac
    done
    return $found
}
for _ in $(seq 20); do
    running >/dev/null || exit 0
    sleep 0.1
done
running
exit 1

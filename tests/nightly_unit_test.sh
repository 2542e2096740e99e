#!/usr/bin/env bash
# The nightly service's commands run as systemd runs a oneshot unit's
# ExecStart= lines, one after the other until one fails, with stand-ins for
# the programs: a scan kept out (75) still gets its menu and a good night,
# while a menu kept out (75) or any failure fails the night.
set -u
unit=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-nightly-unit.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"

for program in gleantor vornex; do
    printf '#!/bin/sh\necho %s >>"%s/ran"\nexit "$(cat "%s/%s.status")"\n' "$program" "$work" "$work" "$program" >"$work/$program"
    chmod +x "$work/$program"
done
# SuccessExitStatus= covers every ExecStart= line of the unit, as systemd applies it to each main process.
success=" 0 $(sed -n 's/^SuccessExitStatus=//p' "$unit" | tr '\n' ' ') "
mapfile -t commands < <(sed -n 's/^ExecStart=//p' "$unit" | sed "s|@CMAKE_INSTALL_FULL_BINDIR@|$work|g; s/\\\$\\\$/\$/g")

# The unit's result for the two programs' statuses, and the programs that ran.
night() {
    echo "$1" >"$work/gleantor.status"
    echo "$2" >"$work/vornex.status"
    rm -f "$work/ran"
    local command status
    for command in "${commands[@]}"; do
        eval "$command" >/dev/null 2>&1
        status=$?
        [[ "$success" == *" $status "* ]] || { echo "failed, ran $(tr '\n' ' ' <"$work/ran")"; return; }
    done
    echo "succeeded, ran $(tr '\n' ' ' <"$work/ran")"
}

while read -r scan menu expected; do
    check "scan $scan, menu $menu" same "$(night "$scan" "$menu")" "${expected//_/ }"
done <<'CASES'
0 0 succeeded,_ran_gleantor_vornex_
75 0 succeeded,_ran_gleantor_vornex_
1 0 failed,_ran_gleantor_
0 75 failed,_ran_gleantor_vornex_
75 75 failed,_ran_gleantor_vornex_
75 1 failed,_ran_gleantor_vornex_
CASES
report

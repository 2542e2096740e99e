#!/usr/bin/env bash
# A display file or VORNEX.DAT that cannot be written whole (here: a file size
# limit, as a full disk would do) is a failure, and the old file stays.
set -u
unset "${!VORNEX_DRIVE_@}"  # the drives this test maps, none of its caller's
bin=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-write.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"
limited() {  # runs a program with files limited to 2 KiB, the limit's signal ignored
    (trap '' XFSZ; ulimit -f 2; exec "$@")
}

"$bin/make-sample-bbs" "$work/c"
export VORNEX_DRIVE_C="$work/c"
cd "$work/c/VORNEX"
"$bin/gleantor" >/dev/null </dev/null || { echo "gleantor failed on the sample"; exit 1; }

# The menu of the sample is larger than 2 KiB.
printf 'the previous menu\r\n' >"$work/c/PCB/GEN/CNFN"
out=$(limited "$bin/vornex" </dev/null)
check "vornex status on a failed write" same "$?" 1
check "vornex message" same "$out" $'Checking data files...\n\nError writing: C:\\PCB\\GEN\\CNFN'
check "previous menu kept" same "$(cat "$work/c/PCB/GEN/CNFN")" $'the previous menu\r'
check "no file left beside it" same "$(ls -A "$work/c/PCB/GEN" | grep -c '^\.')" 0
out=$("$bin/vornex" </dev/null)
check "vornex status when it fits" same "$?" 0

# Standard output that cannot be written is a failure too.
err=$("$bin/vornex" </dev/null 2>&1 >/dev/full)
check "vornex status with standard output full" same "$?" 1
check "standard output error message" same "$err" "vornex: standard output could not be written"
# A closed one loses what is written to it just the same.
err=$("$bin/vornex" </dev/null 2>&1 >&-)
check "vornex status with standard output closed" same "$?" 1
check "closed standard output message" same "$err" "vornex: standard output could not be written"
# A scan without settings fails and says so on standard output, which is closed.
err=$(cd "$work" && "$bin/gleantor" </dev/null 2>&1 >&-)
check "gleantor's closed standard output message" same "${err##*$'\n'}" "gleantor: standard output could not be written"

# 2 KiB of VORNEX.DAT hold 20 records; the scan needs more.
write_cnames() {  # CNAMES.@@@ of n conferences without list files
    local n=$1
    { printf '\x24\x02'; head -c $((548 * n)) /dev/zero; } >"$work/c/PCB/MAIN/CNAMES.@@@"
}
write_cnames 100
rm -f VORNEX.DAT
out=$(limited "$bin/gleantor" </dev/null)
check "gleantor status on a failed write" same "$?" 1
check "gleantor message" same "$out" $'\nError writing: VORNEX.DAT\n\nAn error has occured!'

report

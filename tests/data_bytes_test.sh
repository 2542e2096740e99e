#!/usr/bin/env bash
# Names from the BBS's files that hold terminal control sequences reach a pipe
# or a log only as text: glyphs on standard output, \xNN on standard error.
set -u
bin=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-bytes.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"
controls() { LC_ALL=C tr -d '\n' <"$1" | LC_ALL=C grep -c '[[:cntrl:]]'; }
sequence=$'\033]0;PWN\a\033[2J'

"$bin/make-sample-bbs" "$work/c"
export VORNEX_DRIVE_C="$work/c"
cd "$work/c/VORNEX" || exit 1

# A list path in CNAMES.@@@: the scan's line for standard error.
cnames="$work/c/PCB/MAIN/CNAMES.@@@"
offset=$(LC_ALL=C grep -obaF 'C:\PCB\MAIN\DOORS.LST' "$cnames" | head -1 | cut -d: -f1)
printf 'C:\\PCB\\%s\0' "$sequence" | dd of="$cnames" bs=1 seek="$offset" conv=notrunc status=none
"$bin/gleantor" -q </dev/null >"$work/out" 2>"$work/err"
check "gleantor: no control byte on standard error" same "$(controls "$work/err")" 0
check "gleantor: the name escaped" same "$(head -1 "$work/err")" \
    "gleantor: C:\\PCB\\\\x1b]0;PWN\\x07\\x1b[2J ($work/c/PCB/\\x1b]0;PWN\\x07\\x1b[2J): No such file or directory"

# The menu's path in VORNEX.CFG, in a folder that is not there: its message on
# standard output and the line for standard error.
printf 'C:\\%s\\CNFN\0' "$sequence" | dd of=VORNEX.CFG bs=1 seek=80 conv=notrunc status=none
"$bin/vornex" </dev/null >"$work/out" 2>"$work/err"
check "vornex: exit status" same "$?" 1
check "vornex: no control byte on standard output" same "$(controls "$work/out")" 0
check "vornex: the name as glyphs" same "$(cat "$work/out")" $'Checking data files...\n\nError creating: C:\\←]0;PWN•←[2J\\CNFN'
check "vornex: no control byte on standard error" same "$(controls "$work/err")" 0
check "vornex: the name escaped" same "$(cat "$work/err")" \
    "vornex: C:\\\\x1b]0;PWN\\x07\\x1b[2J\\CNFN: no folder \\x1b]0;PWN\\x07\\x1b[2J in $work/c"

report

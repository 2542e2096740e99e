#!/usr/bin/env bash
# The programs' options, -q, the end of input and nohup, without a terminal:
# every run here is in a session of its own, so none finds one.
set -u
unset "${!VORNEX_DRIVE_@}"  # the drives this test maps, none of its caller's
bin=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-options.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"
alone() { setsid -w "$@" </dev/null; }
sums() { (cd "$work/c" && find . -type f | sort | xargs md5sum); }

"$bin/make-sample-bbs" "$work/c"
export VORNEX_DRIVE_C="$work/c"
cd "$work/c/VORNEX"
alone "$bin/gleantor" >/dev/null || { echo "gleantor failed on the sample"; exit 1; }
alone "$bin/vornex" >/dev/null || { echo "vornex failed on the sample"; exit 1; }
before=$(sums)

declare -A usage=([vornex]="vornex [-q|--quiet] [--wait SECONDS]" [gleantor]="gleantor [-q|--quiet] [--wait SECONDS]"
    [vornex-setup]="vornex-setup [--no-mouse]" [vornex-view]="vornex-view [--no-pause] [--html] [--notes] [--vt-wrap] [--] FILE")
# A refused command line: status 2, GNU's words for why, the usage, where to
# read more, and no help on standard output.
refused() {  # program, its arguments as one word, the expected reason
    local program=$1 args=$2 why=$3 out words
    read -ra words <<<"$args"
    out=$(alone "$bin/$program" "${words[@]}" 2>"$work/err")
    check "$program $args status" same "$?" 2
    local usage_line="Usage: ${usage[$program]}"
    [[ "$program" != vornex-view ]] && usage_line+=" [--help] [--version]"
    check "$program $args message" same "$(cat "$work/err")" \
        "$program: $why"$'\n'"$usage_line"$'\n'"Try '$program --help' for more information."
    check "$program $args prints no help" same "$out" ""
}
for program in vornex gleantor vornex-setup vornex-view; do
    out=$(alone "$bin/$program" --help 2>/dev/null)
    check "$program --help status" same "$?" 0
    check "$program --help usage" same "$(head -1 <<<"$out")" "Usage: ${usage[$program]}"
    check "$program --help fits 79 columns" same "$(LC_ALL=C.UTF-8 awk 'length > 79' <<<"$out")" ""
    out=$(alone "$bin/$program" --version 2>/dev/null)
    check "$program --version status" same "$?" 0
    check "$program --version text" same "${out% *}" "$program"
    out=$(alone "$bin/$program" --version --help 2>/dev/null)
    check "$program --version --help answers the first" same "${out% *}" "$program"
    # Text that never reached standard output is no answer.
    for request in --help --version; do
        err=$(alone "$bin/$program" $request 2>&1 >/dev/full)
        check "$program $request on a full disk status" same "$?" 1
        check "$program $request on a full disk message" same "$err" "$program: standard output could not be written"
    done
done
# A bad argument is refused wherever it stands, beside --help or --version too.
for program in vornex gleantor vornex-setup; do
    refused "$program" "--bogus" "unrecognized option '--bogus'"
    refused "$program" "-x" "unrecognized option '-x'"
    refused "$program" "extra" "extra operand 'extra'"
    refused "$program" "-" "extra operand '-'"
    refused "$program" "--help -x" "unrecognized option '-x'"
    refused "$program" "--version extra" "extra operand 'extra'"
    refused "$program" "-x --help" "unrecognized option '-x'"
    refused "$program" "--help --version --bogus" "unrecognized option '--bogus'"
done
# The viewer takes one file; after "--" a dashed name is a file, and so an operand.
refused vornex-view "" "missing file operand"
refused vornex-view "--bogus F" "unrecognized option '--bogus'"
refused vornex-view "--help -x" "unrecognized option '-x'"
refused vornex-view "A B" "extra operand 'B'"
refused vornex-view "-- -x -y" "extra operand '-y'"
# -q beside --help is still an option of the batch programs, not of setup.
for program in vornex gleantor; do
    for args in "-q --help" "--help --quiet"; do
        out=$(alone "$bin/$program" $args 2>/dev/null)
        check "$program $args status" same "$?" 0
        check "$program $args usage" same "$(head -1 <<<"$out")" "Usage: ${usage[$program]}"
    done
done
# --wait takes whole seconds up to a day, and is the batch programs' alone.
for program in vornex gleantor; do
    for args in "--wait" "--wait x" "--wait -1" "--wait 86401" "--wait=" "--wait=1.5" "-q --wait"; do
        read -ra words <<<"$args"
        alone "$bin/$program" "${words[@]}" >/dev/null 2>"$work/err"
        check "$program $args status" same "$?" 2
        check "$program $args message" same "$(head -1 "$work/err")" "$program: --wait takes a number of seconds from 0 to 86400"
    done
    for args in "--wait 1 --wait 2" "--wait=1 -q --wait 1"; do
        read -ra words <<<"$args"
        alone "$bin/$program" "${words[@]}" >/dev/null 2>"$work/err"
        check "$program $args status" same "$?" 2
        check "$program $args message" same "$(cat "$work/err")" "$program: --wait is given more than once"$'\n'"Usage: ${usage[$program]} [--help] [--version]"$'\n'"Try '$program --help' for more information."
    done
done
out=$(alone "$bin/vornex" --help)
check "vornex --help names its default wait" has "$out" "(default 60; status 75 when they are still in use)"
alone "$bin/vornex-setup" --wait 5 >/dev/null 2>&1
check "vornex-setup takes no --wait" same "$?" 2
alone "$bin/vornex-setup" --help -q >/dev/null 2>&1
check "vornex-setup --help -q status" same "$?" 2
# --no-mouse is the setup's alone.
for program in vornex gleantor; do
    alone "$bin/$program" --no-mouse >/dev/null 2>&1
    check "$program takes no --no-mouse" same "$?" 2
done
out=$(alone "$bin/vornex-setup" --no-mouse --help 2>/dev/null)
check "vornex-setup --no-mouse --help status" same "$?" 0
check "options touched no file" same "$(sums)" "$before"

# The sample writer: a usage for --help, status 2 for anything but one
# folder, and never a BBS over files that are there already.
mkdir "$work/sample" && cd "$work/sample"
out=$("$bin/make-sample-bbs" --help)
check "make-sample-bbs --help status" same "$?" 0
check "make-sample-bbs --help usage" same "$(head -1 <<<"$out")" "Usage: make-sample-bbs FOLDER"
for args in "" "-x" "--bogus folder" "one two" "--help folder"; do
    "$bin/make-sample-bbs" $args 2>/dev/null
    check "make-sample-bbs '$args' status" same "$?" 2
done
check "refused runs wrote nothing" same "$(ls -A)" ""
echo "the BBS's own" >CNAMES.@@@
"$bin/make-sample-bbs" . 2>/dev/null
check "make-sample-bbs over files: status" same "$?" 1
check "make-sample-bbs over files: nothing written" same "$(ls -A)" "CNAMES.@@@"
"$bin/make-sample-bbs" -- -c
check "make-sample-bbs -- -c status" same "$?" 0
check "make-sample-bbs -- -c writes the sample there" same "$(ls -- -c)" $'FIRST\nPCB\nVORNEX'
cd "$work/c/VORNEX"

# Nothing at all is written in a folder without data files either.
mkdir "$work/empty"
(cd "$work/empty" && alone "$bin/gleantor" --help >/dev/null && alone "$bin/vornex" --bad 2>/dev/null)
check "an empty folder stays empty" same "$(ls -A "$work/empty")" ""

# -q: silent on success, everything on failure.
out=$(alone "$bin/vornex" -q)
check "vornex -q status" same "$?" 0
check "vornex -q is silent on success" same "$out" ""
out=$(alone "$bin/gleantor" --quiet)
check "gleantor --quiet status" same "$?" 0
check "gleantor --quiet is silent on success" same "$out" ""
out=$(cd "$work/empty" && alone "$bin/vornex" -q)
check "vornex -q status on failure" same "$?" 1
check "vornex -q shows the failure" same "$out" $'Checking data files...\nCan\'t open/find VORNEX.DAT            Aborting!'

# Standard descriptors left closed: a failure's lines go nowhere, not into VORNEX.DAT.
cp VORNEX.CFG "$work/config"
printf 'C:\\NO\\CNAMES.@@@\0' | dd of=VORNEX.CFG conv=notrunc status=none
data=$(md5sum <VORNEX.DAT)
setsid -w "$bin/gleantor" <&- >&- 2>&-
check "closed descriptors: gleantor status" same "$?" 1
check "closed descriptors: VORNEX.DAT unchanged" same "$(md5sum <VORNEX.DAT)" "$data"
cp "$work/config" VORNEX.CFG

# Input that has ended ends an interactive run, with a line on standard error.
err=$(alone "$bin/pc-check" 2>&1 >/dev/null)
check "input ended: status" same "$?" 1
check "input ended: message" same "$err" "pc-check: standard input has ended; the run ends"

# A signal ignored at the start stays ignored: nohup outlives SIGHUP, sent
# once the program has set up its handlers (SIGTERM is caught then), and
# before the q that ends it.
mkfifo "$work/keys"
setsid nohup "$bin/pc-check" <"$work/keys" >"$work/nohup.out" 2>&1 &
job=$!
exec 3>"$work/keys"
program=$(readlink -f "$bin/pc-check")
handlers_set() {  # the program's own by then, after nohup and setsid
    [[ "$(readlink "/proc/$job/exe")" == "$program" ]] || return 1
    local caught
    caught=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$job/status")
    (((16#$caught >> 14) & 1))
}
for _ in $(seq 100); do handlers_set && break; sleep 0.1; done
check "nohup: the program started" same "$(handlers_set && echo yes)" yes
kill -HUP "$job"
echo q >&3
exec 3>&-
wait "$job"
check "nohup and SIGHUP: status" same "$?" 0

report

#!/usr/bin/env bash
# Run as root, the programs work only along folders that no one but root may
# write, and take paths only from files that root alone may write: anywhere
# else another user could lead them to any file on the system. They refuse at
# once, say whose the folder or file is, and change nothing; a list file on
# such a path counts as empty. A plain user in a folder of its own works as ever.
source "$(dirname "$0")/root_runs.sh" folders "$1"
export VORNEX_DRIVE_D=$private  # where a planted path leads: CNFN and SECRET of root's

# What a run that got through would change: the menu made anew, root's file
# overwritten, a count put back by the scan.
fresh() {  # the sample's data folder
    rm -f "$1/../PCB/GEN/CNFN"
    printf "root's own menu\r\n" >"$private/CNFN"
    printf '\0\0' | dd of="$1/VORNEX.DAT" bs=1 seek=$((5 * 99 + 95)) conv=notrunc status=none
}
run() {  # folder, program and its arguments: sets status and err
    err=$(cd "$1" && "${@:2}" </dev/null 2>&1 >/dev/null)
    status=$?
}
refused() {  # label, the culprit's owner and mode, the fingerprint before, the folders it was taken of
    local label=$1 owner=$2 mode=$3 before=$4
    shift 4
    check "$label: status" same "$status" 1
    check "$label: says whose and its mode" has "$err" "belongs to $owner and has mode $mode"
    check "$label: on one line" same "$(wc -l <<<"$err")" 1
    check "$label: the secret stays out" lacks "$err" "$secret"
    check "$label: nothing changed" unchanged "$(fingerprint "$@")" "$before"
}
count() {  # VORNEX.DAT, conference, field offset: the count stored there
    od -An -t d2 -j $(($2 * 99 + $3)) -N 2 "$1" | tr -d ' '
}
doors=97 directories=95

"$bin/make-sample-bbs" "$work/c"
export VORNEX_DRIVE_C=$work/c
c=$work/c
run "$c/VORNEX" "$bin/gleantor"
[ "$status" -eq 0 ] || { echo "gleantor failed on the sample: $err"; exit 1; }

# Root's own sample, one folder at a time made one that others may write. A
# sticky folder keeps others from its files' names, but any user may put a
# name there that no file has yet: it is safe only on the way to another.
while read -r folder owner mode program expected; do
    chown "$owner" "$c/$folder"
    chmod "$mode" "$c/$folder"
    fresh "$c/VORNEX"
    before=$(fingerprint "$c" "$private")
    run "$c/VORNEX" "$bin/$program"
    label="$folder $owner $mode, $program"
    if [ "$expected" = refused ]; then
        refused "$label" "${owner%:*}" "$mode" "$before" "$c" "$private"
    else
        check "$label: status" same "$status" 0
    fi
    chown root:root "$c/$folder"
    chmod 755 "$c/$folder"
done <<'EOF'
VORNEX   root:root    1777 gleantor refused
PCB/MAIN root:root    1777 gleantor refused
PCB/GEN  root:root    1777 vornex   refused
VORNEX   root:nogroup 775  gleantor refused
VORNEX   root:root    757  vornex   refused
VORNEX   root:root    775  gleantor works
.        root:root    1777 gleantor works
.        root:root    1777 vornex   works
EOF

# The files that name other paths, given to another user or left for others
# to write: each names a file of root's instead of the sample's.
cp "$c/VORNEX/VORNEX.CFG" "$work/planted.CFG"
printf 'D:\\CNFN\0' | dd of="$work/planted.CFG" bs=1 seek=80 conv=notrunc status=none
cp "$c/PCB/MAIN/CNAMES.@@@" "$work/planted.CNAMES"
printf 'D:\\SECRET\0' | dd of="$work/planted.CNAMES" bs=1 seek=$((2 + 296)) conv=notrunc status=none
while read -r file planted owner mode program; do
    cp "$c/$file" "$work/sample.file"
    cp "$work/$planted" "$c/$file"
    chown "$owner" "$c/$file"
    chmod "$mode" "$c/$file"
    fresh "$c/VORNEX"
    before=$(fingerprint "$c" "$private")
    run "$c/VORNEX" "$bin/$program"
    refused "$file $owner $mode, $program" "$owner" "$mode" "$before" "$c" "$private"
    mv "$work/sample.file" "$c/$file"
done <<'EOF'
VORNEX/VORNEX.CFG   planted.CFG    nobody 644 vornex
VORNEX/VORNEX.CFG   planted.CFG    root   666 vornex
PCB/MAIN/CNAMES.@@@ planted.CNAMES nobody 644 gleantor
PCB/MAIN/CNAMES.@@@ planted.CNAMES root   646 gleantor
EOF

# vornex-setup refuses in a terminal, before its first screen: one in a folder
# of nobody's would start a gleantor that nobody could have put there.
setup_checks=no
if command -v tmux >/dev/null && infocmp screen-256color >/dev/null 2>&1; then
    setup_checks=yes
    tm() { tmux -S "$work/socket" -f /dev/null "$@"; }
    server=
    trap 'tm kill-server 2>/dev/null; [ -z "$server" ] || wait "$server"; rm -rf "$work"' EXIT
    poll() {  # a command tried ten times a second until it holds, for 10 seconds at most
        for _ in $(seq 100); do
            "$@" && return 0
            sleep 0.1
        done
        return 1
    }
    # A server in the foreground, this script's child, as the terminal tests
    # start theirs: a kill of the test's processes at a timeout takes it too.
    start_server() {
        rm -f "$work/socket"
        setpriv --pdeathsig KILL tmux -D -S "$work/socket" -f /dev/null </dev/null >/dev/null 2>&1 &
        server=$!
        poll test -S "$work/socket"
    }
    setup_started() { tm capture-pane -p -t s 2>/dev/null | grep -qF '[ VORNEX Setup Menu ]'; }
    run_setup() {  # folder, the vornex-setup to run: sets status (none while it runs) and err
        rm -f "$work/rc" "$work/setup.err"
        start_server
        tm new-session -d -x 80 -y 25 -s s "cd '$1' && env TERM=screen-256color VORNEX_DRIVE_C='$VORNEX_DRIVE_C' \
            '$2' 2>'$work/setup.err'; echo \$? >'$work/rc'; sleep 60"
        poll test -s "$work/rc" || poll setup_started
        status=$(cat "$work/rc" 2>/dev/null)
        err=$(cat "$work/setup.err" 2>/dev/null)
    }
    end_setup() { tm kill-server 2>/dev/null; wait "$server"; server=; }

    mkdir "$work/nbin"
    cp "$bin/vornex-setup" "$bin/gleantor" "$work/nbin/"
    chown -R nobody "$work/nbin"
    before=$(fingerprint "$c" "$private")
    run_setup "$c/VORNEX" "$work/nbin/vornex-setup"
    end_setup
    refused "vornex-setup beside nobody's gleantor" nobody 755 "$before" "$c" "$private"
    if root_only_path "$bin"; then
        run_setup "$c/VORNEX" "$bin/vornex-setup"
        check "root's vornex-setup in root's folder: its menu" setup_started
        end_setup
    fi
fi

# A list that nobody points at root's secret, in a folder of its own: that list
# counts nothing, and the scan of the rest goes on.
chown nobody "$c/PCB/GAMES"
chmod 777 "$c/PCB/GAMES"
rm "$c/PCB/GAMES/DOORS.LST"
as_nobody ln -s "$private/SECRET" "$c/PCB/GAMES/DOORS.LST"
run "$c/VORNEX" "$bin/gleantor"
check "nobody's list: gleantor's status" same "$status" 1
check "nobody's list: named, and why" has "$(grep -F DOORS.LST <<<"$err" | grep -F GAMES)" \
    "belongs to nobody and has mode 777"
check "nobody's list: the secret stays out" lacks "$err" "$secret"
check "nobody's list: counts nothing" same "$(count "$c/VORNEX/VORNEX.DAT" 4 $doors)" 0
check "nobody's list: the scan went on" same "$(count "$c/VORNEX/VORNEX.DAT" 5 $directories)" 20

# A BBS that nobody owns and everyone may write: every program refuses at once,
# and says how to run it as nobody.
"$bin/make-sample-bbs" "$work/a"
export VORNEX_DRIVE_C=$work/a
a=$work/a
chown -R nobody "$a"
chmod 777 "$a" "$a/VORNEX" "$a/PCB" "$a/PCB/GEN"
# nobody's settings, whose menu is a file of root's.
as_nobody cp "$a/VORNEX/VORNEX.CFG" "$a/VORNEX/VORNEX.CFG.sample"
as_nobody cp "$work/planted.CFG" "$a/VORNEX/VORNEX.CFG"
fresh "$a/VORNEX"
before=$(fingerprint "$a" "$private")
run "$a/VORNEX" "$bin/vornex"
refused "nobody's settings" nobody 777 "$before" "$a" "$private"
check "nobody's settings: says how to run it" has "$err" "runuser -u nobody -- vornex"
# As on a first run: no VORNEX.DAT yet.
mv "$a/VORNEX/VORNEX.CFG.sample" "$a/VORNEX/VORNEX.CFG"
rm "$a/VORNEX/VORNEX.DAT"
programs="gleantor vornex"
[ "$setup_checks" = yes ] && programs+=" vornex-setup"
for program in $programs; do
    before=$(fingerprint "$a" "$private")
    if [ "$program" = vornex-setup ]; then
        run_setup "$a/VORNEX" "$bin/vornex-setup"
        end_setup
    else
        run "$a/VORNEX" "$bin/$program"
    fi
    refused "$program in nobody's folder" nobody 777 "$before" "$a" "$private"
    check "$program in nobody's folder: says how to run it" has "$err" "runuser -u nobody -- $program"
    check "$program in nobody's folder: no VORNEX.LCK or VORNEX.DAT left" same "$(ls "$a/VORNEX")" VORNEX.CFG
    rm -f "$a/VORNEX/VORNEX.LCK" "$a/VORNEX/VORNEX.DAT"
done

# A folder of root's above one of nobody's that only nobody may write: not
# root's to work in, but nobody's, who runs there as ever.
"$bin/make-sample-bbs" "$work/srv/bbs/c"
export VORNEX_DRIVE_C=$work/srv/bbs/c
chown -R nobody "$work/srv/bbs"
data=$work/srv/bbs/c/VORNEX
for program in gleantor vornex; do
    run "$data" as_nobody "$bin/$program"
    check "nobody, $program in nobody's folder: status" same "$status" 0
done
check "nobody's menu made" same "$(stat -c %U "$work/srv/bbs/c/PCB/GEN/CNFN" 2>&1)" nobody
check "nobody's scan counted" same "$(count "$data/VORNEX.DAT" 5 $directories)" 20
for program in gleantor vornex; do
    fresh "$data"
    before=$(fingerprint "$work/srv")
    run "$data" "$bin/$program"
    refused "root, $program in nobody's 755 folder" nobody 755 "$before" "$work/srv"
    check "root, $program in nobody's 755 folder: says how to run it" has "$err" "runuser -u nobody -- $program"
done

report

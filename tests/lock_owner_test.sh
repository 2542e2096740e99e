#!/usr/bin/env bash
# The lock file between the users who share a folder, a nightly job's user
# among them: made so that the group can lock it, and when it cannot be made
# or written, the reason and whose it is.
set -u
unset "${!VORNEX_DRIVE_@}"  # the drives this test maps, none of its caller's
[ "$(id -u)" -eq 0 ] || { echo "another user's runs need root to start them"; exit 77; }
id nobody >/dev/null 2>&1 || { echo "no user nobody to run as"; exit 77; }
command -v setpriv >/dev/null || { echo "no setpriv to run as another user"; exit 77; }
bin=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-lock-owner.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }

"$bin/make-sample-bbs" "$work/c"
export VORNEX_DRIVE_C="$work/c"
chmod 755 "$work"
# The nightly job's user's folder: root no longer works in a folder that another user may write.
chown -R nobody "$work/c/VORNEX"
cd "$work/c/VORNEX" || exit 1

# The mode a new lock file gets: the group may lock it where the folder is the group's; others never write it.
while read -r folder mask expected; do
    rm -f VORNEX.LCK
    chmod "$folder" .
    (umask "$mask" && as_nobody "$bin/gleantor" </dev/null >/dev/null 2>&1)
    check "folder $folder, umask $mask: the lock file's mode" same "$(stat -c %a VORNEX.LCK)" "$expected"
done <<'EOF'
755 022 644
775 022 664
2775 077 660
777 000 664
EOF

# A folder the user may not write, with no lock file in it: why it cannot be made.
rm -f VORNEX.LCK
chmod 555 .
err=$(as_nobody "$bin/gleantor" -q </dev/null 2>&1 >/dev/null)
check "no lock file, folder 555: status" same "$?" 1
check "no lock file, folder 555: the reason it cannot be made" same "$err" \
    "gleantor: $work/c/VORNEX/VORNEX.LCK: Permission denied"

# The folder is the nightly job's user's, but the lock file is root's, as a run
# as root before the folder was given away left it: whose it is and its mode.
chmod 755 .
touch VORNEX.LCK
chown root VORNEX.LCK
chmod 644 VORNEX.LCK
before=$(md5sum <VORNEX.DAT)
err=$(as_nobody "$bin/gleantor" -q </dev/null 2>&1 >/dev/null)
check "root's lock file: status" same "$?" 1
check "root's lock file: whose it is" same "$err" \
    "gleantor: $work/c/VORNEX/VORNEX.LCK: Permission denied (it belongs to root and has mode 644); every user who writes VORNEX.DAT or VORNEX.CFG here must be able to write it"
check "root's lock file: VORNEX.DAT untouched" same "$(md5sum <VORNEX.DAT)" "$before"

report

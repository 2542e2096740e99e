#!/usr/bin/env bash
# Run as root in a folder that another user may write, the programs write
# through no link of that user's: the file it points to stays as it was.
set -u
unset "${!VORNEX_DRIVE_@}"  # the drives this test maps, none of its caller's
[ "$(id -u)" -eq 0 ] || { echo "only root is kept from others' links"; exit 77; }
other=$(id -u nobody 2>/dev/null) || { echo "no user nobody to own a link"; exit 77; }
bin=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-links.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"

"$bin/make-sample-bbs" "$work/c"
export VORNEX_DRIVE_C="$work/c"
cd "$work/c/VORNEX"
"$bin/gleantor" >/dev/null </dev/null || { echo "gleantor failed on the sample"; exit 1; }
mkdir "$work/private"
rm VORNEX.DAT
echo "not the scan's" >"$work/private/VORNEX.DAT"
printf 'the menu\r\n' >"$work/private/CNFN"
chmod 0777 . "$work/c/PCB/GEN"

ln -s "$work/private/VORNEX.DAT" VORNEX.DAT
chown -h "$other" VORNEX.DAT
err=$("$bin/gleantor" </dev/null 2>&1 >/dev/null)
check "gleantor status on another user's link" same "$?" 1
check "gleantor says why" has "$err" \
    "gleantor: VORNEX.DAT ($work/c/VORNEX/VORNEX.DAT): is a symbolic link owned by nobody in a folder that others may write to"
check "the file it points to is kept" same "$(cat "$work/private/VORNEX.DAT")" "not the scan's"

# The sysop's own link is followed.
chown -h root VORNEX.DAT
"$bin/gleantor" </dev/null >/dev/null 2>&1
check "gleantor status on root's link" same "$?" 0
check "VORNEX.DAT is still the link" same "$(readlink VORNEX.DAT)" "$work/private/VORNEX.DAT"
check "the scan went where it points" test "$(head -c 12 "$work/private/VORNEX.DAT")" != "not the scan"

# A menu that replaces the file another user's link points to.
ln -s "$work/private/CNFN" "$work/c/PCB/GEN/CNFN"
chown -h "$other" "$work/c/PCB/GEN/CNFN"
err=$("$bin/vornex" </dev/null 2>&1 >/dev/null)
check "vornex status on another user's link" same "$?" 1
check "vornex says why" has "$err" "is a symbolic link owned by nobody"
check "the menu it points to is kept" same "$(cat "$work/private/CNFN")" $'the menu\r'

report

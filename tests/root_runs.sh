# What the tests of runs as root share: a scratch folder that only root may
# write, on a path that only root may write; a user to plant files as; a file
# of root's that no other user may read; and a fingerprint of folders, to show
# that a refused run changed nothing in them.
# Sourced as: source root_runs.sh NAME BIN_DIR
set -u
umask 022
unset "${!VORNEX_DRIVE_@}"  # the drives a test maps, none of its caller's
[ "$(id -u)" -eq 0 ] || { echo "these are runs as root"; exit 77; }
id nobody >/dev/null 2>&1 || { echo "no user nobody to plant files"; exit 77; }
command -v setpriv >/dev/null || { echo "no setpriv to act as another user"; exit 77; }
bin=$(cd "$2" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }

# Whether each folder from / down to $1 is root's and written by no one else,
# sticky ones aside: where a run as root may work at all.
root_only_path() {
    local at uid gid mode
    at=$(realpath "$1") || return 1
    while :; do
        read -r uid gid mode < <(stat -c '%u %g %a' "$at")
        mode=$((8#$mode))
        [ "$uid" -eq 0 ] || return 1
        if ((mode & 8#002)) && ! ((mode & 8#1000)); then return 1; fi
        if ((mode & 8#020)) && [ "$gid" -ne 0 ]; then return 1; fi
        [ "$at" = / ] && return 0
        at=$(dirname "$at")
    done
}

# A build tree where another user may write (a checkout in a home folder)
# cannot hold root's scratch folder: /tmp can.
root_only_path "${TMPDIR:-/tmp}" || TMPDIR=/tmp
root_only_path "${TMPDIR:-/tmp}" || { echo "${TMPDIR:-/tmp} lies where users other than root may write"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-$1.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"  # nobody may reach inside, and write nothing there

private=$work/private
mkdir -m 700 "$private"
secret="root's secret, line"
for n in $(seq 40); do printf '%s %d\r\n' "$secret" "$n"; done >"$private/SECRET"
chmod 600 "$private/SECRET"

# The name of the lock's holder in VORNEX.LCK is bookkeeping that every run
# may rewrite; whether the file is there, and whose it is, counts.
fingerprint() {  # each name under the folders given: kind, owner, mode, link target, contents
    find "$@" -printf '%p %y %u:%g %m %l\n' | sort
    find "$@" -type f ! -name VORNEX.LCK -exec md5sum {} + | sort -k2
}
unchanged() {  # the fingerprint now, the fingerprint before: the lines that differ, if any
    [[ "$1" == "$2" ]] || { diff <(printf '%s\n' "$2") <(printf '%s\n' "$1") | sed 's/^/  /'; return 1; }
}

#!/bin/sh
# Replays a corpus in a fresh temporary folder; the replay's scratch folder
# must be gone afterwards.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vornex-replay.XXXXXX") || exit 1
TMPDIR=$tmp "$@"
status=$?
left=$(ls -A "$tmp")
rm -rf "$tmp"
if [ -n "$left" ]; then
    echo "left behind: $left"
    exit 1
fi
exit $status

#!/bin/sh
# Prints the time that a build stamps on what it makes (file times in the
# package, the manuals' dates, the sample's tarball), so that the same sources
# give the same bytes: SOURCE_DATE_EPOCH when the caller set it, else the last
# commit's time, else, in a tree without git, the changelog's last entry.
set -eu
cd "$(dirname "$0")/.."
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    echo "$SOURCE_DATE_EPOCH"
    exit 0
fi
# Only this tree's own history: an unpacked tarball may lie inside another repository.
if [ -e .git ] && epoch=$(git log -1 --format=%ct 2>/dev/null) && [ -n "$epoch" ]; then
    echo "$epoch"
    exit 0
fi
date -u -d "$(sed -n 's/^ -- .*>  //p' packaging/changelog | head -n 1)" +%s

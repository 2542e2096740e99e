#!/usr/bin/env bash
# What makes two builds of one commit the same bytes: the time they stamp
# (SOURCE_DATE_EPOCH as the caller set it, else the last commit's, else the
# changelog's), the manuals dated by it, and the sample's tarball, the same
# whatever the umask or the moment it was packed.
# Usage: reproducible_test.sh SOURCE-FOLDER SAMPLE-WRITER
set -u
source_dir=$(cd "$1" && pwd)
sample_writer=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../checks.sh"
epoch() { env -u SOURCE_DATE_EPOCH "$@" "$source_dir/scripts/source_date_epoch.sh"; }

check "a set SOURCE_DATE_EPOCH is kept" same "$(epoch SOURCE_DATE_EPOCH=86400)" 86400
if [ -e "$source_dir/.git" ]; then
    check "else the last commit's time" same "$(epoch)" "$(git -C "$source_dir" log -1 --format=%ct)"
fi
# A tree without git, as from a tarball: the changelog's last entry.
mkdir -p "$work/tree/scripts" "$work/tree/packaging"
cp "$source_dir/scripts/source_date_epoch.sh" "$work/tree/scripts/"
cp "$source_dir/packaging/changelog" "$work/tree/packaging/"
changelog_date=$(sed -n 's/^ -- .*>  //p' "$source_dir/packaging/changelog" | head -n 1)
check "without git, the changelog's date" same "$(env -u SOURCE_DATE_EPOCH "$work/tree/scripts/source_date_epoch.sh")" \
    "$(date -u -d "$changelog_date" +%s)"

# The manuals of a build configured under SOURCE_DATE_EPOCH carry its date.
SOURCE_DATE_EPOCH=86400 cmake -S "$source_dir" -B "$work/build" -DBUILD_TESTING=OFF >"$work/log" 2>&1 &&
    cmake --build "$work/build" --target installed-docs >>"$work/log" 2>&1
check "a build configures under SOURCE_DATE_EPOCH" same "$?" 0
for page in vornex gleantor vornex-setup vornex-view; do
    check "$page.1 is dated by SOURCE_DATE_EPOCH" has "$(head -n 1 "$work/build/packaging/man/$page.1")" ' 1 "1970-01-02" '
done

# The sample packed twice, under two umasks, a second apart.
(umask 022 && "$source_dir/packaging/sample_tarball.sh" "$sample_writer" "$work/one.tar.gz" 86400)
sleep 1
(umask 077 && "$source_dir/packaging/sample_tarball.sh" "$sample_writer" "$work/two.tar.gz" 86400)
check "the sample's tarball is the same bytes" cmp "$work/one.tar.gz" "$work/two.tar.gz"
members=$(TZ=UTC tar -tvzf "$work/one.tar.gz" --full-time --numeric-owner)
check "the sample's members are root's" same "$(awk '$2 != "0/0"' <<<"$members")" ""
check "the sample's members have SOURCE_DATE_EPOCH's time" same \
    "$(awk '{print $4, $5}' <<<"$members" | sort -u)" "1970-01-02 00:00:00"
check "the sample holds the data folder and the first-run folder" has "$(awk '{print $6}' <<<"$members")" "VORNEX/VORNEX.CFG"
report

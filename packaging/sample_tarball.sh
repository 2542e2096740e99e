#!/bin/sh
# Writes the sample BBS as a gzipped tarball whose bytes depend only on the
# sample and EPOCH: names sorted, one time for every file, root's ids, fixed
# modes whatever the umask, and no name or time in the gzip header.
# Usage: sample_tarball.sh SAMPLE-WRITER OUTPUT EPOCH
set -eu
writer=$1
out=$2
epoch=$3
stage=$out.d
export LC_ALL=C
rm -rf "$stage"
"$writer" "$stage" >/dev/null
(cd "$stage" && tar --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
    --mode=u=rwX,go=rX -cf - *) | gzip -9n >"$out.new"
mv "$out.new" "$out"
rm -rf "$stage"

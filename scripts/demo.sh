#!/usr/bin/env bash
# The whole road on the sample BBS: scan it, generate the menu, show the menu.
# The sample lives in build/demo, or the folder given after the programs'
# folder, replaced on every run.
set -euo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
demo="${2:-$root/build/demo}"
# Only a folder that an earlier demo made, or a new or empty one, is replaced:
# a mistyped folder argument must not wipe the sysop's files.
if [ -n "${2:-}" ] && { [ -L "$demo" ] || { [ -e "$demo" ] && [ ! -d "$demo" ]; }; }; then
    echo "demo: $demo is no folder; give a new or empty folder" >&2
    exit 1
fi
if [ -n "${2:-}" ] && [ -d "$demo" ] && [ ! -e "$demo/.vornex-demo" ] && [ -n "$(ls -A "$demo")" ]; then
    echo "demo: $demo holds files that no demo made; give a new or empty folder" >&2
    exit 1
fi
rm -rf "$demo"
mkdir -p "$demo"
: >"$demo/.vornex-demo"
demo=$(cd "$demo" && pwd)
"$bin/make-sample-bbs" "$demo/c" >/dev/null
export VORNEX_DRIVE_C="$demo/c"
cd "$demo/c/VORNEX"
"$bin/gleantor"
"$bin/vornex"
echo
# At a keyboard the menu stops at each @MORE@, so its first screen is seen;
# CI and pipes get it whole, without waiting for a key.
pause=--no-pause
[ -t 0 ] && [ -t 1 ] && pause=
"$bin/vornex-view" $pause "$demo/c/PCB/GEN/CNFN"
setup_line=""
[ -x "$bin/vornex-setup" ] && setup_line="  vornex-setup        # descriptions, NetIds and colours"
cat <<END

That was the menu that the sample BBS's callers would see. The sample is in
  $demo/c
mapped as drive C: by VORNEX_DRIVE_C. gleantor scanned its
C:\\PCB\\MAIN\\CNAMES.@@@ into VORNEX.DAT and reported C:\\PCB\\SHARE\\MISSING.LST,
a list that is missing on purpose; vornex wrote the menu to C:\\PCB\\GEN\\CNFN;
vornex-view showed it.
To run each program again by hand:
  cd $demo/c/VORNEX
  export VORNEX_DRIVE_C=\$(dirname "\$PWD")
  export PATH="$bin:\$PATH"
  gleantor
${setup_line:+$setup_line
}  vornex
  vornex-view ../PCB/GEN/CNFN
A fresh sample in a folder of your choice, new or empty:
  make-sample-bbs FOLDER
END

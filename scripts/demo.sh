#!/usr/bin/env bash
# The whole road on the sample BBS: scan it, generate the menu, show the menu.
set -euo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vornex-demo.XXXXXX")
"$bin/make-sample-bbs" "$scratch/c"
export VORNEX_DRIVE_C="$scratch/c"
cd "$scratch/c/VORNEX"
"$bin/gleantor"
"$bin/vornex"
echo
echo "Sample BBS in $scratch/c (drive C:); the menu it got, C:\\PCB\\GEN\\CNFN:"
echo
"$bin/menu-view" "$scratch/c/PCB/GEN/CNFN"

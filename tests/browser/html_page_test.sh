#!/usr/bin/env bash
# The web page of the sample's menu in headless Chromium: the computed colours
# of known cells, and the pixels of a screenshot under them.
set -u
unset "${!VORNEX_DRIVE_@}"  # the drives this test maps, none of its caller's
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# Without a browser the test is skipped (status 77), not failed.
browser=$(command -v chromium || command -v chromium-browser) || { echo "chromium is not installed (scripts/deps.sh installs it as root)"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-view-browser.XXXXXX")
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/../checks.sh"

"$bin/make-sample-bbs" "$work/c" >/dev/null
export VORNEX_DRIVE_C="$work/c"
(cd "$work/c/VORNEX" && "$bin/gleantor" -q && "$bin/vornex" -q) </dev/null >/dev/null 2>&1 || { echo "FAILED: scan and generate"; exit 1; }
"$bin/vornex-view" --html "$work/c/PCB/GEN/CNFN" >"$work/menu.html" || { echo "FAILED: vornex-view --html"; exit 1; }

# name, screen, row, column (from 0): screen 1 is the title page, 4 the totals.
cells='[["title_frame",1,1,27],["updated_blank",1,3,1],["left_of_title",1,1,5],["main_board",1,11,7],
        ["games",1,15,7],["figure_blank",4,2,44],["figure_digit",4,2,54]]'
{ sed '/<\/body>/,$d' "$work/menu.html"; echo "<script>const CELLS = $cells;"; cat "$here/cell_probe.js"; echo '</script></body></html>'; } >"$work/probe.html"

chrome() { HOME=$work timeout 60 "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars \
    --window-size=800,1400 --user-data-dir="$work/profile" "$@" 2>/dev/null; }
chrome --dump-dom "file://$work/probe.html" | sed -n '/<pre id="probe">/,/<\/pre>/p' | sed '1d;$d' >"$work/cells"
chrome --screenshot="$work/shot.png" "file://$work/menu.html" >/dev/null
[ -s "$work/shot.png" ] || { echo "FAILED: no screenshot"; exit 1; }

probe() { grep "^$1 " "$work/cells" | cut -d' ' -f"$2"; }  # fields: 2 x, 3 y, 4 colour, 5 ground, 6 animation, 7- text
looks() { echo "$(probe "$1" 7-) $(probe "$1" 4) $(probe "$1" "$2")"; }
pixel() { python3 "$here/png_pixel.py" "$work/shot.png" "$(probe "$1" 2)" "$(probe "$1" 3)"; }

check "title frame: light cyan on blue" same "$(looks title_frame 5)" '"┌" rgb(85,255,255) rgb(0,0,170)'
check "painted name: yellow on black" same "$(looks main_board 5)" '"M" rgb(255,255,85) rgb(0,0,0)'
check "painted name: light magenta, blinking" same "$(looks games 6)" '"G" rgb(255,85,255) k'
check "totals figure: yellow on blue" same "$(looks figure_digit 5)" '"8" rgb(255,255,85) rgb(0,0,170)'
check "title box ground on the screenshot" same "$(pixel updated_blank)" "#0000aa"
check "totals box ground on the screenshot" same "$(pixel figure_blank)" "#0000aa"
check "black left of the title box on the screenshot" same "$(pixel left_of_title)" "#000000"

report

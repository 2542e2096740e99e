#!/usr/bin/env bash
# Whole-process times of gleantor, vornex and vornex-view on 65,535 conferences, each as a
# ratio to the floor of copying the same data with cat and cp, measured in the
# same run (median of several runs); without a terminal and inside tmux. Then
# gleantor on BBSes whose lists all lie in one folder, named on disk in lower
# case or with one door list in eleven missing, and how its time grows from
# 16,384 to 65,535 conferences.
set -euo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
runs=${RUNS:-7}
work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-bench.XXXXXX")
trap 'tmux -L "vornex-bench-$$" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

echo "building the benchmark BBS in $work ..."
"$bin/make-bench-bbs" "$work/c"
export VORNEX_DRIVE_C="$work/c"
cd "$work/c/VORNEX"
find "$work/c/BBS" -name '*.LST' | sort >"$work/lists"

# Median wall time in milliseconds of a command run $runs times.
median_ms() {
    local times=()
    for _ in $(seq "$runs"); do
        local t0 t1
        t0=$(date +%s%N)
        "$@" >/dev/null 2>&1 </dev/null || true
        t1=$(date +%s%N)
        times+=($(((t1 - t0) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p" | awk '{ printf "%.1f", $1 / 1000 }'
}

scan_floor() { cat "$work/c/BBS/CNAMES.@@@" >/dev/null; xargs -a "$work/lists" cat >/dev/null; }
# A durable copy of the menu: read the data, write the copy, sync it, rename it over an older one.
menu_floor() {
    cat VORNEX.DAT >/dev/null
    cp "$work/c/BBS/CNFN" "$work/copy.new"
    sync "$work/copy.new"
    mv "$work/copy.new" "$work/copy"
}
export -f scan_floor menu_floor
export work

"$bin/gleantor" </dev/null >/dev/null 2>&1  # the benchmark BBS names missing lists on purpose
"$bin/vornex" </dev/null >/dev/null 2>&1
echo "$(wc -l <"$work/lists") list files, VORNEX.DAT $(stat -c %s VORNEX.DAT) bytes, menu $(stat -c %s "$work/c/BBS/CNFN") bytes"

report() {  # label, program time, floor time
    awk -v label="$1" -v t="$2" -v f="$3" 'BEGIN { printf "%-28s %8.1f ms   floor %7.1f ms   ratio %.2f\n", label, t, f, t / f }'
}

headless() {
    local scan floor menu menu_fl
    scan=$(TERM= median_ms "$bin/gleantor")
    floor=$(median_ms bash -c scan_floor)
    menu=$(TERM= median_ms "$bin/vornex")
    menu_fl=$(median_ms bash -c menu_floor)
    report "gleantor, no terminal" "$scan" "$floor"
    report "vornex, no terminal" "$menu" "$menu_fl"
}
headless

# System calls a list file costs the scan, as on a network share each call by
# name may be a round trip: the floor is open, fstat and close, and a read for
# a list that is counted by its lines.
if command -v strace >/dev/null; then
    TERM= strace -f -c -o "$work/calls" "$bin/gleantor" </dev/null >/dev/null 2>&1 || true
    awk -v lists="$(wc -l <"$work/lists")" '
        $NF ~ /^(openat|open|newfstatat|fstat|stat|lstat|statx|close|pread64|read|fcntl|getdents64)$/ { n[$NF] = $4; all += $4 }
        END {
            printf "gleantor, calls a list file   %.2f  (", all / lists
            sep = ""; for (c in n) { printf "%s%s %.2f", sep, c, n[c] / lists; sep = ", " } print ")"
        }' "$work/calls"
fi

# Fastest wall time in milliseconds of a command run 3 x $runs times: runs of
# a few tens of milliseconds on a shared machine are slowed by others, never sped up.
fastest_ms() {
    local fastest=
    for _ in $(seq $((3 * runs))); do
        local t0 t1
        t0=$(date +%s%N)
        "$@" >/dev/null 2>&1 </dev/null || true
        t1=$(date +%s%N)
        local t=$(((t1 - t0) / 1000))
        if [ -z "$fastest" ] || [ "$t" -lt "$fastest" ]; then fastest=$t; fi
    done
    awk -v t="$fastest" 'BEGIN { printf "%.1f", t / 1000 }'
}

# The viewer on the menu, against a minimal streaming converter of the same
# codes, and its page against the page its own colour runs would need at the least.
viewer() {
    local menu="$work/c/BBS/CNFN" big="$work/big.msg" total least
    report "vornex-view --no-pause" "$(fastest_ms "$bin/vornex-view" --no-pause "$menu")" \
        "$(fastest_ms "$bin/view-floor" ansi "$menu")"
    report "vornex-view --html" "$(fastest_ms "$bin/vornex-view" --html "$menu")" \
        "$(fastest_ms "$bin/view-floor" html "$menu")"
    report "  (cat of the menu)" "$(fastest_ms cat "$menu")" "$(fastest_ms cat "$menu")"
    "$bin/vornex-view" --html "$menu" >"$work/page.html" 2>/dev/null
    read -r total least < <("$bin/view-floor" page-floor "$work/page.html")
    awk -v t="$total" -v f="$least" -v c=65535 'BEGIN { printf "%-28s %8d B    floor %9d B   ratio %.2f   (%.0f B a conference)\n", "vornex-view page", t, f, t / f, t / c }'
    # A display file of 64 MiB, the most one run shows: the menu's rows over and over.
    grep -av '^%' "$menu" >"$work/rows"
    while [ "$(stat -c %s "$big" 2>/dev/null || echo 0)" -lt $((64 << 20)) ]; do cat "$work/rows" >>"$big"; done
    truncate -s $((64 << 20)) "$big"
    # And one "%" line of 64 MiB, whose name is held no further than a name can go.
    local named="$work/percent.msg"
    { printf '%%'; head -c $(((64 << 20) - 2)) /dev/zero | tr '\0' N; echo; } >"$named"
    for args in "--no-pause $menu" "--html $menu" "--no-pause $big" "--html $big" "--no-pause $named" "--html $named"; do
        # shellcheck disable=SC2086
        awk -v label="vornex-view ${args%% *} $(basename "${args#* }")" -v kib="$("$bin/view-floor" peak "$bin/vornex-view" $args)" \
            'BEGIN { printf "%-36s %6.1f MiB peak   goal under 16 MiB\n", label, kib / 1024 }'
    done
    rm -f "$big" "$named" "$work/rows" "$work/page.html"
}
viewer

# Inside tmux the programs draw their progress screens on a real terminal.
if command -v tmux >/dev/null; then
    cat >"$work/in_tmux.sh" <<INNER
#!/usr/bin/env bash
cd "$work/c/VORNEX"
export VORNEX_DRIVE_C="$work/c" work="$work"
$(declare -f median_ms scan_floor menu_floor)
export -f scan_floor menu_floor
runs=$runs
{
  echo "\$(median_ms "$bin/gleantor") \$(median_ms bash -c scan_floor) \$(median_ms "$bin/vornex") \$(median_ms bash -c menu_floor)"
} >"$work/tmux_times"
INNER
    chmod +x "$work/in_tmux.sh"
    tmux -L "vornex-bench-$$" -f /dev/null new-session -d -x 80 -y 25 "TERM=screen-256color $work/in_tmux.sh; sleep 1"
    for _ in $(seq 600); do [ -s "$work/tmux_times" ] && break; sleep 0.5; done
    read -r scan floor menu menu_fl <"$work/tmux_times"
    report "gleantor, inside tmux" "$scan" "$floor"
    report "vornex, inside tmux" "$menu" "$menu_fl"
fi

# The setup program's field editor on an 80 x 25 xterm-256color terminal:
# only changed cells should travel, each refresh in one write (counted under strace).
BENCH_STRACE=$(command -v strace || true)
export BENCH_STRACE
mkdir -p "$work/c/SETUP"
(cd "$work/c/SETUP" && echo "vornex-setup, field editing: $("$bin/setup-keystrokes" "$bin/vornex-setup")")
# The conference table over the scanned benchmark BBS, from main-menu choice 2.
(cd "$work/c/VORNEX" && echo "vornex-setup, table: $("$bin/setup-keystrokes" "$bin/vornex-setup" table)")
# PgDn held in the table inside tmux, against cat of the same bytes into a pane of the same size.
if command -v tmux >/dev/null; then "$here/setup_held_pgdn.sh" "$bin" "$work/c"; fi
# F8 on the table inside tmux: its first screen, End, and the peak memory, on 65,535 and on 200,000 records.
if command -v tmux >/dev/null; then "$here/setup_preview.sh" "$bin" "$work/c"; fi

# Every list in one folder: the resolver must not read that folder per name.
one_folder() {  # layout
    local layout=$1 small large floor
    for n in 16384 65535; do
        "$bin/make-bench-bbs" "$work/$layout$n" "$n" "$layout"
        (cd "$work/$layout$n/VORNEX" && VORNEX_DRIVE_C="$work/$layout$n" "$bin/gleantor" </dev/null >/dev/null 2>&1)
    done
    small=$(cd "$work/${layout}16384/VORNEX" && VORNEX_DRIVE_C="$work/${layout}16384" TERM= median_ms "$bin/gleantor")
    large=$(cd "$work/${layout}65535/VORNEX" && VORNEX_DRIVE_C="$work/${layout}65535" TERM= median_ms "$bin/gleantor")
    find "$work/${layout}65535" -type f ! -name VORNEX.DAT >"$work/inputs"
    floor=$(median_ms xargs -a "$work/inputs" cat)
    report "gleantor, one folder, $layout" "$large" "$floor"
    awk -v s="$small" -v l="$large" 'BEGIN { printf "%-28s %8.1f ms -> %.1f ms   growth %.2f (x4 conferences)\n", "  16,384 -> 65,535", s, l, l / s }'
    rm -rf "$work/${layout}16384" "$work/${layout}65535"
}
echo "building BBSes with every list in one folder ..."
one_folder lower
one_folder missing

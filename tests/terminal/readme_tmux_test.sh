#!/usr/bin/env bash
# The README's source-tree snippets, those that run build/bin, pasted into a
# new shell in a source folder as a reader would: each alone, then all of them
# one after the other in one shell. The shell writes down the status of every
# line; the keys a reader would press go to the pauses and the setup's form.
set -u
source "$(dirname "$0")/tmux_lib.sh" readme "$1"
readme="$(cd "$(dirname "$0")/../.." && pwd)/README.md"

# The indented blocks that name build/bin, each ending in a line end.
mapfile -d '' snippets < <(awk '
    function keep() { if (block ~ /build\/bin/) printf "%s%c", block, 0; block = "" }
    /^    / && (block != "" || previous == "") { block = block substr($0, 5) "\n"; previous = $0; next }
    { keep(); previous = $0 }
    END { keep() }' "$readme")
check "the sample's snippet is found" has "${snippets[0]:-}" "make-sample-bbs"
check "the first run's snippet is found" has "${snippets[1]:-}" "vornex-setup"

# A source folder whose build/bin holds the programs under test; the
# snippets' scratch folders go under $work.
mkdir -p "$work/src/build" "$work/tmp"
ln -s "$bin" "$work/src/build/bin"
lines=0
new_shell() {
    tm kill-session -t "$pane" 2>/dev/null
    rm -f "$work/statuses"
    lines=1  # the first prompt's
    tm new-session -d -x 80 -y 25 -s "$pane" -c "$work/src" \
        "env -i HOME=$work TMPDIR=$work/tmp PATH=/usr/bin:/bin TERM=screen-256color LANG=C.UTF-8 PS1='vx\$ ' \
         PROMPT_COMMAND='echo \$? >>$work/statuses' bash --norc --noprofile"
    wait_for 'vx$'
}
statuses_in() { [ "$(wc -l <"$work/statuses" 2>/dev/null)" -ge "$1" ]; }
# Pastes a snippet and answers it as a reader would: q at the menu's first
# pause, and for the setup the BBS's name and Enter on every other field,
# then Esc on the table. Then every line of it has ended with status 0.
paste_snippet() {  # what the check is called, the snippet
    local what=$1 text=$2
    tm set-buffer -b snippet -- "$text"
    tm send-keys -t "$pane" clear Enter
    lines=$((lines + 1))
    poll statuses_in "$lines"
    tm paste-buffer -d -b snippet -t "$pane"
    if [[ "$text" == *vornex-view* ]]; then
        check "$what: the menu pauses" wait_for "-- More --"
        keys q
    fi
    if [[ "$text" == *vornex-setup* ]]; then
        check "$what: the form" wait_for "[ B A S I C    S E T U P ]"
        keys Enter
        wait_for "CNAMES.@@@ File: C:\\PCB\\MAIN\\CNAMES.@@@ "
        keys Enter 'My Board' Enter Enter Enter Enter
        check "$what: the table" wait_for "ESC=Quit & Save"
        keys Escape
        check "$what: set up" wait_for "VORNEX is now set up!"
    fi
    lines=$((lines + $(printf '%s' "$text" | wc -l)))
    poll statuses_in "$lines" || { echo "$what: the shell did not come back"; screen; }
    check "$what: every line succeeded" same "$(sort -u "$work/statuses")" 0 || screen
}

for i in "${!snippets[@]}"; do
    new_shell
    paste_snippet "snippet $((i + 1)) alone" "${snippets[$i]}"
done
new_shell
for i in "${!snippets[@]}"; do
    paste_snippet "snippet $((i + 1)) after the others" "${snippets[$i]}"
done
report

#!/usr/bin/env bash
# Each program's manual: the sections a reader looks for, every option that
# its --help names, and the other three programs under SEE ALSO.
set -u
bin=$(cd "$1" && pwd)
man=$(cd "$(dirname "$0")/../man" && pwd)
source "$(dirname "$0")/checks.sh"
programs=(gleantor vornex vornex-setup vornex-view)
# A section's text, from its .SH line to the next, with groff's \- as a dash.
section() { sed -n "/^\.SH $2\$/,/^\.SH /{/^\.SH /!p}" "$man/$1.1" | sed 's/\\-/-/g'; }
for program in "${programs[@]}"; do
    for name in OPTIONS "EXIT STATUS" FILES EXAMPLES "SEE ALSO"; do
        check "$program(1) has $name" test -n "$(section "$program" "$name")"
    done
    options=$(section "$program" OPTIONS)
    for option in $("$bin/$program" --help | grep -oE '^  (-[a-z], )?--[a-z-]+' | tr -d ','); do
        check "$program(1) explains $option" grep -qE "^\.B[IR]? (.* )?$option( |\"|\$)" <<<"$options"
    done
    see_also=$(section "$program" "SEE ALSO")
    for other in "${programs[@]}"; do
        [ "$other" = "$program" ] && continue
        check "$program(1) sees $other(1)" grep -qxE "\.BR $other \(1\),?" <<<"$see_also"
    done
    if command -v groff >/dev/null; then
        check "$program(1) formats without a warning" same "$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$man/$program.1" 2>&1)" ""
    fi
done
report

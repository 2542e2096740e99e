#!/usr/bin/env bash
# Each program's bash completion, sourced alone into a bash without
# bash-completion: it completes exactly the options that the program's --help
# names, nothing after --wait, and for vornex-view file names, also after --.
# Usage: completion_test.sh COMPLETIONS-FOLDER PROGRAMS-FOLDER
set -u
completions=$(cd "$1" && pwd)
bin=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../checks.sh"

# What the completion of COMMAND offers for the words after it, the last one
# being completed, one a line, sorted; run in $work/files.
complete_words() {
    local command=$1
    shift
    (cd "$work/files" && env -i PATH=/usr/bin:/bin bash --norc --noprofile -c '
        source "$1" || exit 1
        registered=$(complete -p "$2") || exit 1
        function=${registered#*-F }; function=${function%% *}
        shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" || exit 1
        printf "%s\n" "${COMPREPLY[@]}"' bash "$completions/$command" "$command" "$@" 2>&1) | sort
}
# The options that COMMAND --help names, one a line, sorted.
help_options() {
    "$bin/$1" --help | grep -oE -- '(^|[^[:alnum:]-])--?[a-z][a-z-]*' | sed 's/^[^-]//' | sort -u
}

mkdir -p "$work/files/PCB" && touch "$work/files/CNFN" "$work/files/menu one" "$work/files/--nofile"
for command in vornex gleantor vornex-setup vornex-view; do
    check "$command's completion starts with no #!" same "$(head -c 2 "$completions/$command")" "# "
    check "$command completes the options its --help names" same \
        "$(complete_words "$command" "$command" - | grep -vx -- --)" "$(help_options "$command")"
done
for command in vornex gleantor; do
    check "$command completes --q" same "$(complete_words "$command" "$command" --q)" "--quiet"
    check "$command offers nothing after --wait" same "$(complete_words "$command" "$command" --wait "")" ""
done
while IFS='|' read -r words expected; do
    read -ra words <<<"$words"
    [ "${words[-1]}" = '""' ] && words[-1]=
    check "vornex-view ${words[*]@Q}" same "$(complete_words vornex-view vornex-view "${words[@]}")" "$(printf '%b' "$expected")"
done <<'CASES'
--h|--help\n--html
--html CN|CNFN
me|menu one
""|--nofile\nCNFN\nPCB\nmenu one
-- --no|--nofile
--html -- ""|--nofile\nCNFN\nPCB\nmenu one
CASES
report

#!/usr/bin/env bash
# The platform's files include downward only: no file of platform/ reaches,
# through the headers it includes, a header that leads back to it. A file and
# its header count as one, so clock.cpp reaching clock.h again is a loop.
set -u
dir=${1:-$(cd "$(dirname "$0")/../platform" && pwd)}
declare -A includes
for file in "$dir"/*.h "$dir"/*.cpp; do
    name=$(basename "${file%.*}")
    for header in $(sed -n 's/^#include "\([^"]*\)\.h".*/\1/p' "$file"); do
        [ "$header" != "$name" ] && includes[$name]+=" $header"
    done
done

# Every unit the walk from `start` reaches; a loop when it reaches `start`.
loops=0
for start in "${!includes[@]}"; do
    declare -A seen=()
    todo=(${includes[$start]})
    while [ ${#todo[@]} -gt 0 ]; do
        next=${todo[0]}
        todo=("${todo[@]:1}")
        [ -n "${seen[$next]:-}" ] && continue
        seen[$next]=1
        if [ "$next" = "$start" ]; then
            echo "FAILED: $start includes, through its headers, a header that includes it back"
            loops=1
            break
        fi
        todo+=(${includes[$next]:-})
    done
    unset seen
done
[ "$loops" -eq 0 ] && echo "no include loops in $dir"
exit "$loops"

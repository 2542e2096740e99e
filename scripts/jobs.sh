#!/usr/bin/env bash
# How many jobs a build takes, as its user set them: JOBS, then (for the
# tests, given "test") CTEST_PARALLEL_LEVEL, then CMAKE_BUILD_PARALLEL_LEVEL,
# then make's own -j, then one a processor. A bare -j, no limit to make,
# is one a processor too: a limit is what cmake and ctest are given.
set -u
make_jobs() {  # "-j4" or a bare "-j" among the flags that make hands its recipes
    local flag
    for flag in ${MAKEFLAGS:-}; do
        case $flag in
        --) return ;;  # the variables given on the command line follow
        -j) nproc; return ;;
        -j[0-9]*) echo "${flag#-j}"; return ;;
        esac
    done
}
test_jobs=
[ "${1:-}" = test ] && test_jobs=${CTEST_PARALLEL_LEVEL:-}
for jobs in "${JOBS:-}" "$test_jobs" "${CMAKE_BUILD_PARALLEL_LEVEL:-}" "$(make_jobs)" "$(nproc 2>/dev/null)" 2; do
    [ -n "$jobs" ] || continue
    [[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "jobs: '$jobs' is not a number of jobs" >&2; exit 1; }
    echo "$jobs"
    exit 0
done

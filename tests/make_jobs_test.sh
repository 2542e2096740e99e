#!/usr/bin/env bash
# The jobs that the Makefile hands cmake and ctest, as a user sets them:
# JOBS, CTEST_PARALLEL_LEVEL for the tests, CMAKE_BUILD_PARALLEL_LEVEL,
# make's own -j, else one a processor. The Makefile and its jobs script run
# from a scratch copy, over a cmake and a ctest that write down their -j;
# the cmake builds as cmake's make would, so that a -j forced on a make
# that was handed a jobserver shows make's warning.
set -u
source_dir=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vornex-jobs.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"

mkdir -p "$work/src/scripts" "$work/stubs"
cp "$source_dir/Makefile" "$work/src/"
cp "$source_dir/scripts/jobs.sh" "$work/src/scripts/"
printf '#!/bin/sh\n' >"$work/src/scripts/deps.sh"
printf '#!/bin/sh\n' >"$work/src/scripts/demo.sh"
printf 'all: a b\na b:\n\t@:\n' >"$work/tiny.mk"
cat >"$work/stubs/cmake" <<END
#!/usr/bin/env bash
[ "\$1" = --build ] || exit 0
jobs=\$(sed -n 's/.* -j \([0-9]*\).*/\1/p' <<<"\$*")
echo "build \$jobs" >>"$work/log"
all="\$*"
[[ "\$all" == *--target* ]] && echo "targets \${all##*--target }" >>"$work/targets"
make -j"\$jobs" -f "$work/tiny.mk"
END
cat >"$work/stubs/ctest" <<END
#!/usr/bin/env bash
echo "test \$(sed -n 's/.* -j \([0-9]*\).*/\1/p' <<<"\$*")" >>"$work/log"
END
chmod +x "$work/src/scripts/"*.sh "$work/stubs/"*

cd "$work/src" || exit 1
cores=$(nproc)
# make's arguments | the environment | the build's jobs | the tests' jobs
cases=(
    "||$cores|$cores"
    "-j3||3|3"
    "-j||$cores|$cores"
    "-j 5 -k||5|5"
    "JOBS=4 -j3|CMAKE_BUILD_PARALLEL_LEVEL=6|4|4"
    "-j3|JOBS=7|7|7"
    "-j3|CMAKE_BUILD_PARALLEL_LEVEL=6|6|6"
    "-j3|CTEST_PARALLEL_LEVEL=2|3|2"
    "|CMAKE_BUILD_PARALLEL_LEVEL=6 CTEST_PARALLEL_LEVEL=2|6|2"
    "JOBS=4|CTEST_PARALLEL_LEVEL=2|4|4"
)
for row in "${cases[@]}"; do
    IFS='|' read -r args settings build tests <<<"$row"
    : >"$work/log"
    rm -f "$work/targets"
    # shellcheck disable=SC2086  # the words of a row are split on purpose
    env -u JOBS -u CMAKE_BUILD_PARALLEL_LEVEL -u CTEST_PARALLEL_LEVEL -u MAKEFLAGS -u MAKELEVEL \
        PATH="$work/stubs:$PATH" $settings make test $args >"$work/out" 2>&1
    check "make test $args ($settings): status" same "$?" 0
    check "make test $args ($settings): jobs" same "$(cat "$work/log")" "build $build"$'\n'"test $tests"
    check "make test $args ($settings): no warning" same "$(cat "$work/out")" ""
done
# The demo builds the programs it runs, and no test, with the same jobs.
: >"$work/log"
env -u JOBS PATH="$work/stubs:$PATH" make demo -j2 >/dev/null 2>&1
check "make demo -j2: jobs" same "$(cat "$work/log")" "build 2"
check "make demo builds the programs" has "$(cat "$work/targets" 2>/dev/null)" "targets vornex "
check "make demo builds no test" lacks "$(cat "$work/targets" 2>/dev/null)" "unit_tests"
env -u JOBS PATH="$work/stubs:$PATH" JOBS=many make build >"$work/out" 2>&1
check "JOBS that is no number: status" same "$?:$(head -1 "$work/out")" "2:jobs: 'many' is not a number of jobs"
report

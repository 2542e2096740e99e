#!/usr/bin/env bash
# The names of the tests are the same from run to run: no name carries what
# gtest prints of a case's bytes, which holds pointers and changes every run.
set -u
build=$1
source "$(dirname "$0")/checks.sh"
names=$(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p')
check "tests are listed" test -n "$names"
check "no name holds a case's bytes" same "$(grep -E 'GetParam|byte object|#' <<<"$names")" ""
check "a table's cases are named by what they are" has "$names" "Keys/MainMenu.Choice/four_leaves"
report

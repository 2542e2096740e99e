#!/usr/bin/env bash
# make demo's script: headless it runs through without a key; at a keyboard
# the menu's first screen stands until a key. Its own text fits 80 columns.
set -u
source "$(dirname "$0")/tmux_lib.sh" demo "$1"
demo="$(cd "$(dirname "$0")/../.." && pwd)/scripts/demo.sh"

# The sample in the scratch folder, the programs by a short name there: the
# text holds both paths, whatever the checkout's.
ln -s "$bin" "$work/bin"
timeout 60 "$demo" "$work/bin" "$work/demo" </dev/null >"$work/out" 2>&1
check "headless demo ends with status 0" same "$?" 0
sed -n '/^That was the menu/,$p' "$work/out" >"$work/closing"
check "closing text shown" same "$(head -c 17 "$work/closing")" "That was the menu"
# Measured as if the scratch folder were a short one in /tmp: the folder's
# length is the checkout's, not the demo's.
check "closing text within 80 columns" same "$(sed "s|$work|/tmp/vornex-demo-tmux.XXXXXX|g" "$work/closing" | awk 'length > 80')" ""
mkdir "$work/own"
echo keep >"$work/own/letter"
"$demo" "$work/bin" "$work/own" </dev/null >/dev/null 2>&1
check "a folder that no demo made is refused" same "$?" 1
check "and its files are kept" same "$(cat "$work/own/letter")" keep
for other in "$work/own/letter" "$work/link"; do
    ln -sfn "$work/demo" "$work/link"
    "$demo" "$work/bin" "$other" </dev/null >/dev/null 2>&1
    status=$?
    check "${other##*/}, no folder, refused" same "$status" 1
done
check "the file is kept" same "$(cat "$work/own/letter")" keep
check "the link is kept" same "$(readlink "$work/link")" "$work/demo"

tm new-session -d -x 80 -y 25 -s t \
    "env -i HOME=$work PATH=/usr/bin:/bin TERM=screen-256color LANG=C.UTF-8 PS1='vx\$ ' bash --norc --noprofile"
wait_for 'vx$'
run_fresh "$demo $work/bin $work/demo; echo \$? >$work/rc"
check "the menu pauses at a keyboard" wait_for "-- More --"
check "its title box on the screen" same "$(row 2)" "                           ┌───────────────────────┐"
# Each key once its pause shows: a key typed ahead of a pause is dropped.
keys Space
wait_for "│  11 │OS/2 USERS"
wait_for "-- More --"
keys Space
wait_gone "│  11 │OS/2 USERS"
wait_for "-- More --"
keys Space
check "demo at a keyboard ends with status 0" same "$(wait_rc)" 0

report

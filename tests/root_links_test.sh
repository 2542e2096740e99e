#!/usr/bin/env bash
# Run as root, the programs go along a link only when root made it in a folder
# that no one else may write, and only on to where no one else may write: no
# other user's link, and no link into another user's folder, leads them to a
# file of root's. Root's own links, absolute or relative, are followed.
source "$(dirname "$0")/root_runs.sh" links "$1"

# A BBS that nobody owns and everyone may write, scanned before it was given away.
"$bin/make-sample-bbs" "$work/a"
export VORNEX_DRIVE_C=$work/a
(cd "$work/a/VORNEX" && "$bin/gleantor" </dev/null >/dev/null 2>&1) || { echo "gleantor failed on the sample"; exit 1; }
chown -R nobody "$work/a"
chmod 777 "$work/a" "$work/a/VORNEX" "$work/a/PCB" "$work/a/PCB/GEN"

# A "%" line whose file is nobody's link to root's secret: the page shows the
# file named on the command line, but not what the link leads to.
as_nobody ln -s "$private/SECRET" "$work/a/PCB/GEN/LEAK"
printf 'before\r\n%%C:\\PCB\\GEN\\LEAK\r\nafter\r\n' >"$work/a/PCB/GEN/MENU"
chown nobody "$work/a/PCB/GEN/MENU"
# The page's text, without the style sheet that every page has.
page=$(cd / && "$bin/vornex-view" --html --notes "$work/a/PCB/GEN/MENU" 2>"$work/view.err" | sed -n '/<body>/,$p')
err=$(cat "$work/view.err")
rm "$work/view.err"
check "%: the file named is shown" has "$page" "before"
check "%: all of it" has "$page" "after"
check "%: nobody's link gets the not-found note" has "$page" 'C:\PCB\GEN\LEAK: not found'
check "%: the secret is not in the page" lacks "$page" "$secret"
check "%: nor on standard error" lacks "$err" "$secret"
check "%: standard error says whose" has "$err" "MENU belongs to nobody and has mode 644"
check "%: and names the viewer in what to do" has "$err" "run vornex-view as"

# A display file that nobody may write, in folders of root's alone, names a
# file that only root may read: its "%" lines are not followed for root.
mkdir -m 755 "$work/shown"
ln -s "$private/SECRET" "$work/shown/ROOTS"  # root's own link, on a way of root's
printf 'before\r\n%%%s\r\nafter\r\n' "D:\\ROOTS" >"$work/shown/THEIRS"
chown nobody "$work/shown/THEIRS"
page=$(cd / && VORNEX_DRIVE_D=$work/shown "$bin/vornex-view" --html --notes "$work/shown/THEIRS" 2>"$work/view.err" | sed -n '/<body>/,$p')
err=$(cat "$work/view.err")
rm "$work/view.err"
check "% in nobody's file: the file is shown" has "$page" "after"
check "% in nobody's file: not followed" has "$page" 'D:\ROOTS: not found'
check "% in nobody's file: the secret is not in the page" lacks "$page" "$secret"
check "% in nobody's file: standard error says whose" has "$err" "$work/shown/THEIRS belongs to nobody and has mode 644"
chown root "$work/shown/THEIRS"
page=$(cd / && VORNEX_DRIVE_D=$work/shown "$bin/vornex-view" --html "$work/shown/THEIRS" 2>/dev/null)
check "% in root's own file: followed" has "$page" "$secret"

# nobody swaps the menu's folder for a link to a folder of root's.
printf "root's own menu\r\n" >"$private/CNFN"
as_nobody mv "$work/a/PCB/GEN" "$work/a/PCB/G2"
as_nobody ln -s "$private" "$work/a/PCB/GEN"
before=$(fingerprint "$private")
err=$(cd "$work/a/VORNEX" && "$bin/vornex" </dev/null 2>&1 >/dev/null)
check "folder link: vornex's status" same "$?" 1
check "folder link: says whose" has "$err" "belongs to nobody and has mode 777"
check "folder link: says how to run it" has "$err" "runuser -u nobody -- vornex"
check "folder link: root's folder untouched" unchanged "$(fingerprint "$private")" "$before"

# Root's own link, in root's own folder, into a folder that others may write:
# the walk goes on along the link, and stops there.
"$bin/make-sample-bbs" "$work/c"
export VORNEX_DRIVE_C=$work/c
cd "$work/c/VORNEX" || exit 1
{ "$bin/gleantor" && "$bin/vornex"; } </dev/null >/dev/null 2>&1 || { echo "the sample did not scan"; exit 1; }
while read -r link program owner mode; do
    name=${link##*/}
    mkdir "$work/drop"
    cp "$work/c/$link" "$work/drop/$name"
    rm "$work/c/$link"
    ln -s "$work/drop/$name" "$work/c/$link"
    chown "$owner" "$work/drop"
    chmod "$mode" "$work/drop"
    # A count that the scan puts back and the menu shows: a run that got through changes a file.
    printf '\0\0' | dd of=VORNEX.DAT bs=1 seek=$((5 * 99 + 95)) conv=notrunc status=none
    before=$(fingerprint "$work/drop" "$work/c")
    err=$("$bin/$program" </dev/null 2>&1 >/dev/null)
    check "root's link $link into a folder of $owner's, $mode: status" same "$?" 1
    check "root's link $link into a folder of $owner's, $mode: says whose" has "$err" "belongs to $owner and has mode $mode"
    check "root's link $link into a folder of $owner's, $mode: nothing changed" \
        unchanged "$(fingerprint "$work/drop" "$work/c")" "$before"
    rm "$work/c/$link"
    mv "$work/drop/$name" "$work/c/$link"
    rm -rf "$work/drop"
done <<'EOF'
PCB/GEN/CNFN vornex nobody 777
PCB/MAIN/CNAMES.@@@ gleantor nobody 755
VORNEX/VORNEX.DAT gleantor root 1777
EOF

# Root's own absolute link, in root's own folder, to a folder of root's: followed.
mkdir "$work/c/DATA"
mv VORNEX.DAT "$work/c/DATA/"
ln -s "$work/c/DATA/VORNEX.DAT" VORNEX.DAT
"$bin/gleantor" </dev/null >/dev/null 2>&1
check "root's absolute link: gleantor's status" same "$?" 0
check "root's absolute link: still the link" same "$(readlink VORNEX.DAT)" "$work/c/DATA/VORNEX.DAT"
# Conference 5 has twenty directories.
check "root's absolute link: the scan went where it points" \
    same "$(od -An -t d2 -j $((5 * 99 + 95)) -N 2 "$work/c/DATA/VORNEX.DAT" | tr -d ' ')" 20

# A relative link goes from the link's own folder, never from the current one:
# a MENUS folder beside VORNEX would take the menu if it did.
mkdir "$work/c/PCB/MENUS" "$work/c/MENUS"
printf 'an old menu\r\n' >"$work/c/PCB/MENUS/CNFN"
rm "$work/c/PCB/GEN/CNFN"
ln -s ../MENUS/CNFN "$work/c/PCB/GEN/CNFN"
names() { find "$work" -printf '%p %y\n' | sort; }
before=$(names)
"$bin/vornex" </dev/null >/dev/null 2>&1
check "root's relative link: vornex's status" same "$?" 0
check "root's relative link: still the link" same "$(readlink "$work/c/PCB/GEN/CNFN")" ../MENUS/CNFN
check "root's relative link: the menu went where it points" \
    same "$(head -n 1 "$work/c/PCB/MENUS/CNFN")" $'%C:\\PCB\\GEN\\CNFNTOP \r'
check "root's relative link: no file made anywhere else" same "$(names)" "$before"

# Root's own "%" files are read, through root's own link too.
page=$(cd / && "$bin/vornex-view" --html "$work/c/PCB/GEN/CNFN" 2>/dev/null | sed -n '/<body>/,$p')
check "root's menu shows its top file" has "$page" "Welcome to the conference menu!"
check "root's menu shows its bottom file" has "$page" "Type J and a number to join a conference."

report

#!/usr/bin/env bash
# End-to-end test of the merge driver through real git: two clones of a
# repository holding checklists, commits on both that a line merge calls
# conflicts (ticks on neighbouring lines, a tick that moves a line, inserts
# that sort to one place, a delete against a change). Without the driver git
# stops with conflicts; with it the merge is clean and the files hold
# exactly the merged lists. A side that is not a checklist leaves the merge
# unresolved, ours as it was, and the reason in git's output. No display,
# no network: the driver runs as git starts it.
#
# Usage: gitmerge_e2e.sh <path to tickora>
set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_program gitmerge_e2e.sh "${1:-}"
command -v git >/dev/null || { echo "FAIL: git is not installed"; exit 2; }

e2e_begin gitmerge
isolate_user
# git reads no configuration of this machine's or its user's, and the driver
# gets no display: a GUI could not start.
export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL="$HOME/.gitconfig" GIT_TERMINAL_PROMPT=0
unset DISPLAY WAYLAND_DISPLAY GIT_DIR GIT_WORK_TREE
# The command exactly as the README sets it up, with `tickora` on the path.
mkdir -p "$TMP/bin"
ln -s "$EXE" "$TMP/bin/tickora"
export PATH="$TMP/bin:$PATH"

# g <folder> <git arguments...>: git in that folder, bounded in time.
g() {
    local dir=$1
    shift
    timeout 30 git -C "$dir" "$@"
}
# bytes <file>: the file's bytes with CR and LF shown, on one line.
bytes() { sed -e 's/\r/\\r/g' "$1" | tr '\n' '|'; }
# check_file <description> <file> <expected, printf style>
check_file() {
    local expected
    expected=$(printf "$3" | sed -e 's/\r/\\r/g' | tr '\n' '|')
    check_eq "$1" "$expected" "$(bytes "$2")"
}
commit_all() {
    g "$1" add -A && g "$1" commit -q -m "$2"
}

# ------------------------------------------------------------ the repository

ORIGIN="$TMP/origin"
mkdir -p "$ORIGIN"
g "$ORIGIN" init -q -b main
g "$ORIGIN" config user.name "Origin"
g "$ORIGIN" config user.email "origin@example.invalid"
printf '*.tkr merge=tickora\n' >"$ORIGIN/.gitattributes"
# Written as the program writes them: shopping in alphabetical order,
# chores checked first.
printf '0Apples\r\n0Bread\r\n0Butter\r\n0Eggs\r\n0Milk\r\n0Tea\r\n' >"$ORIGIN/shopping.tkr"
printf '1Dishes\r\n0Laundry\r\n0Shopping\r\n0Vacuum\r\n' >"$ORIGIN/chores.tkr"
commit_all "$ORIGIN" "Lists"
g "$ORIGIN" config receive.denyCurrentBranch ignore

for machine in laptop desktop; do
    timeout 30 git clone -q "$ORIGIN" "$TMP/$machine" || { fail "cloning for the $machine"; exit 1; }
    g "$TMP/$machine" config user.name "$machine"
    g "$TMP/$machine" config user.email "$machine@example.invalid"
done
LAPTOP="$TMP/laptop"
DESKTOP="$TMP/desktop"

# The laptop ticks Bread, adds Cheese, removes Tea; ticks Laundry, which
# moves it up in the checked-first order.
printf '0Apples\r\n1Bread\r\n0Butter\r\n0Cheese\r\n0Eggs\r\n0Milk\r\n' >"$LAPTOP/shopping.tkr"
printf '1Dishes\r\n1Laundry\r\n0Shopping\r\n0Vacuum\r\n' >"$LAPTOP/chores.tkr"
commit_all "$LAPTOP" "Laptop's edits"
# The desktop ticks Butter (the next line), adds Coffee (where Cheese went),
# ticks Tea, which the laptop removed; ticks Vacuum, moved up as well.
printf '0Apples\r\n0Bread\r\n1Butter\r\n0Coffee\r\n0Eggs\r\n0Milk\r\n1Tea\r\n' >"$DESKTOP/shopping.tkr"
printf '1Dishes\r\n1Vacuum\r\n0Laundry\r\n0Shopping\r\n' >"$DESKTOP/chores.tkr"
commit_all "$DESKTOP" "Desktop's edits"
g "$DESKTOP" push -q origin main || fail "the desktop pushes"
g "$LAPTOP" fetch -q origin || fail "the laptop fetches"

# ------------------------------------------------- without the driver: conflicts

if g "$LAPTOP" merge -q --no-edit origin/main >"$TMP/plain.out" 2>&1; then
    fail "without the driver the line merge conflicts" "$(cat "$TMP/plain.out")"
else
    conflicted=$(g "$LAPTOP" diff --name-only --diff-filter=U | sort | tr '\n' ' ')
    check_eq "without the driver both lists conflict line by line" "chores.tkr shopping.tkr " "$conflicted"
    grep -q '^<<<<<<<' "$LAPTOP/shopping.tkr" && pass "the line merge left conflict markers"
fi
g "$LAPTOP" merge --abort || fail "the conflicted merge is aborted"

# ------------------------------------------------------ with the driver: clean

g "$LAPTOP" config merge.tickora.name "Tickora checklists, item by item"
g "$LAPTOP" config merge.tickora.driver "tickora --merge %O %A %B"
if g "$LAPTOP" merge --no-edit origin/main >"$TMP/merge.out" 2>&1; then
    pass "with the driver the merge is clean"
else
    fail "with the driver the merge is clean" "$(cat "$TMP/merge.out")"
fi
check_eq "nothing is left unmerged" "" "$(g "$LAPTOP" diff --name-only --diff-filter=U)"
check_file "shopping: both ticks, both inserts in their place, the ticked Tea kept" "$LAPTOP/shopping.tkr" \
    '0Apples\r\n1Bread\r\n1Butter\r\n0Cheese\r\n0Coffee\r\n0Eggs\r\n0Milk\r\n1Tea\r\n'
check_file "chores: both ticks, in checked-first order" "$LAPTOP/chores.tkr" \
    '1Dishes\r\n1Laundry\r\n1Vacuum\r\n0Shopping\r\n'
if grep -q '"Tea" was changed there and removed here: it is kept, changed' "$TMP/merge.out"; then
    pass "the driver says the edit beat the delete"
else
    fail "the driver says the edit beat the delete" "$(cat "$TMP/merge.out")"
fi
if [ "$(g "$LAPTOP" rev-list --merges HEAD | wc -l)" -eq 1 ]; then
    pass "the merge is committed"
else
    fail "the merge is committed" "$(g "$LAPTOP" log --oneline --graph)"
fi

# ------------------------------------------------ a side that is no checklist

# The desktop commits garbage over the shopping list; the laptop, which
# changed it too, merges.
g "$LAPTOP" push -q origin HEAD:main || fail "the laptop pushes the merge"
g "$DESKTOP" pull -q --no-edit origin main || fail "the desktop takes the merge"
# UTF-16 by its byte-order mark, with an odd byte at the end: no text.
printf '\377\3760\000A\000\001' >"$DESKTOP/shopping.tkr"
commit_all "$DESKTOP" "Garbage"
g "$DESKTOP" push -q origin main || fail "the desktop pushes the garbage"
printf '0Apples\r\n1Bread\r\n1Butter\r\n0Cheese\r\n0Coffee\r\n0Eggs\r\n1Milk\r\n1Tea\r\n' >"$LAPTOP/shopping.tkr"
commit_all "$LAPTOP" "Milk bought"
cp "$LAPTOP/shopping.tkr" "$TMP/laptop-before.tkr"
g "$LAPTOP" fetch -q origin || fail "the laptop fetches the garbage"
if g "$LAPTOP" merge --no-edit origin/main >"$TMP/refused.out" 2>&1; then
    fail "a side that is no checklist leaves the merge unresolved" "$(cat "$TMP/refused.out")"
else
    check_eq "the list is left unmerged" "shopping.tkr" "$(g "$LAPTOP" diff --name-only --diff-filter=U)"
    if grep -q "tickora --merge: Cannot open file " "$TMP/refused.out"; then
        pass "git's output gives the driver's reason"
    else
        fail "git's output gives the driver's reason" "$(cat "$TMP/refused.out")"
    fi
    if cmp -s "$TMP/laptop-before.tkr" "$LAPTOP/shopping.tkr"; then
        pass "ours is left byte for byte as it was"
    else
        fail "ours is left byte for byte as it was" "$(bytes "$LAPTOP/shopping.tkr")"
    fi
fi

echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

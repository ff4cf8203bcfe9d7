#!/usr/bin/env bash
# End-to-end test of undo and redo: the real executable under its own Xvfb,
# driven by xdotool with the keys a person uses. A saved checklist gets a
# tick (Space), a new named item (Ins, the name, Enter), a rename (F2), a
# delete (Shift+Del) and Uncheck All; Ctrl+Z five times gives back the saved
# items and marks exactly, and the document counts as unchanged again (Save
# is disabled and writes nothing); Ctrl+Shift+Z five times makes all five
# changes again, which Save writes.
#
# Usage: undo_e2e.sh <path to tickora>
set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_program undo_e2e.sh "${1:-}"
need_tools Xvfb xdotool xdpyinfo xwininfo import timeout
e2e_begin undo-e2e

start_xvfb 110 119 || exit 1
isolate_user
mkdir -p "$TMP/cwd"

# ------------------------------------------------------------------ helpers

snap() { import -silent -window "$1" "rgb:$2" 2>/dev/null; }
is_still() {
    snap "$1" "$TMP/still-a.rgb" || return 1
    sleep 0.15
    snap "$1" "$TMP/still-b.rgb" && cmp -s "$TMP/still-a.rgb" "$TMP/still-b.rgb"
}
# settle: waits until the main window stops repainting, so the next key
# meets what the last one left.
settle() { poll 10 is_still "$W"; }
# keys <key...>: each key to the main window, one at a time.
keys() {
    local k
    for k in "$@"; do
        xdotool key "$k"
        settle
    done
}
# type_name <text>: replaces the open editor's text and confirms it.
type_name() {
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key Return
    settle
}

bytes_shown() { od -An -c | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
bytes_of() { bytes_shown 2>/dev/null <"$1"; }
bytes_of_text() { printf "$1" | bytes_shown; }
doc_is() { [ "$(bytes_of "$1")" == "$(bytes_of_text "$2")" ]; }

# file_menu <key>: Alt+F, then the entry with the mnemonic <key>.
file_menu() {
    focus "$W"
    local before
    before=$(app_windows | wc -l)
    xdotool key alt+f
    poll 10 more_windows_than "$before" || { fail "the File menu opens with Alt+F"; return 1; }
    xdotool key "$1"
}

# ------------------------------------------------------------------ run

DOC="$TMP/shop.tkr"
SAVED='0Bread\r\n1Eggs\r\n0Milk\r\n'
printf "$SAVED" >"$DOC"
touch -d '2001-01-01 00:00' "$DOC"

(cd "$TMP/cwd" && exec "$EXE" "$DOC") >>"$TMP/program-output.txt" 2>&1 &
APP_PID=$!
poll 20 has_main_window || { fail "the main window appears"; exit 1; }
W=$(main_window)
focus "$W"
settle
check_eq "the saved list is open" "$DOC - Tickora" "$(title_of "$W")"

echo "# five changes"
# Space ticks the first item, Bread.
keys Down space
# Ins, a name and Enter: one new item.
keys Insert
type_name "Tea"
# F2 renames the first item, Bread, to Butter.
keys Home F2
type_name "Butter"
# Shift+Del deletes the third item in alphabetical order, Milk.
keys Home Down Down shift+Delete
# Uncheck All, answered Yes.
focus "$W"
xdotool key alt+t
sleep 0.4
xdotool key u
if poll 10 has_window_titled "Confirm"; then
    focus "$(window_titled Confirm)"
    xdotool key Return
    poll 10 no_window_titled "Confirm" || fail "the question closes with Return"
else
    fail "Uncheck All asks first" "no window titled Confirm"
fi
focus "$W"
settle

echo "# Ctrl+Z five times"
for i in 1 2 3 4 5; do keys ctrl+z; done
# Back at the saved list the document has no unsaved changes: Save is
# disabled, so it leaves the menu open and writes nothing.
file_menu s
sleep 1
xdotool key Escape
settle
check_eq "after five undos Save writes nothing: the document is unchanged" \
    "2001-01-01 00:00" "$(date -r "$DOC" '+%Y-%m-%d %H:%M')"
# Save as writes the items as they are now.
UNDONE="$TMP/undone.tkr"
file_menu a
if poll 10 has_window_titled "Save As"; then
    focus "$(window_titled "Save As")"
    sleep 0.5
    xdotool type --delay 20 "$UNDONE"
    xdotool key Return
    poll 10 no_window_titled "Save As" || fail "the save dialog closes after Return"
else
    fail "Save as shows the save dialog"
fi
poll 10 test -f "$UNDONE"
check_eq "after five undos the items and marks are the saved ones" "$(bytes_of_text "$SAVED")" "$(bytes_of "$UNDONE")"

echo "# Ctrl+Shift+Z five times"
focus "$W"
settle
for i in 1 2 3 4 5; do keys ctrl+shift+z; done
file_menu s
REDONE='0Butter\r\n0Eggs\r\n0Tea\r\n'
poll 10 doc_is "$UNDONE" "$REDONE" || xdotool key Escape
check_eq "after five redos Save writes all five changes" "$(bytes_of_text "$REDONE")" "$(bytes_of "$UNDONE")"

# Saved: Exit does not ask.
exit_app "Exit after the saved redo"

echo "# $PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

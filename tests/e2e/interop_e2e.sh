#!/usr/bin/env bash
# End-to-end test of Tickora among other programs: the real executable under
# its own Xvfb and its own session bus (dbus-run-session), the real X
# clipboard read and written with xclip, keys from xdotool.
#   - Ctrl+C puts the selected item on the clipboard as text and as
#     text/markdown; three Markdown task lines pasted with Ctrl+V and saved
#     keep their marks; one Ctrl+Z takes all three back; Del and Ctrl+X
#     delete; a pasted line the list holds is left out.
#   - The command line with no display changes a file directly; with a window
#     that has the file open, the command goes to the window, which shows it
#     as an unsaved edit and writes it once at Save; two --add at once both land.
#   - An item dragged with the mouse from one window's list to another's
#     (a real X drag between two programs) is added there with its mark.
#     A file dropped from a file manager is tested with Qt's drop events
#     (tests/window/dragdrop_test.cpp): no X tool here starts a file drag.
#
# Usage: interop_e2e.sh <path to tickora>
set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_program interop_e2e.sh "${1:-}"
need_tools Xvfb xdotool xdpyinfo xwininfo xclip import timeout dbus-run-session
# A session bus of our own for the whole run.
if [ -z "${TICKORA_E2E_OWN_BUS:-}" ]; then
    exec env TICKORA_E2E_OWN_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
BUS=$DBUS_SESSION_BUS_ADDRESS

e2e_begin interop-e2e

start_xvfb 170 179 || exit 1
isolate_user
export DBUS_SESSION_BUS_ADDRESS=$BUS
mkdir -p "$TMP/cwd"

# ------------------------------------------------------------------ helpers

snap() { import -silent -window "$1" "rgb:$2" 2>/dev/null; }
is_still() {
    snap "$1" "$TMP/still-a.rgb" || return 1
    sleep 0.15
    snap "$1" "$TMP/still-b.rgb" && cmp -s "$TMP/still-a.rgb" "$TMP/still-b.rgb"
}
settle() { poll 10 is_still "$W"; }
keys() {
    local k
    for k in "$@"; do
        xdotool key "$k"
        settle
    done
}
bytes_shown() { od -An -c | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
bytes_of() { bytes_shown 2>/dev/null <"$1"; }
bytes_of_text() { printf "$1" | bytes_shown; }
doc_is() { [ "$(bytes_of "$1")" == "$(bytes_of_text "$2")" ]; }
# check_doc <description> <file> <printf text>: waits for the file to hold it.
check_doc() {
    poll 5 doc_is "$2" "$3"
    check_eq "$1" "$(bytes_of_text "$3")" "$(bytes_of "$2")"
}
clip() { timeout 5 xclip -o -selection clipboard "$@" 2>/dev/null; }
# put_clip <text>: the text on the clipboard, owned by xclip.
put_clip() { printf -- "$1" | timeout 5 xclip -i -selection clipboard -loops 1 >/dev/null 2>&1 & sleep 0.3; }
tickora() { (cd "$TMP/cwd" && "$EXE" "$@"); }
save() {
    keys ctrl+s
    sleep 0.3
}

# ------------------------------------------------------------------ the clipboard

DOC="$TMP/shop.tkr"
printf '0Bread\r\n1Eggs\r\n0Milk\r\n' >"$DOC"
(cd "$TMP/cwd" && exec "$EXE" "$DOC") >>"$TMP/program-output.txt" 2>&1 &
APP_PID=$!
poll 20 has_main_window || { fail "the main window appears"; exit 1; }
W=$(main_window)
focus "$W"
settle

echo "# Ctrl+C"
keys Down Down ctrl+c
check_eq "Copy puts the caption on the clipboard as text" "Eggs" "$(clip)"
check_eq "and as a Markdown task line" "- [x] Eggs" "$(clip -t text/markdown)"
keys Home ctrl+c
check_eq "an unchecked item is an open task" "- [ ] Bread" "$(clip -t text/markdown)"

echo "# three Markdown task lines, Ctrl+V, Ctrl+S"
put_clip '- [ ] Jam\n  - [x] Crème brûlée\n* [X] Tea\n'
focus "$W"
keys ctrl+v
save
check_doc "the pasted lines are saved with their marks" "$DOC" \
    '0Bread\r\n1Crème brûlée\r\n1Eggs\r\n0Jam\r\n0Milk\r\n1Tea\r\n'
keys ctrl+z
save
check_doc "one Ctrl+Z takes the whole paste back" "$DOC" '0Bread\r\n1Eggs\r\n0Milk\r\n'

echo "# a line already in the list"
put_clip 'milk\n'
focus "$W"
keys ctrl+v ctrl+s
check_doc "a pasted caption the list holds is left out" "$DOC" '0Bread\r\n1Eggs\r\n0Milk\r\n'

echo "# Del and Ctrl+X"
keys Home Delete
save
check_doc "Del deletes the selected item" "$DOC" '1Eggs\r\n0Milk\r\n'
keys Home ctrl+x
save
check_doc "Ctrl+X deletes it" "$DOC" '0Milk\r\n'
check_eq "and puts it on the clipboard" "- [x] Eggs" "$(clip -t text/markdown)"

echo "# the command line, with the window open on the file"
tickora --add "Über" "$DOC"
check_eq "--add to the window's file succeeds" 0 "$?"
check_eq "the window has the item at once" "$(printf '[ ] Milk\n[ ] Über')" "$(tickora --list "$DOC")"
check_doc "the file is not written before Save" "$DOC" '0Milk\r\n'
tickora --add "Tea" "$DOC" & A=$!
tickora --add "Jam" "$DOC" & B=$!
wait $A; RA=$?
wait $B; RB=$?
check_eq "two --add at once both succeed" "0 0" "$RA $RB"
tickora --tick "milk" "$DOC"
check_eq "--tick succeeds" 0 "$?"
OUT=$(tickora --tick "Rice" "$DOC" 2>&1)
check_eq "--tick of no item fails" 1 "$?"
check_eq "and says why" "tickora --tick: no item called \"Rice\" in $DOC" "$OUT"
focus "$W"
save
check_doc "Save writes what the commands did, once" "$DOC" '0Jam\r\n1Milk\r\n0Tea\r\n0Über\r\n'
keys ctrl+z
save
check_doc "a command is one step to undo" "$DOC" '0Jam\r\n0Milk\r\n0Tea\r\n0Über\r\n'
stop_app

echo "# the command line without a display or a window"
OTHER="$TMP/other.tkr"
(unset DISPLAY; tickora --add "Äpfel" "$OTHER" && tickora --add "Brot" "$OTHER" && tickora --tick "Brot" "$OTHER")
check_eq "commands without a display succeed" 0 "$?"
check_doc "and change the file" "$OTHER" '1Brot\r\n0Äpfel\r\n'
check_eq "--export md" "$(printf -- '- [x] Brot\n- [ ] Äpfel')" "$(unset DISPLAY; tickora --export md "$OTHER")"

echo "# an item dragged from one window to another"
FROM="$TMP/from.tkr"
TO="$TMP/to.tkr"
printf '1Jam\r\n0Tea\r\n' >"$FROM"
printf '0Milk\r\n' >"$TO"
(cd "$TMP/cwd" && exec "$EXE" "$FROM") >>"$TMP/program-output.txt" 2>&1 &
FROM_PID=$!
(cd "$TMP/cwd" && exec "$EXE" "$TO") >>"$TMP/program-output.txt" 2>&1 &
APP_PID=$!
poll 20 has_window_titled "$FROM - Tickora" && poll 20 has_window_titled "$TO - Tickora" ||
    fail "both windows appear"
WF=$(window_titled "$FROM - Tickora")
W=$(window_titled "$TO - Tickora")
xdotool windowmove "$WF" 0 0
xdotool windowmove "$W" 620 0
settle
# The first item of the list lies just below the tool bar.
xdotool mousemove 40 62
sleep 0.3
xdotool mousedown 1
sleep 0.2
for x in 60 100 200 400 600 700 750 800; do
    xdotool mousemove "$x" 150
    sleep 0.1
done
sleep 0.3
xdotool mouseup 1
settle
check_eq "the dropped item is in the other list with its mark" "$(printf '[x] Jam\n[ ] Milk')" "$(tickora --list "$TO")"
check_eq "and stays where it came from" "$(printf '[x] Jam\n[ ] Tea')" "$(tickora --list "$FROM")"
kill "$FROM_PID" 2>/dev/null
wait "$FROM_PID" 2>/dev/null
stop_app

echo "# $PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

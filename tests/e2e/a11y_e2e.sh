#!/usr/bin/env bash
# End-to-end test of the keyboard alone and of what a screen reader is told,
# through the desktop's real accessibility bus (AT-SPI, which Orca reads):
# the real executable under its own Xvfb and its own session bus, driven by
# xdotool, watched and read by a pyatspi client (atspi.py). Down focuses a
# check box and selects it, so Shift+Del deletes; a tick from the keyboard
# shows at once (count, "Modified", Save), sends one checked-state event for
# its item, and is saved by Alt+F, S; a mouse tick sends its event too. The
# window is a frame, the list has a name and its items are check boxes that
# say whether they are ticked.
#
# Usage: a11y_e2e.sh <path to tickora>
set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_program a11y_e2e.sh "${1:-}"
need_tools Xvfb xdotool xdpyinfo import timeout dbus-run-session dbus-send /usr/libexec/at-spi-bus-launcher
need_pyatspi

# The whole run on a session bus of its own, where the accessibility bus is
# found; it goes when the run ends.
if [ -z "${TICKORA_A11Y_SESSION:-}" ]; then
    TICKORA_A11Y_SESSION=1 exec dbus-run-session -- bash "${BASH_SOURCE[0]}" "$@"
fi

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ATSPI="$HERE/atspi.py"
e2e_begin a11y-e2e

start_xvfb 50 59 || exit 1

SESSION_BUS=$DBUS_SESSION_BUS_ADDRESS
isolate_user
# Unlike the other scripts, this one wants the program on the bus.
unset NO_AT_BRIDGE
export DBUS_SESSION_BUS_ADDRESS=$SESSION_BUS
# Qt joins the bus without waiting for a screen reader to ask for it.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
mkdir -p "$TMP/cwd"

BUS_PID=
LISTENER_PID=
e2e_cleanup_more() {
    local pid
    for pid in $LISTENER_PID $BUS_PID; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
}

# ------------------------------------------------------------------ the bus

# The accessibility bus, as a desktop session starts it. Asked whether its
# name is taken, not for its address: that would start a second launcher
# while the first is still on its way.
a11y_bus_up() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$TMP/at-spi-bus.log" 2>&1 &
BUS_PID=$!
poll 20 a11y_bus_up || { fail "the accessibility bus starts" "$(cat "$TMP/at-spi-bus.log")"; exit 1; }

# A reader listens before the program starts, as Orca does.
EVENTS="$TMP/events.txt"
/usr/bin/python3 "$ATSPI" listen "$EVENTS" 2>"$TMP/listener.log" &
LISTENER_PID=$!
listener_ready() { grep -qx ready "$EVENTS" 2>/dev/null; }
poll 20 listener_ready || { fail "the listener registers" "$(cat "$TMP/listener.log")"; exit 1; }

# ------------------------------------------------------------------ helpers

DOC="$TMP/shop.tkr"
printf '0Bread\r\n0Milk\r\n1Eggs\r\n' >"$DOC"

# field <key>: the value describe gives for it, as the reader finds it now.
field() {
    /usr/bin/python3 "$ATSPI" describe "$APP_PID" 2>>"$TMP/describe.log" | sed -n "s/^$1: //p"
}
field_is() { [ "$(field "$1")" == "$2" ]; }
# check_field <description> <key> <expected>: waits a moment for the value.
check_field() {
    poll 5 field_is "$2" "$3"
    check_eq "$1" "$3" "$(field "$2")"
}

checked_events() { grep '^checked ' "$EVENTS"; }
has_checked_events() { [ "$(checked_events | wc -l)" -ge "$1" ]; }
# check_new_events <count before> <description> <expected lines>: the
# checked-state events since, a second after the first of them came (a
# second event for the same change would have come by then).
check_new_events() {
    poll 5 has_checked_events $(($1 + 1))
    sleep 1
    check_eq "$2" "$3" "$(checked_events | tail -n +$(($1 + 1)))"
}

bytes_of() { od -An -c <"$1" 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
bytes_of_text() { printf "$1" | od -An -c | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
doc_is() { [ "$(bytes_of "$DOC")" == "$(bytes_of_text "$1")" ]; }
# check_saved <description> <printf format of the document>: Alt+F, S.
check_saved() {
    focus "$W"
    xdotool key alt+f
    sleep 0.4
    xdotool key s
    # A disabled Save leaves the menu open: close it for the checks after.
    poll 5 doc_is "$2" || xdotool key Escape
    check_eq "$1" "$(bytes_of_text "$2")" "$(bytes_of "$DOC")"
}

# ------------------------------------------------------------------ run

echo "# the window as a reader finds it"
(cd "$TMP/cwd" && exec "$EXE" "$DOC") >>"$TMP/program-output.txt" 2>&1 &
APP_PID=$!
poll 20 has_main_window || { fail "the main window appears"; exit 1; }
W=$(main_window)
reader_sees_list() { [ -n "$(field items)" ]; }
poll 20 reader_sees_list || { fail "the reader finds the list" "$(tail -n 5 "$TMP/describe.log")"; exit 1; }

check_eq "the main window is a frame" "frame" "$(field window-role)"
check_eq "the frame is named by the title" "$DOC - Tickora" "$(field window-name)"
check_eq "the list has a name" "Checklist items" "$(field list-name)"
check_eq "the list manages its items, as lists of a million must" "True" "$(field list-manages-descendants)"
check_eq "the items are check boxes that say whether they are ticked" \
    "check box:Bread:not checked|check box:Eggs:checked|check box:Milk:not checked" "$(field items)"
check_eq "the status bar reads the count" "|1 checked of 3" "$(field status)"
check_eq "nothing to save yet" "disabled" "$(field "menu Save")"
check_eq "nothing selected to delete" "disabled" "$(field "menu Delete item")"

echo "# Down selects, Space ticks: the window shows it at once"
focus "$W"
xdotool key Down
check_field "Down selects: Delete item is enabled" "menu Delete item" "enabled"
check_eq "Down: Change item is enabled" "enabled" "$(field "menu Change item")"
# What a reader says as Down arrives: the item in focus, by its role and name.
check_eq "Down: the reader is told the check box Bread has the focus" "focused 1 check box Bread" \
    "$(grep '^focused 1 ' "$EVENTS" | tail -n 1)"
check_eq "Down ticks nothing" "" "$(checked_events)"
xdotool key space
check_new_events 0 "Space: one checked-state event, for the ticked item" "checked 1 check box Bread"
check_field "Space: the status bar reads the new count and Modified" status "Modified|2 checked of 3"
check_eq "Space: the item reads checked" \
    "check box:Bread:checked|check box:Eggs:checked|check box:Milk:not checked" "$(field items)"
check_eq "Space: Save is enabled" "enabled" "$(field "menu Save")"
import -silent -window "$W" "$TMP/after-keyboard-tick.png" 2>/dev/null
[ -n "${A11Y_SHOTS:-}" ] && cp "$TMP/after-keyboard-tick.png" "$A11Y_SHOTS/"
check_saved "Alt+F, S saves the keyboard tick" '1Bread\r\n1Eggs\r\n0Milk\r\n'
check_field "after the save the mark goes" status "|2 checked of 3"

echo "# Down, Shift+Del deletes the item Down selected"
focus "$W"
xdotool key Down shift+Delete
check_field "Shift+Del deletes Eggs" items "check box:Bread:checked|check box:Milk:not checked"
check_eq "the status bar reads the new count and Modified" "Modified|1 checked of 2" "$(field status)"
check_saved "Alt+F, S saves the deletion" '1Bread\r\n0Milk\r\n'

echo "# a mouse tick is announced too"
read -r MX MY MW MH <<<"$(field "extents Milk")"
if [[ "${MH:-}" =~ ^[0-9]+$ ]]; then
    # The check box is at the item's left edge, centred in its height.
    xdotool mousemove --sync $((MX + 8)) $((MY + MH / 2)) click 1
    check_new_events 1 "a press on Milk's check box: one checked-state event" "checked 1 check box Milk"
    check_field "the press: the status bar reads the new count" status "Modified|2 checked of 2"
    check_saved "Alt+F, S saves the mouse tick" '1Bread\r\n1Milk\r\n'
else
    fail "the reader gives Milk's place on the screen" "extents: '$MX $MY $MW $MH'"
fi

exit_app "keyboard and reader"

echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

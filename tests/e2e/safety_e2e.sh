#!/usr/bin/env bash
# End-to-end test of saving on a full disk: a two-item document on a small
# tmpfs that is filled up, an item added and Save chosen in the real program
# under its own Xvfb. The document must stay as it was, the error must be
# shown and logged, and the document must still count as modified.
#
# Usage: safety_e2e.sh <path to tickora>
set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_program safety_e2e.sh "${1:-}"
need_tools Xvfb xdotool xdpyinfo timeout mount umount
e2e_begin safety
DISK="$TMP/disk"
MOUNTED=
e2e_cleanup_more() { [ -n "$MOUNTED" ] && umount "$DISK" 2>/dev/null; }

isolate_user
mkdir -p "$DISK"

# ------------------------------------------------------------------ the disk

if ! mount -t tmpfs -o size=64k tmpfs "$DISK" 2>"$TMP/mount.txt"; then
    echo "SKIP - full disk: cannot mount a tmpfs here ($(head -c 200 "$TMP/mount.txt")); run as root to test it"
    exit 0
fi
MOUNTED=1
DOC="$DISK/shop.tkr"
printf '1Milk\r\n0Bread\r\n' >"$DOC"
# Whole pages first, then single bytes, until not one more byte fits.
dd if=/dev/zero of="$DISK/filler" bs=4096 2>/dev/null
dd if=/dev/zero of="$DISK/filler" bs=1 oflag=append conv=notrunc 2>/dev/null
if printf 'x' >>"$DISK/filler" 2>/dev/null; then
    fail "the tmpfs is full"
    exit 1
fi

# ------------------------------------------------------------------ X server

start_xvfb 71 71 || exit 1

# The log lies beside the executable; only what this run adds counts.
LOG="$(dirname "$EXE")/DebugLog.Txt"
[ -w "$(dirname "$EXE")" ] || LOG="$XDG_STATE_HOME/Tickora/DebugLog.Txt"
log_mark "$LOG"
new_log() { log_since_mark; }

# ------------------------------------------------------------------ the save

TITLE="$DOC - Tickora"
(cd "$TMP" && exec "$EXE" "$DOC") >>"$TMP/program-output.txt" 2>&1 &
APP_PID=$!
if ! poll 20 has_window_titled "$TITLE"; then
    fail "the document opens" "no window titled '$TITLE'"
    exit 1
fi
pass "the document opens"
W=$(window_titled "$TITLE")
focus "$W"
sleep 0.5
# Insert adds an item and opens its editor; typing names it.
xdotool key Insert
sleep 0.5
xdotool type --delay 20 "Tea"
xdotool key Return
sleep 0.5

before=$(app_windows | wc -l)
focus "$W"
xdotool key alt+f
poll 10 more_windows_than "$before" || fail "the File menu opens"
xdotool key s
if poll 10 has_window_titled "Error"; then
    pass "Save on the full disk shows an error"
else
    fail "Save on the full disk shows an error" "no window titled 'Error'"
fi
check_eq "the document on the full disk is unchanged" "$(printf '1Milk\r\n0Bread\r\n' | od -An -tx1)" "$(od -An -tx1 "$DOC")"
check_eq "no temporary file is left on the disk" "filler shop.tkr" "$(ls "$DISK" | tr '\n' ' ' | sed 's/ $//')"
if new_log | grep -qF "Stream write error ($DOC: no space left on device) EWriteError in Save1"; then
    pass "the error is logged, with the file and the system's reason"
else
    fail "the error is logged" "log: $(new_log | tail -3 | tr '\r\n' '  ')"
fi

# Close the error; closing the window must still ask about the unsaved changes.
D=$(window_titled "Error") && { focus "$D"; xdotool key Return; }
poll 10 no_window_titled "Error" || fail "the error dialog closes"
focus "$W"
xdotool key alt+f
sleep 0.5
xdotool key x
if poll 10 has_window_titled "Warning"; then
    pass "the document still counts as modified: closing asks to save"
    D=$(window_titled "Warning")
    focus "$D"
    sleep 0.5
    xdotool key alt+n
else
    fail "the document still counts as modified: closing asks to save" "no window titled 'Warning'"
fi
if poll 15 app_gone; then
    wait "$APP_PID"
    check_eq "the program ends with status 0" 0 "$?"
    APP_PID=
else
    fail "the program ends"
fi
check_eq "the document is still the two items" "$(printf '1Milk\r\n0Bread\r\n' | od -An -tx1)" "$(od -An -tx1 "$DOC")"

echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

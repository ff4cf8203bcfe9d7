#!/usr/bin/env bash
# End-to-end test of recovery after a crash: the real program under its own
# Xvfb gets an item typed in, is killed (SIGKILL) once its unsaved changes
# have been kept for recovery, and is started again on the same document.
# It must offer the changes; Yes brings them back as unsaved changes, and
# Save (Alt+F, S) writes them into the document.
#
# Usage: recovery_e2e.sh <path to tickora>
set -u

EXE=${1:?usage: recovery_e2e.sh <path to tickora>}
[ -x "$EXE" ] || { echo "FAIL: $EXE is not an executable"; exit 2; }
EXE=$(cd "$(dirname "$EXE")" && pwd)/$(basename "$EXE")
for tool in Xvfb xdotool xdpyinfo timeout; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 2; }
done

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin recovery
isolate_user
RECOVERY="$XDG_STATE_HOME/Tickora/recovery"

start_xvfb 100 109 || exit 1

DOC="$TMP/shop.tkr"
printf '1Milk\r\n0Bread\r\n' >"$DOC"
touch -d '1 hour ago' "$DOC"
TITLE="$DOC - Tickora"

start_program() {
    (cd "$TMP" && exec "$EXE" "$DOC") >>"$TMP/program-output.txt" 2>&1 &
    APP_PID=$!
}

recovery_holds_tea() { grep -qs '^0Tea' "$RECOVERY"/*.tkr; }
no_recovery_file() { ! ls "$RECOVERY"/*.tkr >/dev/null 2>&1; }
document_holds_tea() { grep -qs '^0Tea' "$DOC"; }

# ------------------------------------------------------------- the crash

start_program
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
if poll 15 recovery_holds_tea; then
    pass "the unsaved item is kept for recovery within seconds"
else
    fail "the unsaved item is kept for recovery" "$(ls -la "$RECOVERY" 2>&1)"
fi
kill -9 "$APP_PID"
wait "$APP_PID" 2>/dev/null
APP_PID=
check_eq "the document is as it was before the crash" "$(printf '1Milk\r\n0Bread\r\n')" "$(cat "$DOC")"

# ------------------------------------------------------------- the restart

start_program
if poll 20 has_window_titled "Confirm"; then
    pass "the restart offers the unsaved changes"
else
    fail "the restart offers the unsaved changes" "no window titled 'Confirm'"
    exit 1
fi
focus "$(window_titled "Confirm")"
xdotool key y
if poll 10 no_window_titled "Confirm"; then pass "Y answers Yes"; else fail "Y answers Yes"; fi
if poll 10 has_window_titled "$TITLE"; then pass "the document is shown again"; else fail "the document is shown again"; fi

W=$(window_titled "$TITLE")
focus "$W"
file_menu s
if poll 10 document_holds_tea; then
    pass "Save writes the recovered item into the document"
else
    fail "Save writes the recovered item into the document" "$(cat -A "$DOC")"
fi
check_eq "the saved document" "$(printf '0Bread\r\n1Milk\r\n0Tea\r\n')" "$(cat "$DOC")"
if poll 5 no_recovery_file; then pass "the save removes the recovery file"; else fail "the save removes the recovery file" "$(ls "$RECOVERY")"; fi

exit_app "after the save"

echo "# $PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

#!/usr/bin/env bash
# End-to-end test of recovery after a crash: the real program under its own
# Xvfb gets an item typed in, is killed (SIGKILL) once its unsaved changes
# have been kept for recovery, and is started again on the same document.
# It must offer the changes; Yes brings them back as unsaved changes, and
# Save (Alt+F, S) writes them into the document. Then two windows of one
# document are edited differently and both killed: the restart must offer
# both windows' changes, and each can be taken back and saved.
#
# Usage: recovery_e2e.sh <path to tickora>
set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_program recovery_e2e.sh "${1:-}"
need_tools Xvfb xdotool xdpyinfo timeout
e2e_begin recovery
isolate_user
RECOVERY="$XDG_STATE_HOME/Tickora/recovery"
# The program runs as an ordinary user, for whom file modes count; the
# script, as root, still reads and cleans up everything.
AS_USER=()
if [ "$(id -u)" -eq 0 ]; then
    AS_USER=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
    chown -R nobody:nogroup "$TMP"
fi
EXE=$(user_program "$EXE")
user_suppressions
# Windows the program starts by itself, ended at exit.
OTHER_PIDS=()
e2e_cleanup_more() {
    local pid
    for pid in "${OTHER_PIDS[@]}"; do kill -9 "$pid" 2>/dev/null; done
}

start_xvfb 100 109 || exit 1

DOC="$TMP/shop.tkr"
printf '1Milk\r\n0Bread\r\n' >"$DOC"
touch -d '1 hour ago' "$DOC"
[ ${#AS_USER[@]} -gt 0 ] && chown nobody:nogroup "$DOC"
TITLE="$DOC - Tickora"

# start_program [document]: the program on $DOC, or on the document given.
start_program() {
    (cd "$TMP" && exec "${AS_USER[@]}" "$EXE" "${1:-$DOC}") >>"$TMP/program-output.txt" 2>&1 &
    APP_PID=$!
}

recovery_holds() { grep -qs "^0$1"$'\r'"\$" "$RECOVERY"/*.tkr; }
recovery_holds_tea() { recovery_holds Tea; }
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

# ------------------------------------------------- two crashed windows of one file

DOC="$TMP/pantry.tkr"
printf '1Rice\r\n0Salt\r\n' >"$DOC"
touch -d '1 hour ago' "$DOC"
[ ${#AS_USER[@]} -gt 0 ] && chown nobody:nogroup "$DOC"
TITLE="$DOC - Tickora"

# The visible window titled $TITLE of the process $1.
window_of() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        [ "$(title_of "$w")" == "$TITLE" ] && { echo "$w"; return 0; }
    done
    return 1
}
has_window_of() { [ -n "$(window_of "$1")" ]; }
count_windows_titled() {
    local w n=0
    for w in $(app_windows); do [ "$(title_of "$w")" == "$TITLE" ] && n=$((n + 1)); done
    echo "$n"
}
windows_titled_are() { [ "$(count_windows_titled)" -eq "$1" ]; }
document_holds() { grep -qs "^0$1"$'\r'"\$" "$DOC"; }

# add_item <pid> <caption>: Insert and the caption typed in that process's window.
add_item() {
    focus "$(window_of "$1")"
    sleep 0.5
    xdotool key Insert
    sleep 0.5
    xdotool type --delay 20 "$2"
    xdotool key Return
}

start_program
PID_A=$APP_PID
if ! poll 20 has_window_of "$PID_A"; then
    fail "two windows: the first opens" "no window titled '$TITLE'"
    exit 1
fi
add_item "$PID_A" Flour
if poll 15 recovery_holds Flour; then pass "two windows: the first one's item is kept"; else fail "two windows: the first one's item is kept" "$(ls -la "$RECOVERY")"; fi
start_program
PID_B=$APP_PID
OTHER_PIDS+=("$PID_A")
if ! poll 20 has_window_of "$PID_B"; then
    fail "two windows: the second opens" "no second window titled '$TITLE'"
    exit 1
fi
if has_window_titled "Confirm"; then fail "two windows: the second asks nothing while the first runs"; else pass "two windows: the second asks nothing while the first runs"; fi
add_item "$PID_B" Sugar
if poll 15 recovery_holds Sugar; then pass "two windows: the second one's item is kept"; else fail "two windows: the second one's item is kept" "$(ls -la "$RECOVERY")"; fi
kill -9 "$PID_A" "$PID_B"
wait "$PID_A" "$PID_B" 2>/dev/null
APP_PID=
OTHER_PIDS=()
check_eq "two windows: the document is as it was before the crash" "$(printf '1Rice\r\n0Salt\r\n')" "$(cat "$DOC")"

# The restart asks about the newest (the second window's); Yes takes them
# back, and another window starts and asks about the first window's.
start_program
for answer in 1 2; do
    if poll 20 has_window_titled "Confirm"; then
        pass "two windows: the restart offers the changes of window $answer of 2"
    else
        fail "two windows: the restart offers the changes of window $answer of 2" "no window titled 'Confirm'"
        exit 1
    fi
    focus "$(window_titled "Confirm")"
    xdotool key y
    poll 10 no_window_titled "Confirm" || fail "two windows: Y answers question $answer"
done
if poll 20 windows_titled_are 2; then
    pass "two windows: both are shown again"
else
    fail "two windows: both are shown again" "$(count_windows_titled) windows titled '$TITLE'"
fi
for w in $(app_windows); do
    pid=$(xdotool getwindowpid "$w" 2>/dev/null)
    [ -n "$pid" ] && [ "$pid" != "$APP_PID" ] && OTHER_PIDS+=("$pid")
done
PID_D=${OTHER_PIDS[0]:-}
check_eq "two windows: nothing is set aside" "" "$(ls "$RECOVERY" | grep declined)"

# Each window saves what it took back: the restarted one the second
# window's Sugar, the one it started the first window's Flour.
# The program's log: beside it where the user may write there, else in the state folder.
if as_user test -w "$(dirname "$EXE")"; then LOG="$(dirname "$EXE")/DebugLog.Txt"; else LOG="$XDG_STATE_HOME/Tickora/DebugLog.Txt"; fi
log_mark "$LOG"
focus "$(window_of "$APP_PID")"
file_menu s
if poll 10 document_holds Sugar; then pass "two windows: Save in one writes the second window's item"; else fail "two windows: Save in one writes the second window's item" "$(cat -A "$DOC")"; fi
focus "$(window_of "$APP_PID")"
file_menu x
if poll 15 app_gone; then pass "two windows: the first ends after its save"; else fail "two windows: the first ends after its save"; fi
stop_app
merged_in() { log_since_mark | grep -q 'Merged changes from another program'; }
if [ -n "$PID_D" ] && poll 10 has_window_of "$PID_D"; then
    # The other window takes that save in as a change made elsewhere (on a
    # busy machine a moment later), so its own Save need not ask.
    poll 20 merged_in || fail "two windows: the other window merges the first one's save" "$(log_since_mark | tail -n 5)"
    focus "$(window_of "$PID_D")"
    file_menu s
    if poll 10 document_holds Flour; then pass "two windows: Save in the other writes the first window's item"; else fail "two windows: Save in the other writes the first window's item" "$(cat -A "$DOC")"; fi
    # It had the first save merged in as a change made elsewhere.
    check_eq "two windows: the document holds both windows' items" \
        "$(printf '0Flour\r\n1Rice\r\n0Salt\r\n0Sugar\r\n')" "$(cat "$DOC")"
    focus "$(window_of "$PID_D")"
    file_menu x
    if poll 15 eval '! kill -0 "$PID_D" 2>/dev/null'; then pass "two windows: the other ends after its save"; else fail "two windows: the other ends after its save"; fi
else
    fail "two windows: the window started for the other changes is there"
fi
if poll 5 no_recovery_file; then pass "two windows: the saves leave no recovery file"; else fail "two windows: the saves leave no recovery file" "$(ls "$RECOVERY")"; fi

echo "# $PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

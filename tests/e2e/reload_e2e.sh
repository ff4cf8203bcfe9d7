#!/usr/bin/env bash
# End-to-end test of a document changed by another program: two instances of
# the real program on the same file under their own Xvfb. The second saves;
# the first, with nothing unsaved, reads the file again at once, and what it
# saves afterwards holds the second's items. Then the first has unsaved
# changes when the second saves again: it keeps its list and merges the
# other's changes into it, and its Save writes both without a question.
# Last both rename one item, each its own way: the first asks on its bar
# which to keep, and keeps the other's when told so.
#
# Usage: reload_e2e.sh <path to tickora>
set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_program reload_e2e.sh "${1:-}"
need_tools Xvfb xdotool xdpyinfo
e2e_begin reload
# The second instance; the first is APP_PID, which the shared clean-up stops.
SECOND_PID=
e2e_cleanup_more() { [ -n "$SECOND_PID" ] && kill -9 "$SECOND_PID" 2>/dev/null; }

isolate_user
start_xvfb 140 149 || exit 1

# The log lies beside the executable; only what this run adds counts.
LOG="$(dirname "$EXE")/DebugLog.Txt"
[ -w "$(dirname "$EXE")" ] || LOG="$XDG_STATE_HOME/Tickora/DebugLog.Txt"
log_mark "$LOG"
new_log() { log_since_mark; }
# log_count <text>: how many lines this run logged with the text.
log_count() { new_log | grep -c -F "$1"; }
log_reaches() { [ "$(log_count "$1")" -ge "$2" ]; }

DOC="$TMP/shop.tkr"
printf '0Bread\r\n0Milk\r\n' >"$DOC"
TITLE="$DOC - Tickora"
READ_AGAIN="$DOC was changed by another program and is read again"
KEPT="$DOC was changed by another program; the list here has unsaved changes"
MERGED="$DOC: Merged changes from another program: 1 added."
doc_is() { [ "$(od -An -tx1 "$DOC")" == "$(printf "$1" | od -An -tx1)" ]; }
# check_doc <description> <printf text>
check_doc() {
    if poll 10 doc_is "$2"; then pass "$1"; else fail "$1" "expected: $(printf "$2" | tr '\r\n' '|~')" "actual:   $(tr '\r\n' '|~' <"$DOC")"; fi
}

# The main window of the instance with process id $1.
window_of() { xdotool search --all --onlyvisible --pid "$1" --name ' - Tickora$' 2>/dev/null | head -1; }
has_window_of() { [ -n "$(window_of "$1")" ]; }

# focus_on <window>: gives it the keyboard; the two windows lie on top of
# each other, so a key must not reach the other instance unnoticed.
focus_on() {
    focus "$1"
    [ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ] || fail "the keyboard goes to window $1" \
        "focus: $(xdotool getwindowfocus 2>/dev/null)"
}

start_instance() {
    (cd "$TMP" && exec "$EXE" "$DOC") >>"$TMP/program-output.txt" 2>&1 &
    STARTED=$!
    poll 20 has_window_of "$STARTED"
}

# add_item <window> <caption>: Insert, the caption typed, Enter.
add_item() {
    focus_on "$1"
    sleep 0.3
    xdotool key Insert
    sleep 0.5
    xdotool type --delay 20 "$2"
    xdotool key Return
    sleep 0.3
}

# save <window>: File, Save from the keyboard.
save() {
    focus_on "$1"
    file_menu s
}

# answer <key>: answers the open "Confirm" question with its letter.
answer() {
    local d
    d=$(window_titled "Confirm") || return 1
    focus "$d"
    sleep 0.3
    xdotool key "$1"
    poll 10 no_window_titled "Confirm"
}

# ------------------------------------------------------------ two instances

start_instance || { fail "the first instance opens the document"; exit 1; }
APP_PID=$STARTED
start_instance || { fail "the second instance opens the document"; exit 1; }
SECOND_PID=$STARTED
pass "two instances have the document open"
FIRST=$(window_of "$APP_PID")
SECOND=$(window_of "$SECOND_PID")

# ------------------------------- the first has nothing unsaved: it reloads

add_item "$SECOND" "Tea"
save "$SECOND"
check_doc "the second saves its items" '0Bread\r\n0Milk\r\n0Tea\r\n'
saved_at=$SECONDS
if poll 3 log_reaches "$READ_AGAIN" 1; then
    pass "the first reads the changed file again ($((SECONDS - saved_at)) s after the save)"
else
    fail "the first reads the changed file again" "log: $(new_log | tail -3 | tr '\r\n' '  ')"
fi
# What the first now saves is the second's list with the first item ticked.
focus_on "$FIRST"
sleep 0.3
xdotool key Down space
sleep 0.3
save "$FIRST"
check_doc "the first saves the reloaded items, not its old ones" '1Bread\r\n0Milk\r\n0Tea\r\n'
no_window_titled "Confirm" && pass "the first's Save asks nothing over a file it read again" \
    || { fail "the first's Save asks nothing over a file it read again"; answer alt+n; }

# ------------------ the first has unsaved changes: it merges the other's in

# The second had nothing unsaved either: it takes the first's save.
poll 5 log_reaches "$READ_AGAIN" 2 || fail "the second reads the first's save"
add_item "$FIRST" "Jam"
add_item "$SECOND" "Eggs"
save "$SECOND"
check_doc "the second saves again" '1Bread\r\n0Eggs\r\n0Milk\r\n0Tea\r\n'
if poll 3 log_reaches "$KEPT" 1 && poll 3 log_reaches "$MERGED" 1; then
    pass "the first keeps its unsaved list and merges the other's changes into it"
else
    fail "the first keeps its unsaved list and merges the other's changes into it" \
        "log: $(new_log | tail -3 | tr '\r\n' '  ')"
fi
check_eq "the first did not read the file again" 2 "$(log_count "$READ_AGAIN")"

# The merged list holds the other's changes: Save writes it without a question.
save "$FIRST"
check_doc "the first saves both lists' changes" '1Bread\r\n0Eggs\r\n0Jam\r\n0Milk\r\n0Tea\r\n'
no_window_titled "Confirm" && pass "the first's Save asks nothing over the changes it merged" \
    || { fail "the first's Save asks nothing over the changes it merged"; answer alt+n; }

# ------------------------ one item renamed two ways: the first asks, inline

# rename <window> <caption>: the fourth item (Milk) renamed from the keyboard.
rename_fourth() {
    focus_on "$1"
    sleep 0.3
    xdotool key Home Down Down Down F2
    sleep 0.5
    xdotool key ctrl+a
    xdotool type --delay 20 "$2"
    xdotool key Return
    sleep 0.3
}
TWO_WAYS="$DOC: 1 item(s) renamed differently here and by another program"

# The second, with nothing unsaved, takes the first's save.
poll 5 log_reaches "$READ_AGAIN" 3 || fail "the second reads the first's save"
rename_fourth "$FIRST" "Oat milk"
rename_fourth "$SECOND" "Soy milk"
save "$SECOND"
check_doc "the second saves its rename" '1Bread\r\n0Eggs\r\n0Jam\r\n0Soy milk\r\n0Tea\r\n'
# Both renames are known, the other's from the version it kept: one item
# renamed two ways, which the bar asks about instead of guessing.
if poll 5 log_reaches "$TWO_WAYS" 1; then
    pass "the first asks which rename to keep"
else
    fail "the first asks which rename to keep" "log: $(new_log | tail -3 | tr '\r\n' '  ')"
fi
no_window_titled "Confirm" && pass "the question is the bar's, not a dialog" \
    || fail "the question is the bar's, not a dialog"
# With SHOTS set to a folder, the bar as it asks is kept there.
[ -n "${SHOTS:-}" ] && xdotool windowraise "$FIRST" && sleep 0.5 && import -silent -window "$FIRST" "$SHOTS/rename-question.png"
# Keep theirs, from the keyboard (a merge that did not know both renames
# would have kept both captions), then Save writes it and asks nothing.
focus_on "$FIRST"
sleep 0.3
xdotool key alt+i
sleep 0.5
save "$FIRST"
check_doc "Keep theirs keeps the other's rename" '1Bread\r\n0Eggs\r\n0Jam\r\n0Soy milk\r\n0Tea\r\n'
check_eq "the choice is told as what came in" 1 "$(log_count "$DOC: Merged changes from another program: 1 renamed.")"
no_window_titled "Confirm" && pass "the first's Save asks nothing after the choice" \
    || { fail "the first's Save asks nothing after the choice"; answer alt+n; }

# -------------------------------------------------------------------- the end

# The first's last save holds what the second has: both end without a question.
exit_app "the first"
APP_PID=$SECOND_PID
SECOND_PID=
exit_app "the second"

echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

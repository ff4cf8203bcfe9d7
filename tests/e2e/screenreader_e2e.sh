#!/usr/bin/env bash
# End-to-end test of what a screen reader says: Debian's Orca, reading the
# real executable over an accessibility bus of the test's own, under its own
# Xvfb and session bus, with keys pressed by xdotool. Orca runs without a
# speech synthesizer and writes each utterance to its debug file as a
# "SPEECH OUTPUT" line; the checks read those lines. What must be heard: the
# find bar as it opens, its count, the note that the search went past an
# end and "Not found"; the note that the file was read again; the bar that
# says what a merge brought in and the one that says the file was changed,
# with their buttons reached by their letters.
#
# Usage: screenreader_e2e.sh <path to tickora>
# Exits 77 (skipped) when Orca is not installed.
set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_program screenreader_e2e.sh "${1:-}"
if ! command -v orca >/dev/null; then
    echo "SKIP: orca is not installed (Debian's orca package); nothing here can say what a reader speaks"
    exit 77
fi
need_tools Xvfb xdotool xdpyinfo import timeout dbus-run-session dbus-send /usr/libexec/at-spi-bus-launcher

# The whole run on a session bus of its own, where the accessibility bus is
# found; it goes when the run ends.
if [ -z "${TICKORA_READER_SESSION:-}" ]; then
    TICKORA_READER_SESSION=1 exec dbus-run-session -- bash "${BASH_SOURCE[0]}" "$@"
fi

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
e2e_begin screenreader-e2e

start_xvfb 230 239 || exit 1

SESSION_BUS=$DBUS_SESSION_BUS_ADDRESS
isolate_user
unset NO_AT_BRIDGE
export DBUS_SESSION_BUS_ADDRESS=$SESSION_BUS XDG_DATA_HOME="$TMP/data" XDG_CACHE_HOME="$TMP/cache"
# Qt joins the bus without waiting to be asked.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
mkdir -p "$TMP/cwd" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$TMP/orca" "$XDG_CONFIG_HOME/speech-dispatcher"
# No speech: Orca writes what it would say all the same, and no speech
# server is started that would outlive the run.
echo "DisableAutoSpawn" >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"

BUS_PID=
ORCA_PID=
e2e_cleanup_more() {
    local pid
    for pid in $ORCA_PID $BUS_PID; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
}

a11y_bus_up() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$TMP/at-spi-bus.log" 2>&1 &
BUS_PID=$!
poll 20 a11y_bus_up || { fail "the accessibility bus starts" "$(cat "$TMP/at-spi-bus.log")"; exit 1; }

# ------------------------------------------------------------------ Orca

# Orca writes its debug file through a buffer, whole only once it has ended:
# the keys are pressed first, each given time to be spoken, and what was
# said is read once Orca has stopped, in the order it was said.
SAID="$TMP/orca-debug.txt"
orca_gone() { ! kill -0 "$ORCA_PID" 2>/dev/null; }
# Orca refuses to start while another Orca of the same user runs (it would
# kill it with --replace, which is not ours to do): wait for it to end.
# Its start is known only from the file, once Orca has ended; it is given
# five seconds, as a desktop session gives it before the user's first key.
for attempt in 1 2 3 4 5 6; do
    timeout 250 orca --debug-file="$SAID" --user-prefs="$TMP/orca" >"$TMP/orca-output.txt" 2>&1 &
    ORCA_PID=$!
    sleep 5
    orca_gone || break
    if grep -qi "another" "$TMP/orca-output.txt"; then
        echo "# another Orca runs for this user; waiting ($attempt)"
        sleep 10
        continue
    fi
    break
done
if orca_gone; then
    fail "Orca starts" "$(tail -n 5 "$TMP/orca-output.txt")"
    ORCA_PID=
    exit 1
fi

# ------------------------------------------------------------------ helpers

# expect <description> <text>: Orca says, after what was expected before,
# a line holding the text. Checked once Orca has stopped (check_heard).
EXPECTED=()
expect() { EXPECTED+=("$1"$'\t'"$2"); }
# step <seconds> <keys...>: presses the keys and lets Orca speak.
step() {
    local wait=$1
    shift
    focus "$W"
    xdotool key "$@"
    sleep "$wait"
}
check_heard() {
    local said=$TMP/said.txt entry description text at=0 found
    grep -F "SPEECH OUTPUT: '" "$SAID" | sed "s/^.*SPEECH OUTPUT: '//; s/'[^']*$//" >"$said"
    for entry in "${EXPECTED[@]}"; do
        description=${entry%%$'\t'*}
        text=${entry#*$'\t'}
        found=$(tail -n +$((at + 1)) "$said" | grep -nF -m 1 -- "$text" | cut -d: -f1)
        if [ -n "$found" ]; then
            at=$((at + found))
            pass "$description"
        else
            fail "$description" "not said after line $at: '$text'" "said: $(tr '\n' '|' <"$said")"
        fi
    done
}

DOC="$TMP/shop.tkr"
printf '0Bread\r\n0Milk\r\n1Eggs\r\n0Brie\r\n' >"$DOC"
# As another program saves: a new file renamed over the old one.
write_from_outside() {
    printf "$1" >"$TMP/new.tkr"
    mv "$TMP/new.tkr" "$DOC"
    sleep 2
}

# ------------------------------------------------------------------ run

echo "# keys pressed with Orca listening"
(cd "$TMP/cwd" && exec "$EXE" "$DOC") >>"$TMP/program-output.txt" 2>&1 &
APP_PID=$!
poll 20 has_main_window || { fail "the main window appears"; exit 1; }
W=$(main_window)
focus "$W"
sleep 2
expect "Orca speaks" "Screen reader on."
expect "the window is read by its title" "shop.tkr - Tickora frame"
step 1 Down
expect "Down: the first item" "Bread check box"

step 1.5 ctrl+f
expect "Ctrl+F: the find box, as the bar opens" "Find text"
step 0.3 b
step 1.5 r
expect "typing: the count" "1 of 2"
step 1.5 Return
expect "Enter: the next match's count" "2 of 2"
step 1.5 Return
expect "Enter past the last match: the count" "1 of 2"
expect "Enter past the last match: the note" "Reached the end, continued from the top"
step 0.3 z
step 1.5 z
expect "no match: Not found" "Not found"
step 1.5 Escape
expect "Escape: back in the list" "Checklist items"

write_from_outside '0Bread\r\n0Milk\r\n1Eggs\r\n0Brie\r\n0Tea\r\n'
expect "nothing unsaved: the note that the file was read again" "Reloaded: changed by another program"
step 1 space
write_from_outside '0Bread\r\n0Milk\r\n1Eggs\r\n0Brie\r\n0Tea\r\n0Jam\r\n'
expect "unsaved changes: the bar says what the merge brought in" "Merged changes from another program: 1 added."
step 1.5 alt+w
expect "Alt+W (Show): the item that came in" "Jam check box"
step 1.5 alt+u
expect "Alt+U (Undo merge): the bar says the file was changed" "The file was changed by another program."

stop_app
# Stopped, Orca writes out what it said.
kill "$ORCA_PID" 2>/dev/null
if poll 15 orca_gone; then
    wait "$ORCA_PID" 2>/dev/null
else
    fail "Orca stops" "still running 15 s later"
    kill -9 "$ORCA_PID" 2>/dev/null
fi
ORCA_PID=
check_heard

echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

#!/usr/bin/env bash
# End-to-end test of the signals that ask the program to end: SIGTERM (a
# desktop shutting down without a session manager), SIGHUP (the terminal
# closed) and SIGINT (Ctrl+C), each sent to the real program under its own
# Xvfb a moment after an item was ticked, before the recovery write was due.
# The program must end by that signal (status 128 + its number), with the
# tick kept for recovery and the settings stored; the next start offers the
# tick back. It runs as an ordinary user, as a desktop's programs do.
#
# Usage: signals_e2e.sh <path to tickora>
set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_program signals_e2e.sh "${1:-}"
need_tools Xvfb xdotool xdpyinfo timeout
e2e_begin signals
isolate_ordinary_user
EXE=$(user_program "$EXE")
start_xvfb 160 169 || exit 1

DOC="$TMP/shop.tkr"
TITLE="$DOC - Tickora"

start_program() {
    (cd "$TMP" && exec "${AS_USER[@]}" "$EXE" "$DOC") >>"$TMP/program-output.txt" 2>&1 &
    APP_PID=$!
}

# ended_by <signal> <status>: one round with a state and settings of its own.
ended_by() {
    local sig=$1 status=$2 rc
    export XDG_STATE_HOME="$TMP/state-$sig" XDG_CONFIG_HOME="$TMP/config-$sig"
    mkdir -p "$XDG_STATE_HOME" "$XDG_CONFIG_HOME"
    local recovery="$XDG_STATE_HOME/Tickora/recovery" hive="$XDG_CONFIG_HOME/Quarvel Works/registry.reg"
    printf '1Milk\r\n0Bread\r\n' >"$DOC"
    touch -d '1 hour ago' "$DOC"
    give_to_user "$XDG_STATE_HOME" "$XDG_CONFIG_HOME" "$DOC"

    start_program
    if ! poll 20 has_window_titled "$TITLE"; then
        fail "SIG$sig: the document opens" "no window titled '$TITLE'"
        stop_app
        return
    fi
    focus "$(window_titled "$TITLE")"
    sleep 0.5
    # The first Down selects Bread (the first item); Space ticks it.
    xdotool key Down space
    sleep 0.2
    kill -"$sig" "$APP_PID"
    if poll 15 app_gone; then
        wait "$APP_PID"
        rc=$?
        check_eq "SIG$sig: the program ends by the signal" "$status" "$rc"
    else
        fail "SIG$sig: the program ends" "still running 15 s later"
        kill -9 "$APP_PID" 2>/dev/null
        wait "$APP_PID" 2>/dev/null
    fi
    APP_PID=
    if grep -qs '^1Bread' "$recovery"/*.tkr; then
        pass "SIG$sig: the tick is kept for recovery"
    else
        fail "SIG$sig: the tick is kept for recovery" "$(ls -la "$recovery" 2>&1)"
    fi
    if grep -qs '"_Top"=' "$hive"; then
        pass "SIG$sig: the settings are stored"
    else
        fail "SIG$sig: the settings are stored" "$(head -c 300 "$hive" 2>&1)"
    fi
    check_eq "SIG$sig: the document is as it was" "$(printf '1Milk\r\n0Bread\r\n')" "$(cat "$DOC")"

    start_program
    if poll 20 has_window_titled "Confirm"; then
        pass "SIG$sig: the next start offers the tick back"
        focus "$(window_titled "Confirm")"
        xdotool key y
        poll 10 no_window_titled "Confirm" || fail "SIG$sig: Y answers the offer"
    else
        fail "SIG$sig: the next start offers the tick back" "no window titled 'Confirm'"
    fi
    kill -9 "$APP_PID" 2>/dev/null
    wait "$APP_PID" 2>/dev/null
    APP_PID=
}

ended_by TERM 143
ended_by HUP 129
ended_by INT 130

echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

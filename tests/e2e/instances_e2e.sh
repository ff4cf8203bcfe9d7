#!/usr/bin/env bash
# End-to-end test of two instances closing: the real program runs twice as
# an ordinary user under its own Xvfb, each on a document of its own, with
# the settings of one user. Both are closed with File, Exit, the first one
# first and then the other way round. Each time both documents must be in
# the stored recent-file list afterwards, the one closed last first, and the
# document the list held before stays: the instance that closes last adds
# its documents to what the other stored, instead of writing its own list
# over it.
#
# Usage: instances_e2e.sh <path to tickora>
set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_program instances_e2e.sh "${1:-}"
need_tools Xvfb xdotool xdpyinfo timeout
e2e_begin instances
# The instance not in APP_PID, which the shared clean-up stops.
OTHER_PID=
e2e_cleanup_more() { [ -n "$OTHER_PID" ] && kill -9 "$OTHER_PID" 2>/dev/null; }

isolate_ordinary_user
EXE=$(user_program "$EXE")
start_xvfb 190 199 || exit 1
mkdir -p "$TMP/docs"
printf '0Bread\r\n' >"$TMP/docs/shop.tkr"
printf '0Tent\r\n' >"$TMP/docs/camping.tkr"
printf '0Paint\r\n' >"$TMP/docs/house.tkr"
give_to_user "$TMP/docs"

# start <document>: an instance on it; its process id in STARTED.
start() {
    (cd "$TMP" && exec "${AS_USER[@]}" "$EXE" "$1") >>"$TMP/program-output.txt" 2>&1 &
    STARTED=$!
    poll 20 has_window_titled "$1 - Tickora" || fail "$1 opens" "no window titled '$1 - Tickora'"
}

# close <document> <process id>: File, Exit in its window; it must end by
# itself, with status 0.
close() {
    local w rc
    w=$(window_titled "$1 - Tickora") || { fail "the window of $1 is there"; return; }
    focus "$w"
    file_menu x
    ended() { ! kill -0 "$2" 2>/dev/null; }
    if poll 15 ended "$1" "$2"; then
        wait "$2"
        rc=$?
        check_eq "$1 closes with status 0" 0 "$rc"
    else
        fail "$1 closes" "still running 15 s later"
        kill -9 "$2" 2>/dev/null
        wait "$2" 2>/dev/null
    fi
}

# round <name> <first to close: shop|camping>: the house list is the one the
# user had open before; then shop and camping side by side, closed in that
# order.
round() {
    local name=$1 first=$2 second
    [ "$first" == shop ] && second=camping || second=shop
    export XDG_CONFIG_HOME="$TMP/config-$name" XDG_STATE_HOME="$TMP/state-$name"
    HIVE="$XDG_CONFIG_HOME/Quarvel Works/registry.reg"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
    give_to_user "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
    echo "# $name: $first closes first"

    start "$TMP/docs/house.tkr"
    APP_PID=$STARTED
    close "$TMP/docs/house.tkr" "$APP_PID"
    APP_PID=
    check_eq "$name: the first document is stored" "$TMP/docs/house.tkr" "$(reg_value Form1_MRU F0)"

    local first_pid second_pid
    start "$TMP/docs/$first.tkr"
    first_pid=$STARTED
    APP_PID=$first_pid
    start "$TMP/docs/$second.tkr"
    second_pid=$STARTED
    OTHER_PID=$second_pid
    close "$TMP/docs/$first.tkr" "$first_pid"
    APP_PID=$second_pid
    OTHER_PID=
    close "$TMP/docs/$second.tkr" "$second_pid"
    APP_PID=

    check_eq "$name: the one closed last heads the recent files" "$TMP/docs/$second.tkr" "$(reg_value Form1_MRU F0)"
    check_eq "$name: the other and the older document follow it" \
        "$(printf '%s\n' "$TMP/docs/$first.tkr" "$TMP/docs/house.tkr" | sort | paste -sd '|')" \
        "$(printf '%s\n' "$(reg_value Form1_MRU F1)" "$(reg_value Form1_MRU F2)" | sort | paste -sd '|')"
    check_eq "$name: and nothing else" "" "$(reg_value Form1_MRU F3)"
}

round shop-first shop
round camping-first camping

echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

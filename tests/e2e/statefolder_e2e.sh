#!/usr/bin/env bash
# End-to-end test of a state folder ($XDG_STATE_HOME) that cannot be
# written: a full 64 KiB tmpfs, one that fills up once the first change was
# kept for recovery, a read-only folder an earlier run filled, a file in the
# folder's place, and a read-only recovery folder beside a log that works. The real program runs as an ordinary user under its own Xvfb
# and is read by a screen reader over the user's own accessibility bus.
#
# In each the program starts without an error, a typed caption is kept,
# Save writes the document and "Modified" goes from the status bar, and Exit
# ends the program without asking again. The status bar says that the
# unsaved changes cannot be kept for recovery, and the log notes why; a log
# that cannot be written says so once on standard error, not at every
# action.
#
# Usage: statefolder_e2e.sh <path to tickora>
set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_program statefolder_e2e.sh "${1:-}"
need_tools Xvfb xdotool xdpyinfo timeout mount umount dbus-daemon dbus-send /usr/libexec/at-spi-bus-launcher
need_pyatspi

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ATSPI="$HERE/atspi.py"
e2e_begin statefolder
MOUNTED=
unmount_state() {
    [ -z "$MOUNTED" ] || umount "$MOUNTED"
    MOUNTED=
}
e2e_cleanup_more() {
    unmount_state 2>/dev/null
    # The read-only folders, so that the folder of a run that passed can go
    # (a failed run's stays as it was).
    [ "$FAILED" -ne 0 ] || chmod -R u+w "$TMP" 2>/dev/null
}

isolate_ordinary_user
EXE=$(user_program "$EXE")
ATSPI=$(user_program "$ATSPI")
start_xvfb 170 179 || exit 1
start_reader_bus || exit 1
mkdir -p "$TMP/docs"
give_to_user "$TMP/docs"

NOTE="Unsaved changes cannot be kept for recovery"
FALLBACK_NOTICE=": the log .* cannot be written"

# field <key>: what the screen reader finds in the window (atspi.py describe).
field() { as_user /usr/bin/python3 "$ATSPI" describe "$APP_PID" 2>>"$TMP/describe.log" | sed -n "s/^$1: //p"; }
# The status bar as read: the state panel, the count and the note, if shown.
status_has_note() { field status | grep -qF "|$NOTE"; }
status_unmodified() { [[ "$(field status)" == "|"* ]]; }
no_error() { no_window_titled "Error"; }

# ----------------------------------------------------- the broken folders

# Each makes $STATE what its name says; false (the round is skipped) when
# this machine cannot make it.
# A 64 KiB tmpfs of the user's as the state folder.
small_tmpfs() {
    mkdir -p "$STATE"
    if ! mount -t tmpfs -o "size=64k,mode=700,uid=$USER_ID,gid=$GROUP_ID" tmpfs "$STATE" 2>"$TMP/mount.txt"; then
        echo "SKIP - a full state folder: cannot mount a tmpfs here ($(head -c 200 "$TMP/mount.txt")); run as root to test it"
        return 1
    fi
    MOUNTED=$STATE
}
# fill_up: the user fills $STATE, whole pages first, then single bytes,
# until not one more byte fits.
fill_up() {
    as_user dd if=/dev/zero of="$STATE/filler" bs=4096 2>/dev/null
    as_user dd if=/dev/zero of="$STATE/filler" bs=1 oflag=append conv=notrunc 2>/dev/null
    if as_user sh -c 'printf x >>"$1"' _ "$STATE/filler" 2>/dev/null; then
        fail "the tmpfs is full"
        return 1
    fi
}
full_tmpfs() { small_tmpfs && fill_up; }
# What an earlier run left, then made read-only.
read_only() {
    mkdir -p "$STATE/Tickora/recovery"
    printf '01 Jan 2027 10:00:00 E\r\n' >"$STATE/Tickora/DebugLog.Txt"
    give_to_user "$STATE"
    chmod -R a-w "$STATE"
}
file_in_place() {
    printf 'not a folder\n' >"$STATE"
    give_to_user "$STATE"
}
# Only the recovery folder is read-only: the log itself works.
recovery_read_only() {
    mkdir -p "$STATE/Tickora/recovery"
    give_to_user "$STATE"
    chmod 500 "$STATE/Tickora/recovery"
}

# ------------------------------------------------------------------- a round

# round <name> <maker>: the program on a two-item document with the state
# folder <maker> makes, and its settings of its own.
round() {
    local name=$1 maker=$2
    # The last round's tmpfs, once its program has ended.
    unmount_state
    export XDG_STATE_HOME="$TMP/state-$name" XDG_CONFIG_HOME="$TMP/config-$name"
    STATE=$XDG_STATE_HOME
    mkdir -p "$XDG_CONFIG_HOME"
    give_to_user "$XDG_CONFIG_HOME"
    "$maker" || return 0
    echo "# $name"

    # The log lies beside the executable when the user can write there, else
    # in the state folder; only then does the folder break the log too.
    local log notices=0
    log="$(dirname "$EXE")/DebugLog.Txt"
    if ! as_user test -w "$(dirname "$EXE")"; then
        log="$STATE/Tickora/DebugLog.Txt"
        [ "$name" != "recovery" ] && notices=1
    fi
    log_mark "$log"
    # The mark is the script's line, in the user's log.
    [ "$notices" -eq 1 ] || [ ! -f "$STATE/Tickora/DebugLog.Txt" ] || give_to_user "$STATE/Tickora/DebugLog.Txt"

    local doc="$TMP/docs/$name.tkr" out="$TMP/output-$name.txt"
    printf '1Milk\r\n0Bread\r\n' >"$doc"
    give_to_user "$doc"
    (cd "$TMP" && exec "${AS_USER[@]}" "$EXE" "$doc") >"$out" 2>&1 &
    APP_PID=$!
    if ! poll 20 has_window_titled "$doc - Tickora"; then
        fail "$name: the document opens" "no window titled '$doc - Tickora'" "$(tail -3 "$out")"
        stop_app
        return
    fi
    local w
    w=$(window_titled "$doc - Tickora")
    sleep 1
    if no_error; then pass "$name: the program starts without an error"; else fail "$name: the program starts without an error"; fi

    focus "$w"
    # Insert adds an item and opens its editor; typing names it.
    xdotool key Insert
    sleep 0.5
    xdotool type --delay 20 "Tea"
    xdotool key Return
    if [ "$name" == filling ]; then
        # The folder fills up once the first change is kept: the folder and
        # its files are there, and the next write fails as it goes.
        recovery_holds_tea() { grep -qs '^0Tea' "$STATE/Tickora/recovery"/*.tkr; }
        if poll 15 recovery_holds_tea; then pass "$name: the first change is kept for recovery"; else fail "$name: the first change is kept for recovery"; fi
        fill_up
    fi
    # More actions, each of them logged: two ticks of the same item.
    focus "$w"
    xdotool key Home space
    sleep 0.3
    xdotool key space
    # The recovery write is due within seconds of the change.
    if poll 15 status_has_note; then
        pass "$name: the status bar says the changes cannot be kept for recovery"
    else
        fail "$name: the status bar says the changes cannot be kept for recovery" "status: $(field status)"
    fi
    if no_error; then pass "$name: the caption and ticks go without an error"; else fail "$name: the caption and ticks go without an error"; fi
    check_eq "$name: the typed caption is kept" "Bread|Milk|Tea" "$(field items | tr '|' '\n' | cut -d: -f2 | sort | paste -sd '|')"

    focus "$w"
    file_menu s
    doc_holds_tea() { grep -qs '^0Tea' "$doc"; }
    if poll 10 doc_holds_tea; then
        pass "$name: Save writes the document"
    else
        fail "$name: Save writes the document" "$(od -c "$doc" | head -3)"
    fi
    check_eq "$name: the saved document" "$(printf '0Bread\r\n1Milk\r\n0Tea\r\n')" "$(cat "$doc")"
    if poll 5 status_unmodified; then
        pass "$name: after Save the document no longer counts as modified"
    else
        fail "$name: after Save the document no longer counts as modified" "status: $(field status)"
    fi
    if no_error; then pass "$name: Save reports no error"; else fail "$name: Save reports no error"; fi

    # Exit must not ask about changes that are saved.
    exit_app "$name: Exit after Save"

    if { cat "$out"; log_since_mark; } | grep -q "not written for recovery"; then
        pass "$name: the log notes why recovery failed"
    else
        fail "$name: the log notes why recovery failed" "$(tail -3 "$out")"
    fi
    local said
    said=$(grep -c -- "$FALLBACK_NOTICE" "$out")
    if [ "$name" == filling ]; then
        # The last page of the log may take its lines for a while yet.
        if [ "$said" -le "$notices" ]; then
            pass "$name: a log that cannot be written says so once at most"
        else
            fail "$name: a log that cannot be written says so once at most" "said $said times"
        fi
    else
        check_eq "$name: a log that cannot be written says so once" "$notices" "$said"
    fi
}

round full full_tmpfs
round filling small_tmpfs
round readonly read_only
round file file_in_place
round recovery recovery_read_only

echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

#!/usr/bin/env bash
# End-to-end test of names on the command line that are no document: a
# named pipe, a device that never ends and a folder, each given to the real
# program under its own Xvfb. Each must be refused at once with the error
# dialog, its reason in the log, and the program must go on untitled; none
# may hang it (a pipe must not even be opened to wait on).
#
# Usage: badfiles_e2e.sh <path to tickora>
set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_program badfiles_e2e.sh "${1:-}"
need_tools Xvfb xdotool xdpyinfo timeout mkfifo
e2e_begin badfiles
isolate_user

start_xvfb 150 159 || exit 1

LOG="$(dirname "$EXE")/DebugLog.Txt"
[ -w "$(dirname "$EXE")" ] || LOG="$XDG_STATE_HOME/Tickora/DebugLog.Txt"

mkfifo "$TMP/pipe.tkr"
mkdir "$TMP/folder.tkr"

# refused <description> <path> <reason>: the program started with the path
# shows the error within 20 s, logs "Cannot open file <path> (<reason>)",
# and after the error goes on with its window.
refused() {
    local what=$1 path=$2 reason=$3
    log_mark "$LOG"
    (cd "$TMP" && exec "$EXE" "$path") >>"$TMP/program-output.txt" 2>&1 &
    APP_PID=$!
    if poll 20 has_window_titled "Error"; then
        pass "$what: the error is shown at once"
    else
        fail "$what: the error is shown at once" "no window titled 'Error' within 20 s"
        stop_app
        return
    fi
    if log_since_mark | grep -qF "Cannot open file $path ($reason) EFOpenError"; then
        pass "$what: the error says which file and why"
    else
        fail "$what: the error says which file and why" "log: $(log_since_mark | tail -3 | tr '\r\n' '  ')"
    fi
    local d
    d=$(window_titled "Error") && { focus "$d"; xdotool key Return; }
    poll 10 no_window_titled "Error" || fail "$what: the error dialog closes"
    if poll 10 has_main_window; then
        pass "$what: the program goes on"
        exit_app "$what"
    else
        fail "$what: the program goes on" "no main window"
        stop_app
    fi
}

refused "a named pipe" "$TMP/pipe.tkr" "is a named pipe, not a file"
refused "a device" /dev/zero "is a device, not a file"
refused "a folder" "$TMP/folder.tkr" "is a folder"

echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

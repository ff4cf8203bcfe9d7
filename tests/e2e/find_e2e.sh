#!/usr/bin/env bash
# End-to-end test of finding items and of the desktop's standard keys: the
# real executable under its own Xvfb, driven by xdotool. Ctrl+F opens the
# find bar; "pass" selects the first item holding it, each Enter the next;
# Esc gives the list the keyboard back, so Shift+Del deletes the item found
# and Ctrl+S saves. Letters typed in the list select the item that starts
# with them. Ctrl+Q ends the program.
#
# Usage: find_e2e.sh <path to tickora>
set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_program find_e2e.sh "${1:-}"
need_tools Xvfb xdotool xdpyinfo import timeout

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
e2e_begin find-e2e

start_xvfb 120 129 || exit 1
isolate_user
mkdir -p "$TMP/cwd"

DOC="$TMP/travel.tkr"
# Shown alphabetically: Book flights, Bypass road, Pack bags, Passport
# photos, Renew passport. "pass" is in the second, fourth and fifth.
printf '0Renew passport\r\n0Pack bags\r\n0Book flights\r\n0Passport photos\r\n0Bypass road\r\n' >"$DOC"

bytes_of() { od -An -c <"$1" 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
bytes_of_text() { printf "$1" | od -An -c | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
doc_is() { [ "$(bytes_of "$DOC")" == "$(bytes_of_text "$1")" ]; }
# check_doc <description> <printf format of the document>: waits a moment for it.
check_doc() {
    poll 5 doc_is "$2"
    check_eq "$1" "$(bytes_of_text "$2")" "$(bytes_of "$DOC")"
}

(cd "$TMP/cwd" && exec "$EXE" "$DOC") >>"$TMP/program-output.txt" 2>&1 &
APP_PID=$!
poll 20 has_main_window || { fail "the main window appears"; exit 1; }
W=$(main_window)
focus "$W"
sleep 0.5

echo "# Ctrl+F, pass, Enter, Enter: the third match; Esc, Shift+Del, Ctrl+S"
xdotool key ctrl+f
sleep 0.3
xdotool type --delay 50 pass
xdotool key Return
sleep 0.2
xdotool key Return
sleep 0.2
xdotool key Escape
sleep 0.2
xdotool key shift+Delete
sleep 0.5
xdotool key ctrl+s
check_doc "the item the second Enter found is deleted and Ctrl+S saved the list" \
    '0Book flights\r\n0Bypass road\r\n0Pack bags\r\n0Passport photos\r\n'

echo "# F3 and Shift+F3 from the list, with the text the bar kept"
focus "$W"
xdotool key F3
sleep 0.2
xdotool key F3
sleep 0.2
xdotool key shift+F3
sleep 0.2
xdotool key shift+Delete
sleep 0.3
xdotool key ctrl+s
check_doc "F3, F3, Shift+F3 come back to the first match, which is deleted and saved" \
    '0Book flights\r\n0Pack bags\r\n0Passport photos\r\n'

echo "# typing in the list"
focus "$W"
xdotool type --delay 50 bo
sleep 0.3
xdotool key space
sleep 0.3
xdotool key ctrl+s
check_doc "bo selects Book flights; Space ticks it and Ctrl+S saves" \
    '1Book flights\r\n0Pack bags\r\n0Passport photos\r\n'

echo "# Ctrl+Q ends the program"
focus "$W"
xdotool key ctrl+q
if poll 15 app_gone; then
    wait "$APP_PID"
    check_eq "Ctrl+Q: the program ends with status 0" 0 "$?"
else
    fail "Ctrl+Q ends the program" "still running 15 s later"
fi
APP_PID=

echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

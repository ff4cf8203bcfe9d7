#!/usr/bin/env bash
# End-to-end test of the About dialog: the real executable under its own
# Xvfb, driven with xdotool. Help > About opens the dialog centred over the
# main window; Enter closes it, and so does Escape.
#
# Usage: about_e2e.sh <path to tickora>
# With ABOUT_SHOTS=<folder>, screenshots of the dialog are left there.
set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_program about_e2e.sh "${1:-}"
need_tools Xvfb xdotool xdpyinfo xwininfo import timeout
e2e_begin about-e2e

isolate_user
mkdir -p "$TMP/cwd"


# Outer geometry "x y width height" (no window manager: no frames).
geometry_of() {
    local X= Y= WIDTH= HEIGHT=
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    echo "${X:-?} ${Y:-?} ${WIDTH:-?} ${HEIGHT:-?}"
}

# open_about: Help > About from the keyboard; leaves the dialog's id in DLG.
open_about() {
    focus "$MAIN"
    xdotool key alt+h
    sleep 0.3
    xdotool key a
    if poll 10 find_dialog; then
        sleep 0.3 # let it paint
        focus "$DLG"
        return 0
    fi
    fail "Help > About opens the About dialog" "no second window titled Tickora"
    return 1
}

# check_centred <label>: the dialog sits over the main window's centre,
# halves truncated toward zero as bash's division does.
check_centred() {
    local mx my mw mh dx dy dw dh
    read -r mx my mw mh <<<"$(geometry_of "$MAIN")"
    read -r dx dy dw dh <<<"$(geometry_of "$DLG")"
    check_eq "$1: the dialog is centred over the main window ($mx $my ${mw}x$mh)" \
        "$((mx + (mw - dw) / 2)) $((my + (mh - dh) / 2))" "$dx $dy"
}

start_xvfb 73 89 || exit 1

(cd "$TMP/cwd" && exec "$EXE") >>"$TMP/program-output.txt" 2>&1 &
APP_PID=$!
if ! poll 20 find_main; then
    fail "the main window appears"
    exit 1
fi
pass "the main window appears"
sleep 0.5
xdotool windowmove --sync "$MAIN" 150 120 >/dev/null 2>&1
xdotool windowsize --sync "$MAIN" 641 433 >/dev/null 2>&1
sleep 0.3

# --- Enter closes it.
if open_about; then
    pass "Help > About opens the About dialog"
    check_centred "first show"
    read -r _ _ dw dh <<<"$(geometry_of "$DLG")"
    echo "# dialog size ${dw}x$dh"
    [ -n "${ABOUT_SHOTS:-}" ] && mkdir -p "$ABOUT_SHOTS" && import -silent -window root "$ABOUT_SHOTS/about-screen.png" &&
        import -silent -window "$DLG" "$ABOUT_SHOTS/about-dialog.png"
    xdotool key Return
    if poll 10 no_dialog; then pass "Enter closes the dialog"; else fail "Enter closes the dialog"; fi
    if app_gone; then fail "the program goes on after About"; else pass "the program goes on after About"; fi
fi

# --- The main window moved: shown again, the dialog follows it; Escape closes it.
xdotool windowmove --sync "$MAIN" 420 300 >/dev/null 2>&1
sleep 0.3
if open_about; then
    check_centred "after moving the main window"
    xdotool key Escape
    if poll 10 no_dialog; then pass "Escape closes the dialog"; else fail "Escape closes the dialog"; fi
fi

# --- Close the program from the File menu.
focus "$MAIN"
xdotool key alt+f
sleep 0.3
xdotool key x
if poll 15 app_gone; then
    rc=0
    wait "$APP_PID" || rc=$?
    APP_PID=
    check_eq "the program ends with status 0" 0 "$rc"
else
    fail "the program ends after File > Exit"
fi

# The OK button has no log: its clicks leave no line.
if [ -w "$(dirname "$EXE")" ]; then LOG="$(dirname "$EXE")/DebugLog.Txt"; else LOG="$XDG_STATE_HOME/Tickora/DebugLog.Txt"; fi
check_eq "no click of the OK button is logged" "" "$(grep -a 'clicked' "$LOG" 2>/dev/null)"

[ -s "$TMP/program-output.txt" ] && { echo "# program output:"; sed 's/^/#   /' "$TMP/program-output.txt"; }
echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

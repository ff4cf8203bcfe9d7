#!/usr/bin/env bash
# End-to-end test of the window's placement on a real desktop: the real
# executable under its own Xvfb with the openbox window manager, driven with
# xdotool, and then without a window manager.
#
# With openbox: the window, moved and resized by the user, opens exactly
# where it was closed at each of the next starts; the stored "_Top", "_Left",
# "_Height" and "_Width" are its outer placement (frame included) and do not
# change from run to run; ticking and clearing "Stay on top" (which makes the
# window anew) leaves it where it was; the About dialog is centred over the
# main window at its first show. Without a window manager: the window opens
# at the stored placement and Stay on top leaves it there.
#
# Usage: placement_e2e.sh <path to tickora>
# With PLACEMENT_SHOTS=<folder>, screenshots of the screen are left there.
set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_program placement_e2e.sh "${1:-}"
need_tools Xvfb openbox xdotool xdpyinfo xwininfo xprop import timeout
e2e_begin placement
WM_PID=
stop_wm() {
    if [ -n "$WM_PID" ] && kill -0 "$WM_PID" 2>/dev/null; then
        kill "$WM_PID" 2>/dev/null
        wait "$WM_PID" 2>/dev/null
    fi
    WM_PID=
}
# The window manager goes before the X server does.
trap 'stop_wm; e2e_cleanup' EXIT

isolate_user
mkdir -p "$TMP/cwd"
HIVE="$XDG_CONFIG_HOME/Quarvel Works/registry.reg"

shot() {
    [ -n "${PLACEMENT_SHOTS:-}" ] || return 0
    mkdir -p "$PLACEMENT_SHOTS" && import -silent -window root "$PLACEMENT_SHOTS/$1.png" 2>/dev/null
}

# ------------------------------------------------------------------ windows

main_window() { echo "$MAIN"; }


# client <window>: the client area "x y width height" on the screen.
client() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
        END { print x, y, w, h }'
}

# frame <window>: what the window manager's frame adds "left right top
# bottom" (_NET_FRAME_EXTENTS; nothing without a window manager).
frame() {
    local e
    e=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = //p' | tr -d ',')
    echo "${e:-0 0 0 0}"
}

# outer <window>: the window with its frame "left top width height".
outer() {
    local x y w h l r t b
    read -r x y w h <<<"$(client "$1")"
    read -r l r t b <<<"$(frame "$1")"
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# settled <window>: the client area has stopped changing (the window is
# placed once more when the window manager has framed it); prints it.
settled() {
    local before now i
    before=$(client "$1")
    for i in $(seq 1 30); do
        sleep 0.3
        now=$(client "$1")
        [ "$now" == "$before" ] && { echo "$now"; return 0; }
        before=$now
    done
    echo "$now"
}

# The stored placement "_Top _Left _Height _Width".
stored() {
    local name v out=
    for name in _Top _Left _Height _Width; do
        v=$(tr -d '\r' <"$HIVE" 2>/dev/null | sed -n "/^\[.*\\\\Form1\]/,/^\[/s/^\"$name\"=\"\(.*\)\"/\1/p")
        out="$out ${v:-?}"
    done
    echo "${out# }"
}
# The outer placement "left top width height" as "_Top _Left _Height _Width".
as_stored() {
    local l t w h
    read -r l t w h <<<"$1"
    echo "$t $l $h $w"
}

# ------------------------------------------------------------------ the program

start_app() {
    MAIN=
    (cd "$TMP/cwd" && exec "$EXE") >>"$TMP/program-output.txt" 2>&1 &
    APP_PID=$!
    if poll 20 find_main; then
        pass "$1: the main window appears"
        return 0
    fi
    fail "$1: the main window appears" "no main window within 20 s"
    return 1
}

# The "Stay on top" box, right of the sort buttons (no scaling under Xvfb).
click_stay_on_top() { xdotool mousemove --window "$MAIN" 352 33 click 1; }
stored_box() { tr -d '\r' <"$HIVE" | sed -n 's/^"chkStayOnTop"="\(.*\)"/\1/p'; }

# remade: the main window has been made anew (a new X window) since $OLD.
OLD=
remade() { local old=$MAIN; find_main && [ "$MAIN" != "$OLD" ] || { MAIN=$old; return 1; }; }

# stay_on_top_keeps_place <label> <step>...: clicks the box once for each
# step (named after what the click does); after each the window is made anew
# and must sit where it sat.
stay_on_top_keeps_place() {
    local label=$1 before after step
    shift
    before=$(settled "$MAIN")
    for step in "$@"; do
        focus "$MAIN"
        OLD=$MAIN
        click_stay_on_top
        if ! poll 5 remade; then
            fail "$label: $step Stay on top makes the window anew"
            return 1
        fi
        after=$(settled "$MAIN")
        check_eq "$label: $step Stay on top leaves the window where it was" "$before" "$after"
        shot "$label-$step"
    done
}

# ------------------------------------------------------------------ with a window manager

start_xvfb 50 59 || exit 1
openbox --sm-disable >"$TMP/openbox.log" 2>&1 &
WM_PID=$!
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
if poll 10 wm_running; then
    pass "openbox runs"
else
    fail "openbox runs" "$(head -c 500 "$TMP/openbox.log")"
    exit 1
fi

# First run: the user moves and resizes the window, then closes it.
start_app "first run" || exit 1
settled "$MAIN" >/dev/null
xdotool windowmove --sync "$MAIN" 237 181 >/dev/null 2>&1
xdotool windowsize --sync "$MAIN" 611 437 >/dev/null 2>&1
CLIENT=$(settled "$MAIN")
OUTER=$(outer "$MAIN")
read -r fr_left _ fr_top _ <<<"$(frame "$MAIN")"
if [ "$fr_top" -gt 0 ] && [ "$fr_left" -gt 0 ]; then
    pass "openbox frames the window (frame $(frame "$MAIN"))"
else
    fail "openbox frames the window" "_NET_FRAME_EXTENTS: $(frame "$MAIN")"
fi
echo "# closed at: client $CLIENT, outer $OUTER"
shot first-run
exit_app "first run"
EXPECTED=$(as_stored "$OUTER")
check_eq "first run: the stored placement is the outer one (_Top _Left _Height _Width)" "$EXPECTED" "$(stored)"

# Second run: where the first closed; Stay on top does not move it.
start_app "second run" || exit 1
check_eq "second run: the window opens where it was closed" "$CLIENT" "$(settled "$MAIN")"
check_eq "second run: with the same frame" "$OUTER" "$(outer "$MAIN")"
stay_on_top_keeps_place "second run" ticking clearing "ticking again"
exit_app "second run"
check_eq "second run: Stay on top is stored as ticked" 1 "$(stored_box)"
check_eq "second run: the stored placement has not changed" "$EXPECTED" "$(stored)"

# Third run: with Stay on top remembered the window is made anew right
# after it is first shown, and still opens there. The About dialog is
# centred at its first show.
start_app "third run" || exit 1
sleep 1
find_main
check_eq "third run: the window opens where it was closed" "$CLIENT" "$(settled "$MAIN")"
check_eq "third run: it stays on top" 1 "$(xprop -id "$MAIN" _NET_WM_STATE 2>/dev/null | grep -c _NET_WM_STATE_ABOVE)"
focus "$MAIN"
xdotool key alt+h
sleep 0.3
xdotool key a
if poll 10 find_dialog; then
    pass "Help > About opens the About dialog"
    settled "$DLG" >/dev/null
    read -r mx my mw mh <<<"$(outer "$MAIN")"
    read -r dx dy dw dh <<<"$(outer "$DLG")"
    read -r _ _ dt _ <<<"$(frame "$DLG")"
    [ "$dt" -gt 0 ] || fail "openbox frames the About dialog" "_NET_FRAME_EXTENTS: $(frame "$DLG")"
    check_eq "the About dialog is centred over the main window at its first show (outer sizes)" \
        "$((mx + (mw - dw) / 2)) $((my + (mh - dh) / 2))" "$dx $dy"
    shot about
    focus "$DLG"
    xdotool key Return
    poll 10 no_dialog || fail "Enter closes the About dialog"
else
    fail "Help > About opens the About dialog"
fi
exit_app "third run"
check_eq "third run: the stored placement has not changed" "$EXPECTED" "$(stored)"

# ------------------------------------------------------------------ without a window manager

stop_wm
start_app "without a window manager" || exit 1
sleep 1
find_main # made anew: Stay on top is remembered
read -r top left height width <<<"$EXPECTED"
check_eq "without a window manager: the window opens at the stored outer placement" \
    "$left $top $width $height" "$(settled "$MAIN")"
stay_on_top_keeps_place "without a window manager" clearing ticking
exit_app "without a window manager"
check_eq "without a window manager: the stored placement has not changed" "$EXPECTED" "$(stored)"

[ -s "$TMP/program-output.txt" ] && { echo "# program output:"; sed 's/^/#   /' "$TMP/program-output.txt"; }
echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

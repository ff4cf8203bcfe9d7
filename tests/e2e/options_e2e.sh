#!/usr/bin/env bash
# End-to-end test of the window options with the real executable under its
# own Xvfb, driven by xdotool: the list font chosen in the font
# dialog comes back after a restart, "Stay on top" gives the window
# _NET_WM_STATE_ABOVE at once and again after a restart, and F1 hands the
# built Help/Help.pdf to xdg-open.
#
# Usage: options_e2e.sh <path to tickora>
set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_program options_e2e.sh "${1:-}"
need_tools Xvfb xdotool xdpyinfo xprop import pdfinfo xxd timeout
e2e_begin options-e2e

# ------------------------------------------------------------------ X server

start_xvfb 74 89 || exit 1

# ------------------------------------------------------------------ the program

isolate_user
mkdir -p "$TMP/cwd" "$TMP/bin"
HIVE="$XDG_CONFIG_HOME/Quarvel Works/registry.reg"

# The desktop's document opener, as the program finds it: first in PATH. It
# notes what it was given, and whether that was a real PDF.
cat >"$TMP/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >"$TMP/xdg-open.args"
pdfinfo "\$1" >"$TMP/xdg-open.pdfinfo" 2>&1
EOF
chmod +x "$TMP/bin/xdg-open"
export PATH="$TMP/bin:$PATH"

launch() {
    (cd "$TMP/cwd" && exec "$EXE" "$@") >>"$TMP/program-output.txt" 2>&1 &
    APP_PID=$!
}

has_window_titled() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

# The _NET_WM_STATE the program gave its main window ("" when none).
wm_state() { xprop -id "$(main_window)" _NET_WM_STATE 2>/dev/null | sed -n 's/^_NET_WM_STATE(ATOM) = //p'; }
is_above() { wm_state | grep -q _NET_WM_STATE_ABOVE; }
is_not_above() { has_main_window && ! is_above; }

snap_list() {
    # The window's client area below the toolbar: the list as the user sees it.
    import -silent -window "$(main_window)" -crop 400x200+10+70 +repage "$1" 2>/dev/null
}

W=
start_app() {
    local what=$1
    shift
    launch "$@"
    if poll 20 has_main_window; then
        W=$(main_window)
        sleep 0.5
        pass "$what: the main window appears"
        return 0
    fi
    fail "$what: the main window appears" "no main window within 20 s"
    return 1
}

HELP="$(dirname "$EXE")/Help/Help.pdf"
[ -f "$HELP" ] || { echo "FAIL: $HELP was not built"; exit 2; }

# ------------------------------------------------------------------ a document to look at

printf '1Book flights\r\n0Buy stamps\r\n0Call the plumber\r\n1Pay the rent\r\n' >"$TMP/list.tkr"

# ------------------------------------------------------------------ the list font

start_app "first start" "$TMP/list.tkr" || exit 1
sleep 0.3
snap_list "$TMP/font-before.png"
check_eq "at first the window does not stay on top" "" "$(wm_state)"

focus "$W"
xdotool key alt+v
sleep 0.4
xdotool key f
if poll 10 has_window_titled "Select Font"; then
    pass "View, Font opens the font dialog"
    sleep 0.3
    # The face field has the focus; the style and size fields follow it.
    xdotool type --delay 40 "DejaVu Serif"
    xdotool key Tab
    xdotool type --delay 40 "Bold"
    xdotool key Tab ctrl+a
    xdotool type --delay 40 "20"
    sleep 0.3
    xdotool key Return
    poll 10 no_window_titled "Select Font" || fail "the font dialog closes with Enter"
else
    fail "View, Font opens the font dialog"
fi
sleep 0.5
snap_list "$TMP/font-chosen.png"
if cmp -s "$TMP/font-before.png" "$TMP/font-chosen.png"; then
    fail "the list shows the chosen font at once"
else
    pass "the list shows the chosen font at once"
fi
exit_app "close after choosing the font"

font_hex=$(tr -d '\r' <"$HIVE" | sed -n '/^"__FONT"=hex:/,/[^\\]$/p' | tr -d ' \\\n\r' | sed 's/^"__FONT"=hex://')
check_eq "__FONT holds 60 bytes" 60 "$(echo "$font_hex" | tr ',' '\n' | grep -c .)"
face=$(echo "$font_hex" | cut -d, -f29-40 | tr -d ',' | xxd -r -p 2>/dev/null)
check_eq "__FONT names the chosen face" "DejaVu Serif" "$face"
check_eq "__FONT holds the bold weight (700)" "bc,02,00,00" "$(echo "$font_hex" | cut -d, -f17-20)"

start_app "second start" "$TMP/list.tkr" || exit 1
sleep 0.3
snap_list "$TMP/font-restored.png"
if cmp -s "$TMP/font-chosen.png" "$TMP/font-restored.png"; then
    pass "the chosen font is restored after a restart"
else
    fail "the chosen font is restored after a restart" "see $TMP/font-chosen.png and $TMP/font-restored.png"
fi

# ------------------------------------------------------------------ stay on top

# The box sits at the right end of the toolbar.
W=$(main_window)
focus "$W"
click_box() {
    # The check box, right of the three sort buttons (the window is not scaled under Xvfb).
    xdotool mousemove --window "$W" 352 33 click 1
}
click_box
if poll 5 is_above; then
    pass "clicking Stay on top gives the window _NET_WM_STATE_ABOVE"
else
    fail "clicking Stay on top gives the window _NET_WM_STATE_ABOVE" "state: '$(wm_state)'"
fi
W=$(main_window)
title=$(xdotool getwindowname "$W")
check_eq "the document is still the one opened (no second first show)" "list.tkr - Tickora" "$(basename "$title")"
exit_app "close with Stay on top"
check_eq "the box is stored as checked" '"chkStayOnTop"="1"' "$(grep -o '"chkStayOnTop"="[01]"' "$HIVE")"

start_app "third start, box remembered" || exit 1
if poll 5 is_above; then
    pass "after a restart the window stays on top again"
else
    fail "after a restart the window stays on top again" "state: '$(wm_state)'"
fi

# ------------------------------------------------------------------ help

rm -f "$TMP/xdg-open.args"
W=$(main_window)
focus "$W"
xdotool key F1
if poll 10 test -s "$TMP/xdg-open.pdfinfo"; then
    pass "F1 starts xdg-open"
    opened=$(sed 's|^file://||' "$TMP/xdg-open.args")
    check_eq "xdg-open gets Help/Help.pdf beside the program" "$(readlink -f "$HELP")" "$(readlink -f "$opened")"
    pages=$(sed -n 's/^Pages:[[:space:]]*//p' "$TMP/xdg-open.pdfinfo")
    if [ "${pages:-0}" -gt 1 ]; then
        pass "what xdg-open gets is a PDF of $pages pages"
    else
        fail "what xdg-open gets is a PDF of several pages" "$(cat "$TMP/xdg-open.pdfinfo")"
    fi
else
    fail "F1 starts xdg-open" "nothing was handed to xdg-open"
fi
check_eq "help opens without a message" "" "$(xdotool search --onlyvisible --class tickora getwindowname %@ 2>/dev/null | grep -v 'Tickora$')"

# Clearing the box takes the state away again.
click_box
if poll 5 is_not_above; then
    pass "clearing Stay on top takes _NET_WM_STATE_ABOVE away"
else
    fail "clearing Stay on top takes _NET_WM_STATE_ABOVE away" "state: '$(wm_state)'"
fi
exit_app "last close"

echo
echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

#!/usr/bin/env bash
# End-to-end test of the window in light and dark palettes, with the real
# executable under its own Xvfb: the desktop's dark theme through Qt's GTK
# platform theme (Adwaita dark), a dark colour scheme through qt6ct, and
# Qt's own light palette. In a grab of the window, the strokes of every
# tool bar picture, the outline of an unticked box in the list and that of
# "Stay on top" must stand out from what is behind them by at least 3:1
# (the accessibility guidelines' contrast for graphics).
#
# Usage: contrast_e2e.sh <path to tickora> <path to contrast_probe> [folder to keep the grabs in]
set -u

EXE=${1:?usage: contrast_e2e.sh <path to tickora> <path to contrast_probe> [folder]}
PROBE=${2:?usage: contrast_e2e.sh <path to tickora> <path to contrast_probe> [folder]}
KEEP=${3:-}
[ -x "$EXE" ] || { echo "FAIL: $EXE is not an executable"; exit 2; }
[ -x "$PROBE" ] || { echo "FAIL: $PROBE is not an executable"; exit 2; }
EXE=$(cd "$(dirname "$EXE")" && pwd)/$(basename "$EXE")
for tool in Xvfb xdotool xdpyinfo import timeout; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 2; }
done
for plugin in libqgtk3.so libqt6ct.so; do
    compgen -G "/usr/lib/*/qt6/plugins/platformthemes/$plugin" >/dev/null \
        || { echo "FAIL: the Qt platform theme $plugin is not installed"; exit 2; }
done

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin contrast-e2e

start_xvfb 80 89 || exit 1
isolate_user
mkdir -p "$TMP/cwd"

# The same font in every palette, so the window is laid out alike.
mkdir -p "$XDG_CONFIG_HOME/gtk-3.0" "$XDG_CONFIG_HOME/qt6ct/colors"
printf '[Settings]\ngtk-font-name=Sans 9\n' >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"
# A dark scheme whose list is lighter than its window (GTK's is darker).
# Roles in QPalette's order: window text, button, light, midlight, dark, mid,
# text, bright text, button text, base, window, shadow, highlight,
# highlighted text, link, visited link, alternate base, (none), tool tip
# base, tool tip text, placeholder text.
colours='#ffffffff, #ff424245, #ff979797, #ff5e5c5b, #ff302f2e, #ff4a4947, #ffffffff, #ffffffff, #ffffffff, #ff3d3d3d, #ff222020, #ffe7e4e0, #ff12608a, #fff9f9f9, #ff0986d3, #ffa70b06, #ff5c5b5a, #ffffffff, #ff3f3f36, #ffffffff, #80ffffff'
disabled='#ff808080, #ff424245, #ff979797, #ff5e5c5b, #ff302f2e, #ff4a4947, #ff808080, #ffffffff, #ff808080, #ff3d3d3d, #ff222020, #ffe7e4e0, #ff12608a, #ff808080, #ff0986d3, #ffa70b06, #ff5c5b5a, #ffffffff, #ff3f3f36, #ffffffff, #80ffffff'
cat >"$XDG_CONFIG_HOME/qt6ct/colors/dark.conf" <<EOF
[ColorScheme]
active_colors=$colours
inactive_colors=$colours
disabled_colors=$disabled
EOF
cat >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf" <<EOF
[Appearance]
color_scheme_path=$XDG_CONFIG_HOME/qt6ct/colors/dark.conf
custom_palette=true
style=Fusion

[Fonts]
general="Sans Serif,9,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"
fixed="Monospace,9,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"
EOF

printf '1Book flights\r\n0Buy stamps\r\n0Call the plumber\r\n1Pay the rent\r\n' >"$TMP/list.tkr"

# Where things are in the window, from the list's first row of background
# (found in the grab; the menu bar's height follows the font): the tool bar
# is the 29 rows above the list's frame, its buttons 25 by 25 (Insert 19
# wide) four rows down, each picture 16 by 16 in the middle of its button.
buttons=(btnNew:4:25 btnOpen:30:25 btnSave:56:25 btnPrint:89:25 btnExit:122:25 btnInsert:162:19
         btnDelete:182:25 btnEdit:208:25 btnSortByAlpha:248:25 btnSortByUnChecked:274:25 btnSortByChecked:300:25)
# The check boxes are 14 by 14: the list's at 3, 4 in each 22-row item, the
# list 1 right of the window's edge; "Stay on top" at 343, 3 rows below the
# buttons' top.
box=14
row=22

# at_least <description> <minimum> <measured>
at_least() {
    if [ "$3" == misplaced ] || [ -z "$3" ]; then
        fail "$1" "not found where it was looked for"
    elif awk -v m="$3" -v min="$2" 'BEGIN { exit !(m >= min) }'; then
        pass "$1 ($3:1)"
    else
        fail "$1" "contrast $3:1, at least $2:1 wanted"
    fi
}

# measure <palette> <light|dark>: the program started in that palette, an
# item ticked (so every tool bar button is enabled), the window grabbed and
# measured.
measure() {
    local name=$1 shade=$2
    # A state folder of its own: the tick the last round left unsaved was
    # kept for recovery when it was stopped, and would be offered here.
    export XDG_STATE_HOME="$TMP/state-$name"
    mkdir -p "$XDG_STATE_HOME"
    (cd "$TMP/cwd" && exec "$EXE" "$TMP/list.tkr") >>"$TMP/program-output-$name.txt" 2>&1 &
    APP_PID=$!
    if ! poll 20 has_main_window; then
        fail "$name: the main window appears" "no main window within 20 s"
        stop_app
        return
    fi
    local w shot=$TMP/$name.png
    w=$(main_window)
    sleep 0.5
    import -silent -window "$w" "$shot"
    local top luminance
    read -r top luminance < <("$PROBE" list-top "$shot")
    if [ -z "$top" ]; then
        fail "$name: the list is found in the grab"
        stop_app
        return
    fi
    # The palette is what it should be, or nothing below means anything.
    if [ "$shade" == dark ]; then
        wanted='l < 0.1'
    else
        wanted='l > 0.8'
    fi
    if awk -v l="$luminance" "BEGIN { exit !($wanted) }"; then
        pass "$name: the list's background is $shade (luminance $luminance)"
    else
        fail "$name: the list's background is $shade" "luminance $luminance"
    fi

    # Tick "Call the plumber": the document changes and the item is
    # selected, so Save, Delete and Edit are enabled; then the pointer goes
    # where it lights up nothing.
    focus "$w"
    xdotool mousemove --window "$w" $((1 + 3 + box / 2)) $((top + 2 * row + 4 + box / 2)) click 1
    sleep 0.2
    xdotool mousemove --window "$w" 450 $((top + 150))
    sleep 0.8
    import -silent -window "$w" "$shot"
    [ -n "$KEEP" ] && mkdir -p "$KEEP" && cp "$shot" "$KEEP/"

    local dock=$((top - 1 - 29)) entry button x width contrast colour count edges
    for entry in "${buttons[@]}"; do
        IFS=: read -r button x width <<<"$entry"
        read -r contrast colour count edges < <("$PROBE" icon "$shot" $((x + (width - 16) / 2)) $((dock + 4 + 4)))
        at_least "$name: every colour $button's picture is drawn in stands out (the least, $colour, on $count of $edges edges)" \
            3 "$contrast"
    done
    at_least "$name: an unticked box in the list stands out" 3 "$("$PROBE" box "$shot" $((1 + 3)) $((top + row + 4)) $box)"
    at_least "$name: the Stay on top box stands out" 3 "$("$PROBE" box "$shot" 343 $((dock + 4 + 3)) $box)"
    stop_app
}

measure light light

export QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
measure gtk-adwaita-dark dark
unset GTK_THEME

export QT_QPA_PLATFORMTHEME=qt6ct
measure qt6ct-dark dark
unset QT_QPA_PLATFORMTHEME

echo
echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

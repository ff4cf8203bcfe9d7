#!/usr/bin/env bash
# End-to-end test of the program in the desktop's language: the real
# executable under its own Xvfb and session bus, started with
# LANG=de_DE.UTF-8 as a German desktop starts it, read by a screen reader's
# client over AT-SPI (atspi.py) and driven by xdotool. The menus, the tool
# buttons' names and the status bar read German; the close question is
# German and its underlined letters answer it from the keyboard; the file
# dialog is the toolkit's, in German; F1 hands the German guide to the
# desktop's opener. Started in Hebrew, for which only the toolkit has a
# translation, the window lays itself out right to left.
#
# Usage: language_e2e.sh <path to tickora>
set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_program language_e2e.sh "${1:-}"
need_tools Xvfb xdotool xdpyinfo import timeout dbus-daemon dbus-send /usr/libexec/at-spi-bus-launcher
need_pyatspi

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ATSPI="$HERE/atspi.py"
e2e_begin language-e2e

start_xvfb 170 179 || exit 1

isolate_user
unset TICKORA_LANGUAGE
# A German desktop: the messages' language from LANG, characters as UTF-8
# (this machine need not have the German locale built).
unset LC_ALL LANGUAGE LC_MESSAGES
export LC_CTYPE=C.UTF-8 LANG=de_DE.UTF-8
mkdir -p "$TMP/cwd" "$TMP/bin"

# The desktop's document opener, first in PATH: it notes what it was given.
cat >"$TMP/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >"$TMP/xdg-open.args"
EOF
chmod +x "$TMP/bin/xdg-open"
export PATH="$TMP/bin:$PATH"

# A session and an accessibility bus of the run's own, as a desktop has them.
e2e_cleanup_more() { stop_reader_bus; }
start_reader_bus || exit 1

field() { /usr/bin/python3 "$ATSPI" describe "$APP_PID" 2>>"$TMP/describe.log" | sed -n "s/^$1: //p"; }
field_is() { [ "$(field "$1")" == "$2" ]; }
dialog_field() { /usr/bin/python3 "$ATSPI" dialog "$APP_PID" 2>>"$TMP/describe.log" | sed -n "s/^$1: //p"; }
has_dialog() { [ -n "$(dialog_field dialog-buttons)" ]; }
no_dialog_open() { ! has_dialog; }
reader_sees_list() { [ -n "$(field items)" ]; }

DOC="$TMP/einkauf.tkr"
bytes_of() { od -An -c <"$1" 2>/dev/null | tr -s ' \n' ' '; }
bytes_of_text() { printf "$1" | od -An -c | tr -s ' \n' ' '; }

launch() {
    (cd "$TMP/cwd" && exec "$EXE" "$@") >>"$TMP/program-output.txt" 2>&1 &
    APP_PID=$!
    poll 20 has_main_window || { fail "the main window appears"; return 1; }
    W=$(main_window)
    poll 20 reader_sees_list || { fail "the reader finds the list" "$(tail -n 5 "$TMP/describe.log")"; return 1; }
}

# close_asked <key>: Down and Space tick the first item, Ctrl+Q asks the
# close question; the key answers it.
close_asked() {
    focus "$W"
    xdotool key Down space
    poll 5 field_is status "Geändert|2 von 3 abgehakt"
    xdotool key ctrl+q
    if ! poll 10 has_dialog; then
        fail "Ctrl+Q asks the close question" "no dialog"
        return 1
    fi
    QUESTION_LABELS=$(dialog_field dialog-labels)
    QUESTION_BUTTONS=$(dialog_field dialog-buttons)
    import -silent -window root "$TMP/german-question-$1.png" 2>/dev/null
    [ -n "${LANGUAGE_SHOTS:-}" ] && cp "$TMP/german-question-$1.png" "$LANGUAGE_SHOTS/"
    xdotool key "$1"
    poll 10 app_gone
}

echo "# the window in German"
ORIGINAL='0Brot\r\n0Milch\r\n1Eier\r\n'
printf "$ORIGINAL" >"$DOC"
launch "$DOC" || exit 1
check_eq "the menus read German" "Datei|Bearbeiten|Ansicht|Extras|Hilfe" "$(field menus)"
check_eq "the list's name reads German" "Checklisteneinträge" "$(field list-name)"
check_eq "the status bar reads German" "|1 von 3 abgehakt" "$(field status)"
buttons=$(/usr/bin/python3 "$ATSPI" describe "$APP_PID" 2>/dev/null | sed -n 's/^button \(.*\): [0-9-]*$/\1/p' | tr '\n' '|')
case "$buttons" in
*"Neue Checkliste|Checklistendatei öffnen|Checklistendatei speichern|Drucken|Beenden|Checklisteneintrag einfügen|Aktuellen Eintrag löschen|Aktuellen Eintrag bearbeiten|"*)
    pass "the tool buttons' names read German" ;;
*) fail "the tool buttons' names read German" "$buttons" ;;
esac
import -silent -window "$W" "$TMP/german.png" 2>/dev/null
[ -n "${LANGUAGE_SHOTS:-}" ] && cp "$TMP/german.png" "$LANGUAGE_SHOTS/"

echo "# the toolkit's file dialog, in German"
focus "$W"
xdotool key ctrl+o
if poll 10 has_dialog; then
    labels=$(dialog_field dialog-labels)
    dbuttons=$(dialog_field dialog-buttons)
    import -silent -window root "$TMP/german-open.png" 2>/dev/null
    [ -n "${LANGUAGE_SHOTS:-}" ] && cp "$TMP/german-open.png" "$LANGUAGE_SHOTS/"
    case "$dbuttons" in
    *Abbrechen*) pass "the file dialog's buttons read German" ;;
    *) fail "the file dialog's buttons read German" "$dbuttons" ;;
    esac
    case "$labels" in
    *Dateiname*) pass "the file dialog's labels read German" ;;
    *) fail "the file dialog's labels read German" "$labels" ;;
    esac
    xdotool key Escape
    poll 5 no_dialog_open
else
    fail "Ctrl+O opens the file dialog"
fi

echo "# F1 opens the German guide"
rm -f "$TMP/xdg-open.args"
focus "$W"
xdotool key F1
if poll 10 test -s "$TMP/xdg-open.args"; then
    check_eq "F1 hands the German guide to the opener" "Help.de.pdf" \
        "$(basename "$(sed 's|^file://||' "$TMP/xdg-open.args")")"
else
    fail "F1 starts the opener"
fi

echo "# the close question in German, answered by its letters"
close_asked alt+n
check_eq "the close question reads German" \
    "Der Inhalt von $DOC wurde geändert. Möchten Sie die Änderungen speichern?" "${QUESTION_LABELS:-}"
check_eq "its buttons read German" "Ja|Nein|Abbrechen" "${QUESTION_BUTTONS:-}"
if app_gone; then pass "Alt+N (Nein) ends the program"; else fail "Alt+N (Nein) ends the program"; fi
check_eq "Nein leaves the file as it was" "$(bytes_of_text "$ORIGINAL")" "$(bytes_of "$DOC")"
stop_app
launch "$DOC" || exit 1
close_asked alt+j
if app_gone; then pass "Alt+J (Ja) ends the program"; else fail "Alt+J (Ja) ends the program"; fi
check_eq "Ja saves the tick first" "$(bytes_of_text '1Brot\r\n1Eier\r\n0Milch\r\n')" "$(bytes_of "$DOC")"
stop_app

echo "# right to left in Hebrew"
export LANG=he_IL.UTF-8
launch "$DOC" || exit 1
edges=$(/usr/bin/python3 "$ATSPI" describe "$APP_PID" 2>/dev/null |
    sed -n 's/^button \(New checklist\|Exit\): \([0-9-]*\)$/\2/p' | tr '\n' ' ')
read -r new_x exit_x <<<"$edges"
if [[ "${new_x:-}" =~ ^[0-9]+$ && "${exit_x:-}" =~ ^[0-9]+$ ]] && [ "$new_x" -gt "$exit_x" ]; then
    pass "the tool bar starts at the right ($new_x > $exit_x)"
else
    fail "the tool bar starts at the right" "New at '${new_x:-}', Exit at '${exit_x:-}'"
fi
read -r bx _ _ _ <<<"$(field "extents Brot")"
wx=$(xdotool getwindowgeometry "$W" 2>/dev/null | sed -n 's/^ *Position: \([0-9]*\),.*/\1/p')
width=$(xdotool getwindowgeometry "$W" 2>/dev/null | sed -n 's/^ *Geometry: \([0-9]*\)x.*/\1/p')
if [[ "${bx:-}" =~ ^[0-9]+$ && "${wx:-}" =~ ^[0-9]+$ && "${width:-}" =~ ^[0-9]+$ ]] && [ "$bx" -gt $((wx + width / 2)) ]; then
    pass "the list's first column is at the right"
else
    fail "the list's first column is at the right" "Brot at '${bx:-}', window at '${wx:-}' width '${width:-}'"
fi
import -silent -window "$W" "$TMP/hebrew.png" 2>/dev/null
[ -n "${LANGUAGE_SHOTS:-}" ] && cp "$TMP/hebrew.png" "$LANGUAGE_SHOTS/"
stop_app

echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

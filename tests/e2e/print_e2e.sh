#!/usr/bin/env bash
# End-to-end test of printing: runs the real executable under its own Xvfb,
# prints from the File menu through the real print dialog into a PDF file
# (Qt's PDF output, chosen when no printer is installed) and reads the file
# back with poppler's tools.
#
# Usage: print_e2e.sh <path to tickora>
set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_program print_e2e.sh "${1:-}"
need_tools Xvfb xdotool xdpyinfo import pdftotext pdfinfo pdftoppm timeout
e2e_begin print-e2e

isolate_user
mkdir -p "$TMP/cwd"
# No print server: the dialog offers Qt's PDF output alone.
export CUPS_SERVER="$TMP/no-cups-server"

snap() { import -silent -window "$1" "rgb:$2" 2>/dev/null; }
is_still() {
    snap "$1" "$TMP/still-a.rgb" || return 1
    sleep 0.15
    snap "$1" "$TMP/still-b.rgb" && cmp -s "$TMP/still-a.rgb" "$TMP/still-b.rgb"
}
wait_settled() { poll 10 is_still "$1"; }

# wait_window <title>: waits for the window, gives it the keyboard, leaves its id in D.
D=
wait_window() {
    D=
    poll 10 has_window_titled "$1" || return 1
    D=$(window_titled "$1")
    focus "$D"
    wait_settled "$D"
}

# file_menu <key>: opens the File menu of window $W with Alt+F and chooses the entry <key>.
file_menu() {
    focus "$W"
    local before
    before=$(app_windows | wc -l)
    xdotool key alt+f
    poll 10 more_windows_than "$before" || { fail "the File menu opens with Alt+F"; return 1; }
    xdotool key "$1"
}

# print_dialog_answers <key>: File > Print, then the key in the print dialog.
print_dialog_answers() {
    file_menu p || return 1
    if ! wait_window "Print"; then
        fail "File > Print shows the print dialog" "no window titled 'Print'"
        return 1
    fi
    pass "File > Print shows the print dialog"
    xdotool key "$1"
    poll 10 no_window_titled "Print" || fail "the print dialog closes after $1"
}

pdf_complete() { pdfinfo "$1" >/dev/null 2>&1; }

start_xvfb 72 79 || exit 1

DOC="$TMP/shop.tkr"
printf '0Milk\r\n1Bread\r\n0Eggs\r\n1Tea with lemon\r\n0Jam\r\n' >"$DOC"
PDF="$HOME/print.pdf" # the dialog's proposal when the working folder lies outside the home folder

(cd "$TMP/cwd" && exec "$EXE" "$DOC") >>"$TMP/program-output.txt" 2>&1 &
APP_PID=$!
if ! poll 20 has_window_titled "$DOC - Tickora"; then
    fail "the main window shows the document" "no window titled '$DOC - Tickora'"
    exit 1
fi
W=$(window_titled "$DOC - Tickora")
wait_settled "$W"

# --- 1. Print the document through the dialog's PDF output.
echo "# 1. print a document into a PDF file"
if print_dialog_answers Return; then
    if poll 20 pdf_complete "$PDF"; then
        pass "printing writes $PDF"
        check_eq "one page" "1" "$(pdfinfo "$PDF" | sed -n 's/^Pages: *//p')"
        check_eq "the page: heading with the window caption, then the captions in the order shown" \
            "$DOC - Tickora Page 1/1|Bread|Eggs|Jam|Milk|Tea with lemon" \
            "$(pdftotext "$PDF" - | sed '/^\s*$/d; s/\f//' | paste -sd '|')"
        # Something is drawn in the strip left of the captions, below the
        # heading: the boxes and crosses.
        pdftoppm -png -r 50 -f 1 -l 1 -x 0 -y 20 -W 8 -H 60 "$PDF" "$TMP/boxes"
        dark=$(convert "$TMP/boxes-1.png" -threshold 50% -format '%[fx:round(mean*1000)]' info: 2>/dev/null)
        if [ -n "$dark" ] && [ "$dark" -lt 1000 ]; then
            pass "boxes are drawn left of the captions"
        else
            fail "boxes are drawn left of the captions" "the strip left of the captions is blank ($dark)"
        fi
    else
        fail "printing writes $PDF" "$(ls -la "$HOME" 2>&1)"
    fi
fi

# --- 2. A cancelled dialog prints nothing.
echo "# 2. cancel the print dialog"
rm -f "$PDF"
if print_dialog_answers Escape; then
    sleep 1
    check_eq "no file after Cancel" "" "$(ls "$HOME"/*.pdf 2>/dev/null)"
    has_window_titled "Error" && fail "no message after Cancel" "an 'Error' window is open"
fi

# --- 3. An empty list: the dialog first, then the refusal with one Cancel button.
echo "# 3. print an empty list"
file_menu n
poll 10 has_window_titled "Untitled.tkr - Tickora" || poll 5 has_window_titled "Tickora"
if print_dialog_answers Return; then
    if wait_window "Error"; then
        pass "an empty list is refused after the dialog"
        xdotool key Escape
        poll 10 no_window_titled "Error" && pass "Escape closes the refusal" || fail "Escape closes the refusal"
    else
        fail "an empty list is refused after the dialog" "no window titled 'Error'"
    fi
    check_eq "no file for an empty list" "" "$(ls "$HOME"/*.pdf 2>/dev/null)"
fi

# --- 4. Exit.
file_menu x
if poll 15 app_gone; then
    rc=0
    wait "$APP_PID" || rc=$?
    APP_PID=
    check_eq "File > Exit ends the program with status 0" 0 "$rc"
else
    fail "File > Exit ends the program"
fi

[ -s "$TMP/program-output.txt" ] && { echo "# program output:"; sed 's/^/#   /' "$TMP/program-output.txt"; }
echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

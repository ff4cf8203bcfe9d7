#!/usr/bin/env bash
# End-to-end test of the real executable: runs it under its own Xvfb and
# drives it with xdotool the way a user would (keyboard only), then checks
# the files it writes: the document, the registry hive and the log.
#
# Usage: e2e_test.sh <path to tickora>
set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_program e2e_test.sh "${1:-}"
need_tools Xvfb openbox xdotool xdpyinfo xwininfo xprop import timeout
e2e_begin e2e

# ------------------------------------------------------------------ checks

# require <description> <expected> <actual>: a precondition of the test
# itself; reported only when it does not hold.
require() {
    [ "$2" == "$3" ] || fail "$1" "expected: '$2'" "actual:   '$3'"
}

# check_near <description> <expected> <actual> <tolerance>
check_near() {
    if [[ "$2" =~ ^-?[0-9]+$ && "$3" =~ ^-?[0-9]+$ ]] && [ $(($3 - $2)) -le "$4" ] && [ $(($2 - $3)) -le "$4" ]; then
        pass "$1"
    else
        fail "$1" "expected: $2 (within $4)" "actual:   $3"
    fi
}

# ------------------------------------------------------------------ the program

isolate_user
mkdir -p "$TMP/cwd"

HIVE="$XDG_CONFIG_HOME/Quarvel Works/registry.reg"

# launch [argument...]: starts the program in an empty working folder.
launch() {
    (cd "$TMP/cwd" && exec "$EXE" "$@") >>"$TMP/program-output.txt" 2>&1 &
    APP_PID=$!
}

# Prints the main window's id: the visible, non-popup window titled
# "Tickora" or "... - Tickora".
main_window() {
    local w name
    for w in $(app_windows); do
        name=$(xdotool getwindowname "$w" 2>/dev/null) || continue
        case "$name" in
        Tickora | *" - Tickora")
            is_popup "$w" || { echo "$w"; return 0; }
            ;;
        esac
    done
    return 1
}

has_main_window() { main_window >/dev/null; }
title_is() { [ "$(xdotool getwindowname "$1" 2>/dev/null)" == "$2" ]; }

snap() {
    import -silent -window "$1" "rgb:$2" 2>/dev/null
}

differs_from() {
    snap "$1" "$TMP/now.rgb" && ! cmp -s "$TMP/now.rgb" "$2"
}

# Two captures of the window a moment apart are the same.
is_still() {
    snap "$1" "$TMP/still-a.rgb" || return 1
    sleep 0.15
    snap "$1" "$TMP/still-b.rgb" && cmp -s "$TMP/still-a.rgb" "$TMP/still-b.rgb"
}

# wait_settled <window>: waits until the window stops repainting.
wait_settled() {
    poll 10 is_still "$1"
}

# start_app <description> [argument...]: launches the program and waits for
# its main window. Leaves its id in W.
W=
start_app() {
    local what=$1
    shift
    launch "$@"
    if poll 20 has_main_window; then
        W=$(main_window)
        wait_settled "$W"
        pass "$what: the main window appears"
        return 0
    fi
    W=
    fail "$what: the main window appears" "no window titled Tickora within 20 s"
    return 1
}

# expect_exit <description>: the program ends by itself, with status 0.
expect_exit() {
    if poll 15 app_gone; then
        local rc=0
        wait "$APP_PID" || rc=$?
        APP_PID=
        check_eq "$1: the program ends with status 0" 0 "$rc"
    else
        fail "$1: the program ends" "still running 15 s later"
        stop_app
    fi
}

# menu <key>: opens the File menu with Alt+F and chooses the entry with the
# mnemonic <key>.
menu() {
    W=$(main_window) || { fail "File menu: main window missing"; return 1; }
    focus "$W"
    local before
    before=$(app_windows | wc -l)
    xdotool key alt+f
    if ! poll 10 more_windows_than "$before"; then
        fail "File menu opens with Alt+F"
        return 1
    fi
    xdotool key "$1"
}
dialog_or_warning() { has_window_titled "$1" || has_window_titled "Warning"; }
exited_or_asked() { app_gone || has_window_titled "Warning"; }

# add_item <caption>: Insert adds "New Item" and opens its editor; the
# caption replaces the text, Return ends the edit.
add_item() {
    W=$(main_window) || { fail "add item $1: main window missing"; return 1; }
    focus "$W"
    snap "$W" "$TMP/before-insert.rgb"
    xdotool key Insert
    # The typed text must reach the editor, not the list: wait until the
    # window shows the new item and has finished repainting.
    if ! poll 10 differs_from "$W" "$TMP/before-insert.rgb"; then
        fail "Insert adds an item" "the window did not change"
        return 1
    fi
    wait_settled "$W"
    xdotool type --delay 20 "$1"
    xdotool key Return
    wait_settled "$W"
}

# wait_dialog <title>: waits for the dialog and gives it the keyboard.
D=
wait_dialog() {
    if poll 10 has_window_titled "$1"; then
        D=$(window_titled "$1")
        focus "$D"
        wait_settled "$D"
        return 0
    fi
    D=
    return 1
}

# save_as <path>: fills in the save dialog, which is already on its way.
save_as() {
    if ! wait_dialog "Save As"; then
        fail "the save dialog appears" "no window titled 'Save As'"
        return 1
    fi
    pass "the save dialog appears"
    # The file name field has the focus with the proposed name selected.
    xdotool type --delay 20 "$1"
    xdotool key Return
    poll 10 no_window_titled "Save As" || fail "the save dialog closes after Return"
}

# The bytes of a file, or of the printf format $1 with bytes_of_text, as
# od shows them.
bytes_shown() { od -An -c | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
bytes_of() { bytes_shown 2>/dev/null <"$1"; }
bytes_of_text() { printf "$1" | bytes_shown; }

# The geometry of a window as "x y width height".
geometry_of() {
    local G_X= G_Y= G_WIDTH= G_HEIGHT=
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/G_&/p')"
    echo "${G_X:-?} ${G_Y:-?} ${G_WIDTH:-?} ${G_HEIGHT:-?}"
}

# ------------------------------------------------------------------ run

start_xvfb 90 120 || exit 1
STARTED=$SECONDS
touch "$TMP/start-marker"

DOC="$TMP/shop.tkr"
# The placement set in scenario 2, as the window reported it.
GX=213 GY=131 GW=643 GH=421
BLANK_DOC="$TMP/my list.tkr"

# --- 1. New document, two items, Save through the save dialog.
echo "# 1. create and save a document"
if start_app "start without arguments"; then
    check_eq "title at start" "Tickora" "$(xdotool getwindowname "$W")"
    add_item "Milk"
    # The first edit refreshes the view, which names the untitled document.
    poll 10 title_is "$W" "Untitled.tkr - Tickora"
    check_eq "title after the first edit" "Untitled.tkr - Tickora" "$(xdotool getwindowname "$W")"
    add_item "Bread"
    menu s && save_as "$DOC"
    poll 10 title_is "$W" "$DOC - Tickora"
    check_eq "title after Save" "$DOC - Tickora" "$(xdotool getwindowname "$W")"
    check_eq "document bytes: items in alphabetical order, CR LF line ends" \
        "$(bytes_of_text '0Bread\r\n0Milk\r\n')" \
        "$(bytes_of "$DOC")"

    # The log goes beside the executable, or to the state folder when that
    # folder is not writable; each refresh writes a time-stamped "E" line that ends in CR LF.
    if [ -w "$(dirname "$EXE")" ]; then LOG="$(dirname "$EXE")/DebugLog.Txt"; else LOG="$XDG_STATE_HOME/Tickora/DebugLog.Txt"; fi
    if [ -n "$(find "$LOG" -newer "$TMP/start-marker" 2>/dev/null)" ] &&
        grep -Eq '^[0-9]{2} [A-Z][a-z]{2} [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} E'$'\r''$' "$LOG"; then
        pass "the log $LOG receives time-stamped refresh lines"
    else
        fail "the log $LOG receives time-stamped refresh lines" "$(tail -n 3 "$LOG" 2>&1)"
    fi

    # --- 2. Placement and recent files are stored when the window closes.
    echo "# 2. placement stored at exit"
    xdotool windowmove --sync "$W" "$GX" "$GY" >/dev/null 2>&1
    xdotool windowsize --sync "$W" "$GW" "$GH" >/dev/null 2>&1
    wait_settled "$W"
    read -r GX GY GW GH <<<"$(geometry_of "$W")"
    require "the window took the new placement" "213 131 643 421" "$GX $GY $GW $GH"
    menu x
    expect_exit "File > Exit"
    check_near "hive _Left" "$GX" "$(reg_value Form1 _Left)" 30
    check_near "hive _Top" "$GY" "$(reg_value Form1 _Top)" 30
    check_near "hive _Width" "$GW" "$(reg_value Form1 _Width)" 4
    check_near "hive _Height" "$GH" "$(reg_value Form1 _Height)" 4
    check_eq "hive chkStayOnTop in the toolbar's section" "0" "$(reg_value Form1.Dock971.Toolbar971 chkStayOnTop)"
    check_eq "chkStayOnTop is not in the window's own section" "" "$(reg_value Form1 chkStayOnTop)"
    check_eq "recent files F0 is the saved document" "$DOC" "$(reg_value Form1_MRU F0)"
fi
stop_app

# --- 3. The document on the command line, placement restored.
echo "# 3. start with the document as argument"
if start_app "start with $DOC" "$DOC"; then
    poll 10 title_is "$W" "$DOC - Tickora"
    check_eq "title names the document" "$DOC - Tickora" "$(xdotool getwindowname "$W")"
    read -r X Y WD HT <<<"$(geometry_of "$W")"
    check_near "restored left" "$GX" "$X" 3
    check_near "restored top" "$GY" "$Y" 3
    check_near "restored width" "$GW" "$WD" 3
    check_near "restored height" "$GH" "$HT" 3
    menu x
    expect_exit "exit after a load"
    check_eq "the document is unchanged by loading and closing" \
        "$(bytes_of_text '0Bread\r\n0Milk\r\n')" "$(bytes_of "$DOC")"
fi
stop_app

# --- 4. The recent-file entry opens the document.
echo "# 4. recent-file entry"
if start_app "start without arguments"; then
    check_eq "title before choosing the entry" "Tickora" "$(xdotool getwindowname "$W")"
    menu 1
    poll 10 title_is "$W" "$DOC - Tickora"
    check_eq "File > 1 opens the recent document" "$DOC - Tickora" "$(xdotool getwindowname "$W")"
    menu x
    expect_exit "exit after a recent-file open"
    check_eq "the chosen entry is back at the top" "$DOC" "$(reg_value Form1_MRU F0)"
    check_eq "and is listed once" "" "$(reg_value Form1_MRU F1)"
fi
stop_app

# --- 5. The stay-on-top box is restored and stored again; a path with a blank.
echo "# 5. stay on top restored; a document path with a blank"
if grep -q '^"chkStayOnTop"="0"' "$HIVE" 2>/dev/null; then
    sed -i 's/^"chkStayOnTop"="0"/"chkStayOnTop"="1"/' "$HIVE"
    require "hive edited by hand to tick the box" "1" "$(reg_value Form1.Dock971.Toolbar971 chkStayOnTop)"
else
    fail "the hive holds chkStayOnTop \"0\" to edit" "$(cat "$HIVE" 2>&1)"
fi
if start_app "start with the box ticked in the hive"; then
    menu x
    expect_exit "exit with the box ticked"
    check_eq "the restored box is stored again" "1" "$(reg_value Form1.Dock971.Toolbar971 chkStayOnTop)"
fi
stop_app
cp "$DOC" "$BLANK_DOC"
if start_app "start with a path holding a blank" "$BLANK_DOC"; then
    poll 10 title_is "$W" "$BLANK_DOC - Tickora"
    check_eq "title names the whole path" "$BLANK_DOC - Tickora" "$(xdotool getwindowname "$W")"
    menu x
    expect_exit "exit after loading the path with a blank"
    check_eq "recent files: the newest document first" "$BLANK_DOC" "$(reg_value Form1_MRU F0)"
    check_eq "recent files: the older document second" "$DOC" "$(reg_value Form1_MRU F1)"
fi
stop_app
if start_app "start with a missing document" "$TMP/missing.tkr"; then
    # No message: Exit reaches the main window and ends the program.
    check_eq "title stays the program's name" "Tickora" "$(xdotool getwindowname "$W")"
    menu x
    expect_exit "exit after a missing document"
    check_eq "a missing document does not enter the recent files" "$BLANK_DOC" "$(reg_value Form1_MRU F0)"
fi
stop_app

# --- 6. Unsaved changes: Cancel keeps the window, No closes without writing.
echo "# 6. close with unsaved changes"
cp "$DOC" "$TMP/shop.before"
cp "$BLANK_DOC" "$TMP/blank.before"
if start_app "start without arguments"; then
    add_item "Eggs"
    menu x
    if wait_dialog "Warning"; then
        pass "Exit with unsaved changes asks first (dialog 'Warning')"
        xdotool key Escape
        if poll 10 no_window_titled "Warning"; then
            pass "Escape closes the question"
        else
            fail "Escape closes the question"
        fi
        wait_settled "$W"
        if kill -0 "$APP_PID" 2>/dev/null && has_main_window; then
            pass "after Escape (Cancel) the program and its window are still there"
        else
            fail "after Escape (Cancel) the program and its window are still there"
        fi
        check_eq "title unchanged after Cancel" "Untitled.tkr - Tickora" "$(xdotool getwindowname "$W" 2>/dev/null)"
        menu x
        if wait_dialog "Warning"; then
            pass "Exit asks again"
            xdotool key alt+n
            expect_exit "answer No"
        else
            fail "Exit asks again" "no window titled 'Warning'"
        fi
    else
        fail "Exit with unsaved changes asks first (dialog 'Warning')" "no window titled 'Warning'"
    fi
    check_eq "No writes no document" "" \
        "$(find "$TMP" "$HOME" -name '*.tkr' ! -path "$DOC" ! -path "$BLANK_DOC" 2>/dev/null)"
    if cmp -s "$DOC" "$TMP/shop.before" && cmp -s "$BLANK_DOC" "$TMP/blank.before"; then
        pass "the earlier documents are untouched"
    else
        fail "the earlier documents are untouched"
    fi
fi
stop_app

# --- 7. Unsaved changes: Yes saves the untitled document through the dialog.
echo "# 7. close with unsaved changes, answer Yes"
EGGS="$TMP/eggs.tkr"
if start_app "start without arguments"; then
    add_item "Eggs"
    menu x
    if wait_dialog "Warning"; then
        xdotool key alt+y
        save_as "$EGGS"
        expect_exit "answer Yes and save"
        check_eq "Yes wrote the document" "$(bytes_of_text '0Eggs\r\n')" "$(bytes_of "$EGGS")"
        check_eq "the saved document heads the recent files" "$EGGS" "$(reg_value Form1_MRU F0)"
    else
        fail "Exit with unsaved changes asks first (dialog 'Warning')" "no window titled 'Warning'"
    fi
fi
stop_app

# --- 8. Yes, then the save dialog cancelled: nothing was saved, so the
# window stays open with its changes; No then closes it.
echo "# 8. close with unsaved changes, answer Yes, cancel the save dialog"
if start_app "start without arguments"; then
    add_item "Tea"
    menu x
    if wait_dialog "Warning"; then
        xdotool key alt+y
        if wait_dialog "Save As"; then
            xdotool key Escape
            poll 10 no_window_titled "Save As" || fail "Escape closes the save dialog"
            if app_gone; then
                fail "a cancelled save keeps the window open"
            else
                pass "a cancelled save keeps the window open"
                menu x
                if wait_dialog "Warning"; then
                    pass "the changes are still unsaved: Exit asks again"
                    xdotool key alt+n
                    expect_exit "answer No"
                else
                    fail "the changes are still unsaved: Exit asks again" "no window titled 'Warning'"
                fi
            fi
        else
            fail "Yes leads to the save dialog" "no window titled 'Save As'"
        fi
    else
        fail "Exit with unsaved changes asks first (dialog 'Warning')" "no window titled 'Warning'"
    fi
    check_eq "the cancelled save wrote no document" "" \
        "$(find "$TMP" "$HOME" -name '*.tkr' ! -path "$DOC" ! -path "$BLANK_DOC" ! -path "$EGGS" 2>/dev/null)"
fi
stop_app

# --- 9. Commands that would drop unsaved changes ask first; cancelled, the
# changes stay, and the Exit that follows asks again.
echo "# 9. commands that ask about unsaved changes first"
# keeps_changes <description> <File menu key> <first window> [<dialog after No>]
keeps_changes() {
    start_app "start without arguments" || return
    add_item "Jam"
    menu "$2" || return
    if ! wait_dialog "$3"; then
        fail "$1: the '$3' window opens" "no window titled '$3'"
        return
    fi
    pass "$1: the '$3' window opens"
    if [ -n "${4:-}" ]; then
        xdotool key alt+n
        if ! wait_dialog "$4"; then
            fail "$1: No leads to the '$4' dialog" "no window titled '$4'"
            return
        fi
    fi
    xdotool key Escape
    wait_settled "$(main_window)"
    menu x || return
    if wait_dialog "Warning"; then
        pass "$1: the changes are kept, Exit asks"
        xdotool key alt+n
        expect_exit "$1, then Exit and No"
    else
        fail "$1: the changes are kept, Exit asks" "no window titled 'Warning'"
    fi
}
keeps_changes "New" n "Warning"
stop_app
keeps_changes "Save of an untitled document, dialog cancelled" s "Save As"
stop_app
keeps_changes "Open, then No and the dialog cancelled" o "Warning" "Open"
stop_app
keeps_changes "Recent-file entry 1" 1 "Warning"
stop_app

# --- 10. Right after start the keyboard works in the list: Down goes to the
# first item and Space ticks it; no tool bar button takes the keys.
echo "# 10. tick the first item from the keyboard right after start"
KEYS_DOC="$TMP/keys.tkr"
printf '0Bread\r\n0Milk\r\n' >"$KEYS_DOC"
other_windows() {
    local w
    for w in $(app_windows); do
        [ "$w" != "$W" ] && ! is_popup "$w" && echo "$w"
    done
}
keys_doc_is() { [ "$(bytes_of "$KEYS_DOC")" == "$1" ]; }
if start_app "start with a document" "$KEYS_DOC"; then
    focus "$W"
    xdotool key Down space
    wait_settled "$W"
    check_eq "Down and Space open no dialog" "" "$(other_windows)"
    # The tick changed the document: Exit asks, and Yes saves it.
    menu x
    if wait_dialog "Warning"; then
        pass "Exit after a keyboard tick asks about the changes"
        xdotool key alt+y
    else
        fail "Exit after a keyboard tick asks about the changes" "no window titled 'Warning'"
    fi
    poll 5 keys_doc_is "$(bytes_of_text '1Bread\r\n0Milk\r\n')"
    check_eq "the first item is ticked and saved" "$(bytes_of_text '1Bread\r\n0Milk\r\n')" "$(bytes_of "$KEYS_DOC")"
    expect_exit "exit after the keyboard tick"
fi
stop_app

# --- 11. Alt+F4 (under a window manager) while an item's new name is still
# being typed: the name changes the document, so closing asks, and Yes
# saves it. A rename of a saved document is the case that shows it: a new
# item marks the document before, and a question's window takes the focus
# from the editor, which stores the name by itself.
echo "# 11. close with Alt+F4 while the item editor is open"
TYPED="$TMP/typed.tkr"
printf '0Bread\r\n0Milk\r\n' >"$TYPED"
openbox --sm-disable >"$TMP/openbox.log" 2>&1 &
WM_PID=$!
e2e_cleanup_more() { [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null; }
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
poll 10 wm_running || fail "openbox runs" "$(head -c 500 "$TMP/openbox.log")"
if start_app "start with a document" "$TYPED"; then
    poll 10 title_is "$W" "$TYPED - Tickora"
    focus "$W"
    snap "$W" "$TMP/before-edit.rgb"
    # Down goes to the first item, F2 opens its editor with the text selected.
    xdotool key Down F2
    poll 10 differs_from "$W" "$TMP/before-edit.rgb" || fail "F2 opens the editor" "the window did not change"
    wait_settled "$W"
    xdotool type --delay 20 "Butter"
    wait_settled "$W"
    xdotool key alt+F4
    if wait_dialog "Warning"; then
        pass "Alt+F4 with a name being typed asks about the changes"
        xdotool key alt+y
        expect_exit "Alt+F4 with the editor open, answer Yes"
    else
        fail "Alt+F4 with a name being typed asks about the changes" "no window titled 'Warning'"
    fi
    check_eq "the name being typed is saved" "$(bytes_of_text '0Butter\r\n0Milk\r\n')" "$(bytes_of "$TYPED")"
fi
stop_app
kill "$WM_PID" 2>/dev/null
wait "$WM_PID" 2>/dev/null
WM_PID=

echo "# run time $((SECONDS - STARTED)) s"
[ -s "$TMP/program-output.txt" ] && { echo "# program output:"; sed 's/^/#   /' "$TMP/program-output.txt"; }
echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

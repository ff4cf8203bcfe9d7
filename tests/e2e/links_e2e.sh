#!/usr/bin/env bash
# End-to-end test of symbolic links in the program's own folders: the log
# (DebugLog.Txt in the state folder) is a link to a long file of the user's,
# and once the program has written its recovery file, that file or its
# `.path` file is replaced by a link to another file of the user's. The real
# program runs as an ordinary user under its own Xvfb, read by a screen
# reader over the user's own accessibility bus, through a session of edits,
# each kept for recovery, a Save and Exit.
#
# Every file a link points at must stay as it was, byte for byte (a link
# followed would get the checklist, or the log's lines and then a cut to the
# last 20 KB), and every link must still be there, pointing where it did. The
# link in the recovery folder is reported: in the log and in the status bar.
#
# Usage: links_e2e.sh <path to tickora>
set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_program links_e2e.sh "${1:-}"
need_tools Xvfb xdotool xdpyinfo timeout cmp dbus-daemon dbus-send /usr/libexec/at-spi-bus-launcher
need_pyatspi

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ATSPI="$HERE/atspi.py"
e2e_begin links

isolate_ordinary_user
EXE=$(user_program "$EXE")
ATSPI=$(user_program "$ATSPI")
start_xvfb 180 189 || exit 1
start_reader_bus || exit 1
mkdir -p "$TMP/docs" "$TMP/originals"
give_to_user "$TMP/docs"

NOTE="Unsaved changes cannot be kept for recovery"

field() { as_user /usr/bin/python3 "$ATSPI" describe "$APP_PID" 2>>"$TMP/describe.log" | sed -n "s/^$1: //p"; }
status_has_note() { field status | grep -qF "|$NOTE"; }
no_error() { no_window_titled "Error"; }

# The user's own files the links point at, and a copy of each out of their
# reach to compare with: a journal longer than the log is ever kept (a log
# that follows its link cuts it to the last 20 KB), and notes in the
# document format's own line ends.
make_targets() {
    local i
    for i in $(seq 1 800); do printf 'Journal line %04d: nothing to do with any checklist\n' "$i"; done >"$HOME/journal.txt"
    printf '1Call the bank\r\n0Water the plants\r\n' >"$HOME/notes.tkr"
    give_to_user "$HOME/journal.txt" "$HOME/notes.tkr"
    cp "$HOME/journal.txt" "$HOME/notes.tkr" "$TMP/originals/"
}

# the_same <description> <file>: byte for byte as the copy kept of it.
the_same() {
    if cmp -s "$TMP/originals/$(basename "$2")" "$2"; then
        pass "$1"
    else
        fail "$1" "$(ls -la "$2")" "$(head -c 200 "$2" | od -c | head -3)"
    fi
}
# still_link <description> <link> <target>
still_link() {
    if [ -L "$2" ] && [ "$(readlink "$2")" == "$3" ]; then
        pass "$1"
    else
        fail "$1" "$(ls -la "$2" 2>&1)"
    fi
}

# round <suffix>: the recovery file's own <suffix> file (.tkr or .path)
# becomes a link to the notes once it is written.
round() {
    local suffix=$1 name=${1#.}
    export XDG_STATE_HOME="$TMP/state-$name" XDG_CONFIG_HOME="$TMP/config-$name"
    local own="$XDG_STATE_HOME/Tickora" doc="$TMP/docs/$name.tkr" out="$TMP/output-$name.txt"
    local recovery="$own/recovery"
    echo "# the recovery file's $suffix"
    make_targets
    mkdir -p "$own" "$XDG_CONFIG_HOME"
    chmod 700 "$own"
    ln -s "$HOME/journal.txt" "$own/DebugLog.Txt"
    printf '1Milk\r\n0Bread\r\n' >"$doc"
    give_to_user "$XDG_STATE_HOME" "$XDG_CONFIG_HOME" "$doc"
    # Where the user can write beside the executable, the log lies there,
    # out of reach of the link.
    LOG_FILE=
    if as_user test -w "$(dirname "$EXE")"; then
        echo "# the log lies beside the executable: its link is not met"
        log_mark "$(dirname "$EXE")/DebugLog.Txt"
    fi
    # What the log got: standard error, once the link is refused.
    logged() { cat "$out"; [ -z "$LOG_FILE" ] || log_since_mark; }

    (cd "$TMP" && exec "${AS_USER[@]}" "$EXE" "$doc") >"$out" 2>&1 &
    APP_PID=$!
    if ! poll 20 has_window_titled "$doc - Tickora"; then
        fail "$suffix: the document opens" "no window titled '$doc - Tickora'" "$(tail -3 "$out")"
        stop_app
        return
    fi
    local w
    w=$(window_titled "$doc - Tickora")
    sleep 0.5
    if no_error; then pass "$suffix: the program starts without an error"; else fail "$suffix: the program starts without an error"; fi

    # The first change is written for recovery as usual.
    focus "$w"
    xdotool key Insert
    sleep 0.5
    xdotool type --delay 20 "Tea"
    xdotool key Return
    recovery_written() { grep -qs '^0Tea' "$recovery"/*.tkr; }
    if ! poll 15 recovery_written; then
        fail "$suffix: the first change is kept for recovery" "$(ls -la "$recovery" 2>&1)"
        stop_app
        return
    fi
    pass "$suffix: the first change is kept for recovery"
    check_eq "$suffix: the recovery folder the program made is the user's alone" "700 $USER_ID" "$(stat -c '%a %u' "$recovery")"
    local file
    file=$(ls "$recovery"/*"$suffix" | head -1)
    as_user ln -sfn "$HOME/notes.tkr" "$file"

    # A session of changes, each one's recovery write tried before the next.
    local caption last=Tea attempts=0
    tried() { [ "$(logged | grep -c "not written for recovery")" -ge "$1" ]; }
    for caption in Jam Rice Salt Oats; do
        focus "$w"
        xdotool key Insert
        sleep 0.3
        xdotool type --delay 20 "$caption"
        xdotool key Return
        last=$caption
        attempts=$((attempts + 1))
        poll 15 tried "$attempts" || break
        # Ticks between the writes, each one logged.
        xdotool key Home space Home space Home space Home space Home space
    done
    check_eq "$suffix: each change's recovery write is refused" "$attempts" "$(logged | grep -c "not written for recovery")"
    if logged | grep "not written for recovery" | head -1 | grep -q "symbolic link"; then
        pass "$suffix: the log says the file is a link"
    else
        fail "$suffix: the log says the file is a link" "$(logged | grep "recovery" | head -2)"
    fi
    if status_has_note; then
        pass "$suffix: the status bar says the changes cannot be kept for recovery"
    else
        fail "$suffix: the status bar says the changes cannot be kept for recovery" "status: $(field status)"
    fi
    if no_error; then pass "$suffix: the session goes without an error"; else fail "$suffix: the session goes without an error"; fi

    focus "$w"
    file_menu s
    doc_holds_last() { grep -qs "^0$last" "$doc"; }
    if poll 10 doc_holds_last; then pass "$suffix: Save writes the document"; else fail "$suffix: Save writes the document"; fi
    exit_app "$suffix: Exit after Save"

    the_same "$suffix: the notes the link in the recovery folder points at are unchanged" "$HOME/notes.tkr"
    still_link "$suffix: the link in the recovery folder is left as it was" "$file" "$HOME/notes.tkr"
    the_same "$suffix: the journal the log's link points at is unchanged" "$HOME/journal.txt"
    still_link "$suffix: the log's link is left as it was" "$own/DebugLog.Txt" "$HOME/journal.txt"
    if [ -z "$LOG_FILE" ]; then
        check_eq "$suffix: the log says once that it cannot be written" 1 "$(grep -c ": the log .* cannot be written" "$out")"
    fi
}

round .tkr
round .path

echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

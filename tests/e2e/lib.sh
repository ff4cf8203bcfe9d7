# Shared by the end-to-end scripts. A script sources this, then calls
# e2e_begin with its name. A script may define e2e_cleanup_more (run at exit
# once the program and the X server are stopped) and may define its own versions of the window helpers after sourcing.

# e2e_program <script name> <its first argument>: EXE, the program under
# test, as an absolute path; a missing or unrunnable one ends the script.
e2e_program() {
    EXE=${2:-}
    [ -n "$EXE" ] || { echo "usage: $1 <path to tickora>"; exit 2; }
    [ -x "$EXE" ] || { echo "FAIL: $EXE is not an executable"; exit 2; }
    EXE=$(cd "$(dirname "$EXE")" && pwd)/$(basename "$EXE")
}

# need_tools <command>...: ends the script when one is not installed.
need_tools() {
    local tool
    for tool; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 2; }
    done
}

# need_pyatspi: Debian's pyatspi, for Debian's python (another python3 may
# come first in PATH), which the accessibility checks read through.
need_pyatspi() {
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "FAIL: /usr/bin/python3 has no pyatspi (python3-pyatspi)"; exit 2; }
}

# e2e_begin <name>: the run's own folder $TMP, the counters, and the clean-up
# at exit: the program and the X server stopped, the folder removed (kept,
# without its raw screen grabs, when a check failed).
e2e_begin() {
    TMP=$(mktemp -d "${TMPDIR:-/tmp}/tickora-$1.XXXXXX")
    PASSED=0
    FAILED=0
    SHOT=0
    XVFB_PID=
    APP_PID=
    trap e2e_cleanup EXIT
    trap 'echo "interrupted (SIGINT)"; exit 130' INT
    trap 'echo "terminated (SIGTERM)"; exit 143' TERM
}

e2e_cleanup() {
    if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
        kill "$APP_PID" 2>/dev/null
        sleep 0.2
        kill -9 "$APP_PID" 2>/dev/null
    fi
    if [ -n "$XVFB_PID" ] && kill -0 "$XVFB_PID" 2>/dev/null; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    fi
    [ -n "$READER_BUS_PIDS" ] && stop_reader_bus
    declare -F e2e_cleanup_more >/dev/null && e2e_cleanup_more
    if [ "$FAILED" -eq 0 ]; then
        rm -rf "$TMP"
    else
        rm -f "$TMP"/*.rgb
        echo "Files of the failed run are kept in $TMP"
    fi
}

# isolate_user: everything the program writes goes below $TMP, and no desktop
# session of the machine's changes how it looks or behaves.
isolate_user() {
    export HOME="$TMP/home" XDG_CONFIG_HOME="$TMP/config" XDG_STATE_HOME="$TMP/state" XDG_RUNTIME_DIR="$TMP/runtime"
    export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 NO_AT_BRIDGE=1
    unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
    unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION KDE_SESSION_VERSION GNOME_DESKTOP_SESSION_ID
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

pass() {
    PASSED=$((PASSED + 1))
    echo "ok   - $1"
}

screenshot() {
    SHOT=$((SHOT + 1))
    local f="$TMP/failure-$SHOT.png"
    if [ -n "${DISPLAY:-}" ] && import -silent -window root "$f" 2>/dev/null; then
        echo "      screenshot: $f"
    fi
}

# fail <description> [detail lines...]: reports a failed check, with a
# picture of the screen when there is one.
fail() {
    FAILED=$((FAILED + 1))
    echo "FAIL - $1"
    shift
    local line
    for line in "$@"; do echo "      $line"; done
    screenshot
}

# check_eq <description> <expected> <actual>
check_eq() {
    if [ "$2" == "$3" ]; then pass "$1"; else fail "$1" "expected: '$2'" "actual:   '$3'"; fi
}

# poll <seconds> <command...>: runs the command every 0.1 s until it succeeds.
poll() {
    local deadline=$((SECONDS + $1))
    shift
    while :; do
        "$@" && return 0
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.1
    done
}

# start_xvfb <first> <last> [screen]: an X server of our own on the first
# free display between :first and :last (each script has its own range, so
# they can run side by side); sets DISPLAY. Fails when none is free.
start_xvfb() {
    local n screen=${3:-1280x1024x24}
    for n in $(seq "$1" "$2"); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -nolisten tcp -noreset -screen 0 "$screen" >"$TMP/xvfb-$n.log" 2>&1 &
        XVFB_PID=$!
        if poll 10 xdpyinfo -display ":$n" >/dev/null 2>&1 && kill -0 "$XVFB_PID" 2>/dev/null; then
            export DISPLAY=":$n"
            echo "# Xvfb on $DISPLAY, files in $TMP"
            return 0
        fi
        # Another server took the display in the meantime: try the next one.
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
        XVFB_PID=
    done
    fail "Xvfb starts" "no free display between :$1 and :$2"
    return 1
}

app_gone() { ! kill -0 "$APP_PID" 2>/dev/null; }

# stop_app: ends the program, by force after 5 s (a failed check may leave it
# running), and waits for it.
stop_app() {
    if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
        kill "$APP_PID" 2>/dev/null
        poll 5 app_gone || kill -9 "$APP_PID" 2>/dev/null
    fi
    [ -n "$APP_PID" ] && wait "$APP_PID" 2>/dev/null
    APP_PID=
}

# The main window: the visible window titled "Tickora" or "<file> - Tickora".
main_window() { xdotool search --onlyvisible --name '(^| - )Tickora$' 2>/dev/null | head -1; }
has_main_window() { [ -n "$(main_window)" ]; }

is_popup() { xwininfo -id "$1" 2>/dev/null | grep -q 'Override Redirect State: yes'; }
title_of() { xdotool getwindowname "$1" 2>/dev/null; }

# find_main: the main window, the program's one visible window titled
# Tickora at start, into MAIN.
MAIN=
find_main() {
    local w
    for w in $(app_windows); do
        [ "$(title_of "$w")" == "Tickora" ] && ! is_popup "$w" && { MAIN=$w; return 0; }
    done
    return 1
}

# find_dialog: the About dialog into DLG, a visible, non-popup window other
# than the main window; its caption is the product title, like the main
# window's.
DLG=
find_dialog() {
    local w
    for w in $(app_windows); do
        [ "$w" != "$MAIN" ] && ! is_popup "$w" && [ "$(title_of "$w")" == "Tickora" ] && { DLG=$w; return 0; }
    done
    return 1
}
no_dialog() { ! find_dialog; }

# focus <window>: gives the window the keyboard.
focus() { timeout 5 xdotool windowfocus --sync "$1" >/dev/null 2>&1; }

# The program's visible top-level windows (menus and dialogs included).
app_windows() { xdotool search --onlyvisible --class tickora 2>/dev/null; }

# Prints the id of the visible window whose title is exactly $1.
window_titled() {
    local w
    for w in $(app_windows); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" == "$1" ] && { echo "$w"; return 0; }
    done
    return 1
}
has_window_titled() { window_titled "$1" >/dev/null; }
no_window_titled() { ! has_window_titled "$1"; }
more_windows_than() { [ "$(app_windows | wc -l)" -gt "$1" ]; }

# file_menu <key>: opens the File menu of the focused window and chooses
# the item of that accelerator key.
file_menu() {
    local before
    before=$(app_windows | wc -l)
    xdotool key alt+f
    # The menu is a window of its own: wait until it is open, however busy
    # the machine, so the key chooses its item instead of going to the list.
    poll 5 more_windows_than "$before" || sleep 0.4
    xdotool key "$1"
}

# exit_app <description>: File, Exit from the keyboard in the window of
# APP_PID; the program must end by itself, with status 0.
exit_app() {
    # The window of this instance, where another one's may lie on top.
    local own
    own=$(xdotool search --all --onlyvisible --pid "$APP_PID" --name '(^| - )Tickora$' 2>/dev/null | head -1)
    focus "${own:-$(main_window)}"
    file_menu x
    if poll 15 app_gone; then
        wait "$APP_PID"
        check_eq "$1: the program ends with status 0" 0 "$?"
    else
        fail "$1: the program ends" "still running 15 s later"
        kill -9 "$APP_PID" 2>/dev/null
        wait "$APP_PID" 2>/dev/null
    fi
    APP_PID=
}

# log_mark <log file>: from here on, log_since_mark prints only the lines
# added to that log. The program cuts its log to the last 20,000 bytes when
# it grows past them, so a byte offset taken before a run can lie past the
# end of the file afterwards (the log in the build folder grows with every
# run the machine ever made); a line of our own marks the place instead. A
# log whose folder does not exist yet is new: all of it is this run's.
LOG_FILE=
LOG_MARK=
log_mark() {
    LOG_FILE=$1
    LOG_MARK="--- end-to-end run $$ $RANDOM $(date +%s%N) ---"
    [ -d "$(dirname "$LOG_FILE")" ] && printf '%s\r\n' "$LOG_MARK" >>"$LOG_FILE"
}
log_since_mark() {
    [ -f "$LOG_FILE" ] || return 0
    awk -v m="$LOG_MARK" '{ line = $0; sub(/\r$/, "", line) }
        seen { print; next }
        line == m { seen = 1 }
        { kept[NR] = $0 }
        END { if (!seen) for (i = 1; i <= NR; i++) print kept[i] }' "$LOG_FILE"
}

# The program's key in its settings file.
PRODUCT_KEY='HKEY_CURRENT_USER\Software\Quarvel Works\Tickora_Manager'

# reg_value <subkey of the product key> <value name>: the string value as
# stored in the settings file $HIVE, unescaped; empty when absent.
reg_value() {
    [ -f "$HIVE" ] || return 0
    SECTION="[$PRODUCT_KEY\\$1]" NAME="\"$2\"=\"" awk '
        BEGIN { sec = ENVIRON["SECTION"]; name = ENVIRON["NAME"] }
        { sub(/\r$/, "") }
        /^\[/ { inside = ($0 == sec); next }
        inside && index($0, name) == 1 && /"$/ {
            v = substr($0, length(name) + 1)
            v = substr(v, 1, length(v) - 1)
            out = ""
            for (i = 1; i <= length(v); i++) {
                c = substr(v, i, 1)
                if (c == "\\") { i++; c = substr(v, i, 1) }
                out = out c
            }
            print out
            exit
        }' "$HIVE"
}

# ------------------------------------------------------- an ordinary user

# Root passes over file modes: to root a read-only folder is not one, and a
# file of another user is its own. Scripts about what the program does
# without the right to write run it as an ordinary user: run by root, as
# nobody (TICKORA_E2E_USER names another); run by anyone else, as themselves.
USER_ID=
GROUP_ID=
# The command that runs what follows it as that user, in the same process
# (setpriv execs it): `exec "${AS_USER[@]}" program` keeps the program's own
# process id for $!. Empty when the script is not root.
AS_USER=()

# as_user <command...>: runs the command as the ordinary user.
as_user() { "${AS_USER[@]}" "$@"; }

# give_to_user <path...>: what the script made there becomes the user's.
give_to_user() {
    [ "$(id -u)" -eq 0 ] || return 0
    chown -R "$USER_ID:$GROUP_ID" "$@"
}

# isolate_ordinary_user: isolate_user, for the ordinary user: $TMP is open
# to them, and their home and XDG folders are theirs. Ends the script when
# they cannot write their home. See user_program for the program itself.
isolate_ordinary_user() {
    isolate_user
    if [ "$(id -u)" -ne 0 ]; then
        USER_ID=$(id -u)
        GROUP_ID=$(id -g)
    else
        command -v setpriv >/dev/null || { fail "setpriv is installed"; exit 2; }
        local who=${TICKORA_E2E_USER:-nobody}
        if ! USER_ID=$(id -u "$who" 2>/dev/null) || ! GROUP_ID=$(id -g "$who" 2>/dev/null); then
            fail "the user $who exists"
            exit 2
        fi
        AS_USER=(setpriv --reuid="$USER_ID" --regid="$GROUP_ID" --clear-groups --)
        chmod 755 "$TMP"
        give_to_user "$HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
    fi
    as_user test -w "$HOME" || { fail "user $USER_ID can write in $HOME" "a folder above it is closed to them"; exit 1; }
    user_suppressions
    echo "# the program runs as user $USER_ID"
}

# user_suppressions: in the sanitizer build the leak checker reads the
# suppressions file that LSAN_OPTIONS names, as the user the program runs
# as; where they cannot reach it, a copy in $TMP is named instead. Run in
# the script's own shell, not in $(...), so that the change holds.
user_suppressions() {
    local file= part parts
    IFS=: read -ra parts <<<"${LSAN_OPTIONS:-}"
    for part in "${parts[@]}"; do
        [[ $part == suppressions=* ]] && file=${part#suppressions=}
    done
    [ -n "$file" ] && [ -f "$file" ] || return 0
    as_user test -r "$file" && return 0
    cp "$file" "$TMP/lsan.supp"
    chmod 644 "$TMP/lsan.supp"
    export LSAN_OPTIONS=${LSAN_OPTIONS//"$file"/"$TMP/lsan.supp"}
}

# user_program <path>: a path of the program (or script) the ordinary user can run:
# the program itself, or, where a folder above it is closed to them (a
# build in root's home), a copy of it in $TMP. The program is one file; a
# copy keeps its log beside it only where the user may write, as the
# original does.
user_program() {
    if as_user test -x "$1"; then
        echo "$1"
        return 0
    fi
    mkdir -p "$TMP/programs"
    cp "$1" "$TMP/programs/"
    chmod 755 "$TMP/programs" "$TMP/programs/$(basename "$1")"
    echo "$TMP/programs/$(basename "$1")"
}

# start_reader_bus: a session bus and an accessibility bus of the ordinary
# user's own, as a desktop session has them, for a screen reader run as that
# user (`as_user /usr/bin/python3 atspi.py describe PID`); programs started
# after it join the bus without waiting for a reader to ask. Needs
# dbus-daemon and at-spi-bus-launcher; both go at exit.
READER_BUS_PIDS=
reader_bus_up() {
    as_user dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
session_bus_up() { as_user dbus-send --session --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetId 2>/dev/null; }
start_reader_bus() {
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
    "${AS_USER[@]}" dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS" >"$TMP/session-bus.log" 2>&1 &
    READER_BUS_PIDS=$!
    poll 10 session_bus_up || { fail "the session bus starts" "$(cat "$TMP/session-bus.log")"; return 1; }
    "${AS_USER[@]}" /usr/libexec/at-spi-bus-launcher --launch-immediately >"$TMP/at-spi-bus.log" 2>&1 &
    READER_BUS_PIDS="$READER_BUS_PIDS $!"
    poll 20 reader_bus_up || { fail "the accessibility bus starts" "$(cat "$TMP/at-spi-bus.log")"; return 1; }
    unset NO_AT_BRIDGE
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}
stop_reader_bus() {
    local pid
    # The launcher first: its own bus goes with it.
    for pid in $(echo "$READER_BUS_PIDS" | tr ' ' '\n' | tac); do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    READER_BUS_PIDS=
}

#!/usr/bin/env bash
# End-to-end test on Wayland: the real executable as a native Wayland client
# of weston's headless back end. It starts, paints its window and ends with
# status 0 and nothing at all on standard error (a warning of the toolkit
# counts), on a fresh account and with a stored placement and "Stay on top"
# remembered as ticked. Wayland cannot keep a window above others, so each
# run notes that once in the log.
#
# In the sanitizer build the leak check runs at every exit. Mesa's EGL
# driver, which Qt's Wayland platform loads to set up its buffer
# integration, keeps one allocation until the process ends and is unloaded
# before the check; it is built without frame pointers, so the quick
# unwinder's report of that allocation stops inside the driver and no
# suppression could name it precisely. The runs here therefore unwind fully
# (fast_unwind_on_malloc=0, about a second more), which puts Qt's frame on
# the stack for tests/lsan.supp to match. The leak probe, given as a second
# argument, then shows that a leak in a function of ours, reached from the
# event loop of a shown Wayland window, is still reported.
#
# Usage: wayland_e2e.sh <path to tickora> [<path to leak_probe>]
set -u

EXE=${1:?usage: wayland_e2e.sh <path to tickora> [<path to leak_probe>]}
PROBE=${2:-}
[ -x "$EXE" ] || { echo "FAIL: $EXE is not an executable"; exit 2; }
EXE=$(cd "$(dirname "$EXE")" && pwd)/$(basename "$EXE")
if [ -n "$PROBE" ]; then
    [ -x "$PROBE" ] || { echo "FAIL: $PROBE is not an executable"; exit 2; }
    PROBE=$(cd "$(dirname "$PROBE")" && pwd)/$(basename "$PROBE")
fi
for tool in weston timeout; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 2; }
done

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin wayland
WESTON_PID=
e2e_cleanup_more() {
    if [ -n "$WESTON_PID" ] && kill -0 "$WESTON_PID" 2>/dev/null; then
        kill "$WESTON_PID" 2>/dev/null
        wait "$WESTON_PID" 2>/dev/null
    fi
}

isolate_user
unset DISPLAY
export QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="tickora-e2e-$$"
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
mkdir -p "$TMP/cwd"
HIVE="$XDG_CONFIG_HOME/Quarvel Works/registry.reg"

# ------------------------------------------------------------------ the compositor

# A compositor of our own, its socket in our own XDG_RUNTIME_DIR.
weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --idle-time=0 --no-config \
    --log="$TMP/weston.log" >/dev/null 2>&1 &
WESTON_PID=$!
if poll 10 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"; then
    pass "weston runs headless"
else
    fail "weston runs headless" "$(tail -5 "$TMP/weston.log" 2>/dev/null)"
    exit 1
fi

# The log lies beside the executable; only what this script adds counts.
LOG="$(dirname "$EXE")/DebugLog.Txt"
[ -w "$(dirname "$EXE")" ] || LOG="$XDG_STATE_HOME/Tickora/DebugLog.Txt"
NOTE="Stay on top has no effect here: the wayland platform cannot keep a window above others"

# run_once <label>: one start up to the first paint.
run_once() {
    local label=$1 rc
    log_mark "$LOG"
    (cd "$TMP/cwd" && TICKORA_EXIT_AFTER_FIRST_PAINT=1 exec timeout 30 "$EXE") >"$TMP/out.txt" 2>"$TMP/err.txt" &
    APP_PID=$!
    wait "$APP_PID"
    rc=$?
    APP_PID=
    check_eq "$label: the program ends with status 0" 0 "$rc"
    if grep -q '^painted ' "$TMP/out.txt"; then
        pass "$label: the window is painted"
    else
        fail "$label: the window is painted" "standard output: $(head -c 300 "$TMP/out.txt")"
    fi
    check_eq "$label: nothing on standard error" "" "$(cat "$TMP/err.txt")"
    check_eq "$label: the log notes once that Stay on top does nothing here" 1 \
        "$(log_since_mark | grep -c -F "$NOTE")"
}

run_once "fresh account"

# A placement and Stay on top as a close under another desktop stored them.
mkdir -p "$(dirname "$HIVE")"
printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_CURRENT_USER\Software\Quarvel Works\Tickora_Manager\Form1.Dock971.Toolbar971]' \
    '"chkStayOnTop"="1"' '' \
    '[HKEY_CURRENT_USER\Software\Quarvel Works\Tickora_Manager\Form1]' \
    '"_Top"="161"' '"_Left"="236"' '"_Height"="462"' '"_Width"="613"' '' >"$HIVE"
run_once "stored placement, Stay on top ticked"

# ------------------------------------------------------------------ the leak check itself

if [ -n "$PROBE" ]; then
    (cd "$TMP/cwd" && exec timeout 30 "$PROBE") >"$TMP/probe-out.txt" 2>"$TMP/probe-err.txt"
    rc=$?
    if [ "$rc" -ne 0 ] && grep -q '^leaked ' "$TMP/probe-out.txt"; then
        pass "a leak of ours under Wayland fails the run (status $rc)"
    else
        fail "a leak of ours under Wayland fails the run" "status $rc" "$(head -c 300 "$TMP/probe-out.txt")"
    fi
    if grep -q 'LeakSanitizer: detected memory leaks' "$TMP/probe-err.txt" &&
        grep -q 'in leakOnPurpose' "$TMP/probe-err.txt"; then
        pass "the leak report names our function"
    else
        fail "the leak report names our function" "$(head -c 1500 "$TMP/probe-err.txt")"
    fi
    # Ours is the only leak left: the driver's and the toolkit's are matched.
    check_eq "the report holds our leak alone" 1 "$(grep -c '^Direct leak\|^Indirect leak' "$TMP/probe-err.txt")"
fi

echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

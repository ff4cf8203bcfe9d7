#!/bin/bash
# The CPU time of the program's UI thread for each editing command, from the
# key press until the program is idle again, through the real program under
# Xvfb on a list of COUNT items.
#   bench/command_times.sh <tickora executable, a Release build> [COUNT]
# Prints one line per command: its name and the milliseconds the UI thread
# spent (the median of RUNS tries, 3 unless set). ONLY, when set, is a
# pattern: the commands whose names it does not match are done once and
# not measured.
set -u
EXE=${1:?usage: command_times.sh <tickora executable> [count]}
COUNT=${2:-1000000}
RUNS=${RUNS:-3}
HERE=$(cd "$(dirname "$0")" && pwd)
EXE=$(cd "$(dirname "$EXE")" && pwd)/$(basename "$EXE")
# shellcheck source=../tests/e2e/lib.sh
. "$HERE/../tests/e2e/lib.sh"
e2e_begin command-times
isolate_user
start_xvfb 140 159 || exit 1

# Two words and a number, a fifth of the items checked, in random order.
awk -v n="$COUNT" 'BEGIN {
    split("milk Bread eggs Call plumber pay rent Buy stamps fix bike Water plants email Anna book flights renew passport", w, " ");
    srand(1);
    for (i = 0; i < n; i++)
        printf "%d%s %s %d\r\n", (rand() < 0.2), w[int(rand() * 19) + 1], w[int(rand() * 19) + 1], int(rand() * 100000);
}' >"$TMP/list.tkr"

(cd "$TMP" && exec "$EXE" "$TMP/list.tkr") >>"$TMP/program-output.txt" 2>&1 &
APP_PID=$!

# Nanoseconds the UI thread (the process's first thread) has run.
cpu() { cut -d' ' -f1 "/proc/$APP_PID/task/$APP_PID/schedstat"; }
# idle: waits until the UI thread runs less than 1 ms in 300 ms.
idle() {
    local before after
    before=$(cpu)
    while sleep 0.3; do
        after=$(cpu)
        [ $((after - before)) -lt 1000000 ] && return 0
        before=$after
    done
}
poll 120 has_main_window || { fail "the program shows its window"; exit 1; }
MAIN=$(main_window)
poll 120 eval '[[ "$(title_of "$MAIN")" == *list.tkr* ]]' || { fail "the document opens"; exit 1; }
idle
focus "$MAIN"
# The keys go to the list: a click on the label of an item in its first
# column selects that item (no re-sort in alphabetical order).
xdotool mousemove --window "$MAIN" 120 80 click 1
idle

# measure <name> <setup keys or -> <step>...: the UI thread's time from the
# first step until idle, after the setup keys. A step is "key:<keys>" or
# "type:<text>", each its own xdotool call (xdotool's type would take what
# follows it as more text); an @ in a step is a number new to each run, so
# every name typed is new. AFTER, when set, holds keys pressed after each
# run and not measured. With SHOTS set to a folder, the screen after each
# command is kept there, to see that the keys did what they should.
TYPED=0
measure() {
    local name=$1 setup=$2 run step times=()
    shift 2
    if ! [[ $name =~ ${ONLY:-.} ]]; then
        # Not measured, but done once: what follows may need it done.
        local one=$RUNS
        RUNS=1 ONLY=. measure "$name" "$setup" "$@" >/dev/null
        RUNS=$one
        return 0
    fi
    for run in $(seq "$RUNS"); do
        if [ "$setup" != "-" ]; then
            # shellcheck disable=SC2086
            xdotool key --delay 100 $setup
            idle
        fi
        local before after
        TYPED=$((TYPED + 1))
        before=$(cpu)
        for step in "$@"; do
            step=${step//@/$TYPED}
            case $step in
            type:*) xdotool type --delay 20 "${step#type:}" ;;
            # shellcheck disable=SC2086
            key:*) xdotool key --delay 20 ${step#key:} ;;
            esac
        done
        idle
        after=$(cpu)
        # Less the idle wait's own last 300 ms of background work (under 1 ms).
        times+=($(((after - before) / 1000)))
        idle
        if [ -n "${AFTER:-}" ]; then
            # shellcheck disable=SC2086
            xdotool key --delay 100 $AFTER
            idle
        fi
    done
    if [ -n "${SHOTS:-}" ]; then
        mkdir -p "$SHOTS"
        import -silent -window root "$SHOTS/$(echo "$name" | tr -c 'A-Za-z0-9\n' _).png"
    fi
    local median
    median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((RUNS + 1) / 2))p")
    awk -v name="$name" -v us="$median" -v all="${times[*]}" 'BEGIN { printf "%-28s %8.1f ms   (runs, us: %s)\n", name, us / 1000, all }'
}

echo "# $COUNT items; UI-thread CPU time from the key press until idle"
measure "tick (Space)" - key:space
measure "End" - key:End
measure "Page Down" - key:Next
# Each mode switched to from the one before: a partition, a swap of the
# groups, a merge.
for mode in u c a; do
    case $mode in
    u) label="unchecked first" previous=a ;;
    c) label="checked first" previous=u ;;
    a) label=alphabetical previous=c ;;
    esac
    measure "sort: $label" "alt+v $previous alt+v" "key:$mode"
    measure "insert, $label" - key:Insert "type:tea @" key:Return
    measure "rename, $label" - key:F2 "type:renamed @" key:Return
    measure "delete, $label" - key:shift+Delete
done
# Ticks in a group order wait where they are for the next sort; the
# switch to the other group order then puts them in their places on the
# way (set up afresh before each run: unchecked first, three ticks, the
# View menu open).
measure "sort: checked, after ticks" "alt+v u space Down space Down space alt+v" key:c
# A letter typed in the list that no caption starts with: the whole list
# searched, a slice at a time.
measure "type-ahead, no match (q)" - key:q
# A letter more in the find bar: with "zz" already not found, the whole list
# searched again; with "pas", "pass" found and every match counted. Esc
# after each run gives the list the keyboard again.
AFTER=Escape measure "find bar, no match (zzz)" "ctrl+f z z" key:z
AFTER=Escape measure "find bar, found and counted" "ctrl+f p a s" key:s
# The question alone: from the menu item's key until the dialog is shown and
# idle; answered No after each run, not measured. Then the whole of it: the
# menu, the question and the answer No, which changes nothing.
AFTER=n measure "Uncheck All, the question" alt+t key:u
measure "Uncheck All, answered No" - key:alt+t key:u key:n
# The question first, then only the answer measured; undone after each
# run (not measured), so every run clears a fifth of the list again.
for mode in a u c; do
    xdotool key --delay 100 alt+v "$mode"
    idle
    AFTER=ctrl+z measure "Uncheck All, Yes, mode $mode" "alt+t u" key:Return
done
# Save after a tick (set up, not measured): the UI thread's part, the copy
# of the items and the end of the save told; the write is a worker's.
measure "save (Ctrl+S)" space key:ctrl+s
stop_app

#!/bin/bash
# A long random sequence of commands through the real program under Xvfb,
# with real keys, on a list of COUNT items: ticks, moves, inserts, renames,
# deletes, undo and redo, sort mode switches, the find bar, type-ahead and
# Uncheck All answered No and Yes, in an order drawn from SEED. Each command
# starts wherever the ones before it left the list, so what a sort order
# keeps is tested against whatever came before.
#   bench/random_commands.sh <tickora executable, a Release build> [COUNT] [STEPS] [SEED]
# For each command: the UI thread's CPU time from its first key until the
# program is idle again, and the longest hold of the event loop meanwhile
# (the longest gap between two of the UI thread's polls, read from strace).
# Prints the worst of each kind of command, then the worst command and the
# worst hold of the run, and the program's peak memory once the list is
# open and after the run; with LOG set, every command (its step, name, CPU
# and longest hold in ms) to that file.
set -u
EXE=${1:?usage: random_commands.sh <tickora executable> [count] [steps] [seed]}
COUNT=${2:-1000000}
STEPS=${3:-300}
SEED=${4:-1}
HERE=$(cd "$(dirname "$0")" && pwd)
EXE=$(cd "$(dirname "$EXE")" && pwd)/$(basename "$EXE")
# shellcheck source=../tests/e2e/lib.sh
. "$HERE/../tests/e2e/lib.sh"
e2e_begin random-commands
isolate_user
start_xvfb 160 179 || exit 1
command -v strace >/dev/null || { fail "strace is installed (it times the holds)"; exit 1; }

# The list of command_times.sh: two words and a number, a fifth of the
# items checked, in random order.
awk -v n="$COUNT" 'BEGIN {
    split("milk Bread eggs Call plumber pay rent Buy stamps fix bike Water plants email Anna book flights renew passport", w, " ");
    srand(1);
    for (i = 0; i < n; i++)
        printf "%d%s %s %d\r\n", (rand() < 0.2), w[int(rand() * 19) + 1], w[int(rand() * 19) + 1], int(rand() * 100000);
}' >"$TMP/list.tkr"

# Only the polls stop the program (seccomp), so strace costs the UI thread
# little between them. Every thread is followed; only the UI thread's
# polls are read.
# A file for each thread (polls.<thread id>), so no poll is split in two by
# another thread's.
(cd "$TMP" && exec strace --seccomp-bpf -ff -qq -ttt -T -e trace=poll,ppoll -o "$TMP/polls" \
    "$EXE" "$TMP/list.tkr") >>"$TMP/program-output.txt" 2>&1 &
STRACE_PID=$!
poll 20 eval '[ -n "$(pgrep -P "$STRACE_PID")" ]' || { fail "the program starts under strace"; exit 1; }
APP_PID=$(pgrep -P "$STRACE_PID" | head -1)
UI_THREAD=$APP_PID
strace_gone() { ! kill -0 "$STRACE_PID" 2>/dev/null; }
# strace may stay once the program is gone: it is ended too.
e2e_cleanup_more() {
    poll 5 strace_gone || kill -9 "$STRACE_PID" 2>/dev/null
    wait "$STRACE_PID" 2>/dev/null
}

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
now() { date +%s.%N; }

poll 180 has_main_window || { fail "the program shows its window"; exit 1; }
MAIN=$(main_window)
poll 180 eval '[[ "$(title_of "$MAIN")" == *list.tkr* ]]' || { fail "the document opens"; exit 1; }
idle
focus "$MAIN"
xdotool mousemove --window "$MAIN" 120 80 click 1
idle
# The program's peak resident memory so far, in MB.
peak() { awk '/^VmHWM:/ { printf "%.0f", $2 / 1024 }' "/proc/$APP_PID/status"; }
OPENED_PEAK=$(peak)

# run <name> <step>...: one command, timed. A step is "key:<keys>" or
# "type:<text>", each its own xdotool call.
STEP=0
run() {
    local name=$1 step before after start
    shift
    STEP=$((STEP + 1))
    start=$(now)
    before=$(cpu)
    for step in "$@"; do
        case $step in
        type:*) xdotool type --delay 20 "${step#type:}" ;;
        # shellcheck disable=SC2086
        key:*) xdotool key --delay 20 ${step#key:} ;;
        esac
    done
    idle
    after=$(cpu)
    printf '%d\t%s\t%s\t%s\t%d\n' "$STEP" "$name" "$start" "$(now)" $(((after - before) / 1000)) >>"$TMP/commands.tsv"
    # A window left open (a question not answered, a menu) would take the
    # keys of what follows: that is a fault of the sequence, said once.
    if [ "$(app_windows | wc -l)" -gt 1 ]; then
        echo "# step $STEP ($name) left a window open; closed with Escape"
        xdotool key Escape
        idle
        focus "$MAIN"
    fi
}

WORDS=(milk Bread eggs Call plumber pay rent Buy stamps fix bike Water plants email Anna book flights renew passport)
RANDOM=$SEED
# pick <n>: a number below n into R (in this shell: a subshell would not
# move the seeded sequence on).
pick() { R=$((RANDOM % $1)); }
echo "# $COUNT items, $STEPS commands, seed $SEED; UI-thread CPU from the first key until idle"
for _ in $(seq "$STEPS"); do
    pick 100
    r=$R
    if [ "$r" -lt 16 ]; then
        run "tick (Space)" key:space
    elif [ "$r" -lt 28 ]; then
        keys=(Down Up Next Prior Home End)
        pick 6
        key=${keys[$R]}
        run "move ($key)" "key:$key"
    elif [ "$r" -lt 37 ]; then
        run "insert" key:Insert "type:tea $STEP" key:Return
    elif [ "$r" -lt 45 ]; then
        run "rename" key:F2 "type:renamed $STEP" key:Return
    elif [ "$r" -lt 52 ]; then
        run "delete" key:shift+Delete
    elif [ "$r" -lt 61 ]; then
        run "undo" key:ctrl+z
    elif [ "$r" -lt 67 ]; then
        run "redo" key:ctrl+shift+z
    elif [ "$r" -lt 79 ]; then
        modes=(alphabetical "unchecked first" "checked first")
        pick 3
        mode=${modes[$R]}
        run "sort: $mode" key:alt+v "key:${mode:0:1}"
    elif [ "$r" -lt 84 ]; then
        # A caption that is there, or one that is not.
        pick 2
        if [ "$R" -eq 0 ]; then
            pick ${#WORDS[@]}
            text=${WORDS[$R]}
        else
            text="zq$STEP"
        fi
        run "find" key:ctrl+f "type:$text" key:Return key:Escape
    elif [ "$r" -lt 91 ]; then
        letters=(m b e c p r s f w a q)
        pick ${#letters[@]}
        run "type-ahead" "key:${letters[$R]}"
    elif [ "$r" -lt 96 ]; then
        run "Uncheck All, No" key:alt+t key:u key:n
    else
        run "Uncheck All, Yes" key:alt+t key:u key:Return
    fi
done
RUN_PEAK=$(peak)
stop_app
poll 5 strace_gone || kill -9 "$STRACE_PID" 2>/dev/null
wait "$STRACE_PID" 2>/dev/null

# The UI thread's polls: "<start> poll(...) = n <seconds in it>". A
# hold is the time from one poll's return to the next poll's start. Each
# hold belongs to the command whose time it starts in.
awk '$2 ~ /^p?poll\(/ && $NF ~ /^<[0-9.]+>$/ {
    start = $1; gsub(/[<>]/, "", $NF);
    if (last != "") printf "%.6f\t%.3f\n", last, (start - last) * 1000;
    last = start + $NF;
}' "$TMP/polls.$UI_THREAD" >"$TMP/holds.tsv"

awk -F'\t' -v logfile="${LOG:-}" '
    FNR == NR { n++; name[n] = $2; from[n] = $3; to[n] = $4; cpu[n] = $5 / 1000; hold[n] = 0; next }
    { while (c < n && $1 > to[c + 1]) c++; k = c + 1;
      if (k <= n && $1 >= from[k] && $2 > hold[k]) hold[k] = $2 }
    END {
        for (i = 1; i <= n; i++) {
            if (logfile != "")
                printf "%d\t%s\t%.1f\t%.1f\n", i, name[i], cpu[i], hold[i] >logfile;
            if (!(name[i] in count)) order[++kinds] = name[i];
            count[name[i]]++;
            if (cpu[i] > worstcpu[name[i]]) worstcpu[name[i]] = cpu[i];
            if (hold[i] > worsthold[name[i]]) worsthold[name[i]] = hold[i];
            sum[name[i]] += cpu[i];
            if (cpu[i] > topcpu) { topcpu = cpu[i]; topc = i }
            if (hold[i] > tophold) { tophold = hold[i]; toph = i }
        }
        printf "%-22s %5s %10s %12s %13s\n", "command", "runs", "mean ms", "worst ms", "worst hold ms";
        for (j = 1; j <= kinds; j++) {
            k = order[j];
            printf "%-22s %5d %10.1f %12.1f %13.1f\n", k, count[k], sum[k] / count[k], worstcpu[k], worsthold[k];
        }
        printf "worst command: step %d, %s: %.1f ms of UI-thread CPU\n", topc, name[topc], topcpu;
        printf "worst hold: step %d, %s: %.1f ms\n", toph, name[toph], tophold;
    }' "$TMP/commands.tsv" "$TMP/holds.tsv"
echo "peak memory (VmHWM): $OPENED_PEAK MB once open, $RUN_PEAK MB after the run"
exit 0

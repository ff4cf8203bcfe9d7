#!/usr/bin/env bash
# Start-up with a translation loaded against start-up without one: the real
# program started afresh to its first paint (TICKORA_EXIT_AFTER_FIRST_PAINT),
# in German (LANG=de_DE.UTF-8) and in English (LC_ALL=C.UTF-8) by turns, so
# that a drift of the machine's speed falls on both alike. Prints the median
# wall time of each and their ratio. Needs a display with a 24-bit screen:
#   xvfb-run -a -s "-screen 0 1280x1024x24" bench/startup_language.sh build/tickora [rounds]
set -euo pipefail
EXE=${1:?usage: startup_language.sh <path to tickora> [rounds]}
ROUNDS=${2:-21}
[ -n "${DISPLAY:-}" ] || { echo "no display: run under xvfb-run" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '1Milk\r\n0Bread\r\n0Eggs\r\n' >"$work/list.tkr"
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" TICKORA_EXIT_AFTER_FIRST_PAINT=1
unset TICKORA_LANGUAGE LANGUAGE LC_MESSAGES

# once <LC_ALL> <LANG>: milliseconds from the start to the first paint.
once() {
    local start end
    start=$(date +%s%N)
    LC_ALL=$1 LANG=$2 "$EXE" "$work/list.tkr" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

once "" de_DE.UTF-8 >/dev/null # warm the page cache
for _ in $(seq "$ROUNDS"); do
    once "" de_DE.UTF-8 >>"$work/german"
    once C.UTF-8 C.UTF-8 >>"$work/english"
done
german=$(median <"$work/german")
english=$(median <"$work/english")
awk -v g="$german" -v e="$english" -v n="$ROUNDS" 'BEGIN {
    printf "start to first paint, median of %d: German %.1f ms, English %.1f ms, ratio %.3f\n", n, g / 1000, e / 1000, g / e }'

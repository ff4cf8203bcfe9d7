#!/usr/bin/env bash
# End-to-end test of a list kept in step on two machines by a real sync
# engine: two Syncthing peers on this machine, a laptop and a desktop, each
# with its own folder holding the list, and the real program open on each
# folder under Xvfb, driven with real keys.
#
#   1. The list the laptop holds reaches the desktop; both windows open it.
#   2. The desktop's peer is stopped: the laptop ticks an item and saves, the
#      desktop adds one and saves.
#   3. The desktop's peer starts again. Syncthing keeps the newer file (the
#      desktop's) on both sides and turns the laptop's into a conflict copy,
#      which reaches the desktop too. Both windows merge the copy; once saved
#      both files hold both edits, the copy is in the trash and no longer
#      beside either list, and both windows end with nothing unsaved.
#   4. The desktop adds an item without saving while the laptop adds another
#      and saves: the desktop merges it in at once, without a question, and
#      its Save brings both sides the same list again.
#   5. Apart again, the laptop saves a tick and goes on with an unsaved item
#      while the desktop adds one and saves. At the meeting the laptop's file
#      becomes the desktop's under its unsaved changes: the laptop's window
#      merges it from the version both came from (it tells of the desktop's
#      item, and takes away no tick), and both sides end with every edit.
#   6. Ten changes in a row reach the desktop's window, which reads each.
# Throughout, Syncthing's replacement of a file (the old one removed, its
# temporary renamed in) is never taken for a deletion.
#
# The peers talk only over 127.0.0.1, with discovery, relays, NAT traversal,
# usage and crash reporting and upgrades off. A peer is mostly told of a
# save by a scan through its REST interface, which is quicker than its own
# watcher (a second or more); step 4 waits for the watcher.
#
# Usage: syncthing_e2e.sh <path to tickora>
set -u

EXE=${1:?usage: syncthing_e2e.sh <path to tickora>}
[ -x "$EXE" ] || { echo "FAIL: $EXE is not an executable"; exit 2; }
EXE=$(cd "$(dirname "$EXE")" && pwd)/$(basename "$EXE")
if ! command -v syncthing >/dev/null; then
    echo "SKIP: syncthing is not installed (Debian's syncthing package); nothing was tested"
    exit 77
fi
for tool in Xvfb xdotool xdpyinfo curl ss; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 2; }
done

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin syncthing
# The laptop's program is APP_PID, which the shared clean-up stops; the
# desktop's and both peers are stopped here.
DESKTOP_PID=
declare -A PEER_PID=()
e2e_cleanup_more() {
    [ -n "$DESKTOP_PID" ] && kill -9 "$DESKTOP_PID" 2>/dev/null
    local side
    for side in "${!PEER_PID[@]}"; do stop_peer "$side"; done
}

isolate_user
start_xvfb 170 179 || exit 1

# The program's log lies beside the executable, shared by both windows (each
# line names its own file); else each side keeps its own.
if [ -w "$(dirname "$EXE")" ]; then
    LOG="$(dirname "$EXE")/DebugLog.Txt"
    log_mark "$LOG"
    new_log() { log_since_mark; }
else
    new_log() { cat "$TMP/$1/state/Tickora/DebugLog.Txt" 2>/dev/null; }
fi
# log_count <side> <text>: how many lines this run logged with the text.
log_count() { new_log "$1" | grep -c -F "$2"; }
log_reaches() { [ "$(log_count "$1" "$2")" -ge "$3" ]; }
# log_tail <side>: its last lines that say more than a refresh.
log_tail() { new_log "$1" | tr -d '\r' | grep -v -x -E '.{20}[SEe]' | tail -4 | tr '\n' ' '; }

# ------------------------------------------------------------ the two peers

SIDES=(laptop desktop)
KEY="tickora-e2e-$RANDOM$RANDOM"
declare -A ID=() LISTEN=() GUI=()

port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
# free_port: a loopback port nothing listens on, and none given out before.
GIVEN=" "
free_port() {
    local p
    while :; do
        p=$((20000 + RANDOM % 40000))
        [[ "$GIVEN" == *" $p "* ]] && continue
        port_taken "$p" && continue
        GIVEN+="$p "
        echo "$p"
        return 0
    done
}

# rest <side> <method> <path>: the peer's REST interface, bounded in time.
rest() { curl -s -f -m 5 -X "$2" -H "X-API-Key: $KEY" "http://127.0.0.1:${GUI[$1]}$3"; }
peer_up() { rest "$1" GET /rest/system/ping >/dev/null; }
# connected <side>: the peer holds a connection to the other one.
connected() {
    local other=$2
    rest "$1" GET /rest/system/connections | tr -d ' \n' | grep -q "\"${ID[$other]}\":{[^}]*\"connected\":true"
}
# scan <side>: the peer looks at the list now, as its watcher would later.
scan() { rest "$1" POST "/rest/db/scan?folder=lists&sub=list.tkr" >/dev/null || fail "the $1's peer scans the list"; }

for side in "${SIDES[@]}"; do
    mkdir -p "$TMP/$side/Lists/.stfolder" "$TMP/$side/data" "$TMP/$side/state" "$TMP/$side/config"
    timeout 20 syncthing generate --home="$TMP/$side/syncthing" --no-default-folder --skip-port-probing \
        >"$TMP/$side/generate.log" 2>&1 || { fail "syncthing makes the $side's home" "$(tail -2 "$TMP/$side/generate.log")"; exit 1; }
    ID[$side]=$(timeout 20 syncthing serve --home="$TMP/$side/syncthing" --device-id)
    LISTEN[$side]=$(free_port)
    GUI[$side]=$(free_port)
done

# write_config <side>: the peer's whole configuration: the one folder shared
# with the other device at its loopback address, and nothing that reaches
# beyond this machine.
write_config() {
    local side=$1 s devices="" folder_devices=""
    for s in "${SIDES[@]}"; do
        folder_devices+="        <device id=\"${ID[$s]}\"></device>
"
        devices+="    <device id=\"${ID[$s]}\" name=\"$s\" compression=\"metadata\">
        <address>tcp://127.0.0.1:${LISTEN[$s]}</address>
    </device>
"
    done
    cat >"$TMP/$side/syncthing/config.xml" <<EOF
<configuration version="36">
    <folder id="lists" label="Lists" path="$TMP/$side/Lists" type="sendreceive" rescanIntervalS="3600" fsWatcherEnabled="true" fsWatcherDelayS="1">
$folder_devices        <minDiskFree unit="%">1</minDiskFree>
        <maxConflicts>10</maxConflicts>
        <markerName>.stfolder</markerName>
        <maxConcurrentWrites>2</maxConcurrentWrites>
        <weakHashThresholdPct>25</weakHashThresholdPct>
    </folder>
$devices    <gui enabled="true" tls="false">
        <address>127.0.0.1:${GUI[$side]}</address>
        <apikey>$KEY</apikey>
    </gui>
    <options>
        <listenAddress>tcp://127.0.0.1:${LISTEN[$side]}</listenAddress>
        <globalAnnounceEnabled>false</globalAnnounceEnabled>
        <localAnnounceEnabled>false</localAnnounceEnabled>
        <relaysEnabled>false</relaysEnabled>
        <natEnabled>false</natEnabled>
        <announceLANAddresses>false</announceLANAddresses>
        <urAccepted>-1</urAccepted>
        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
        <crashReportingEnabled>false</crashReportingEnabled>
        <startBrowser>false</startBrowser>
        <reconnectionIntervalS>1</reconnectionIntervalS>
    </options>
</configuration>
EOF
}
for side in "${SIDES[@]}"; do write_config "$side"; done

# start_peer <side>: one process (STMONITORED), ready once its REST answers.
start_peer() {
    STMONITORED=1 STHASHING=minio STNOUPGRADE=1 syncthing serve --home="$TMP/$1/syncthing" \
        --no-browser --no-restart --no-upgrade >>"$TMP/$1/syncthing.log" 2>&1 &
    PEER_PID[$1]=$!
    poll 20 peer_up "$1"
}
peer_gone() { ! kill -0 "${PEER_PID[$1]}" 2>/dev/null; }
stop_peer() {
    local pid=${PEER_PID[$1]:-}
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null
    poll 10 peer_gone "$1" || kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    unset "PEER_PID[$1]"
}
# loopback_only <when>: nothing of the peers' listens beyond the loopback
# interface, nor talks to anything beyond it.
peer_sockets() { ss -H -tuna -p 2>/dev/null | grep -E "pid=(${PEER_PID[laptop]:-none}|${PEER_PID[desktop]:-none}),"; }
loopback_only() {
    check_eq "$1, the peers listen on 127.0.0.1 only" "" \
        "$(peer_sockets | awk '$2 == "LISTEN" || $1 == "udp" { print $5 }' | grep -v '^127\.0\.0\.1:')"
    check_eq "$1, the peers talk to 127.0.0.1 only" "" \
        "$(peer_sockets | awk '{ print $6 }' | grep -v -E '^(127\.0\.0\.1:|\*:\*|0\.0\.0\.0:\*)')"
}
both_connected() { connected laptop desktop && connected desktop laptop; }

# ------------------------------------------------------------ the list on disk

doc() { echo "$TMP/$1/Lists/list.tkr"; }
trash() { echo "$TMP/$1/data/Trash/files"; }
bytes_of() { od -An -tx1 "$1" 2>/dev/null | tr -d ' \n'; }
doc_is() { [ "$(bytes_of "$(doc "$1")")" == "$(printf "$2" | od -An -tx1 | tr -d ' \n')" ]; }
on_disk() { tr '\r\n' '|~' <"$(doc "$1")" 2>/dev/null; }
# check_doc <description> <side> <printf text>
check_doc() {
    if poll 10 doc_is "$2" "$3"; then pass "$1"; else
        fail "$1" "expected: $(printf "$3" | tr '\r\n' '|~')" "actual:   $(on_disk "$2")"
    fi
}
copies_in() { find "$1" -maxdepth 1 -name 'list.sync-conflict-*.tkr' -printf '%f\n' 2>/dev/null | sort; }
has_copy() { [ -n "$(copies_in "$TMP/$1/Lists")" ]; }
no_copy() { ! has_copy "$1"; }

# ------------------------------------------------------------ the two windows

window_of() { xdotool search --all --onlyvisible --pid "$1" --name ' - Tickora$' 2>/dev/null | head -1; }
has_window_of() { [ -n "$(window_of "$1")" ]; }

# focus_on <window>: the two windows lie on top of each other, so a key must
# not reach the other one unnoticed.
focus_on() {
    focus "$1"
    [ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ] || fail "the keyboard goes to window $1" \
        "focus: $(xdotool getwindowfocus 2>/dev/null)"
}

# start_window <side>: the program on the side's list, with that side's own
# settings, state and trash.
start_window() {
    (cd "$TMP/$1" && exec env XDG_DATA_HOME="$TMP/$1/data" XDG_STATE_HOME="$TMP/$1/state" \
        XDG_CONFIG_HOME="$TMP/$1/config" "$EXE" "$(doc "$1")") >>"$TMP/$1/program-output.txt" 2>&1 &
    STARTED=$!
    poll 20 has_window_of "$STARTED"
}

# add_item <window> <caption>: Insert, the caption typed, Enter.
add_item() {
    focus_on "$1"
    sleep 0.3
    xdotool key Insert
    sleep 0.5
    xdotool type --delay 20 "$2"
    xdotool key Return
    sleep 0.3
}
# tick_first <window>: the first item ticked with the space bar.
tick_first() {
    focus_on "$1"
    sleep 0.3
    xdotool key Home space
    sleep 0.3
}
save() {
    focus_on "$1"
    file_menu s
}
# question: the first window of the program's that is neither main window
# nor a menu, a question or a message.
question() {
    local w
    for w in $(app_windows); do
        [ "$w" != "$LAPTOP" ] && [ "$w" != "$DESKTOP" ] && ! is_popup "$w" && { echo "$w"; return 0; }
    done
    return 1
}
no_question_open() { ! question >/dev/null; }
# no_question <description>: none is open; one that is, is answered No so
# that the run goes on.
no_question() {
    local d
    if d=$(question); then
        fail "$1" "open: $(title_of "$d")"
        focus "$d"
        xdotool key alt+n
        poll 5 no_question_open
    else
        pass "$1"
    fi
}
# exit_window <description> <pid>: File, Exit; it must end by itself, asking
# nothing (a question would mean unsaved changes).
exit_window() {
    local pid=$2 w
    w=$(window_of "$pid")
    focus "$w"
    file_menu x
    if poll 15 eval "! kill -0 $pid 2>/dev/null"; then
        wait "$pid"
        check_eq "$1 ends with nothing unsaved, status 0" 0 "$?"
    else
        fail "$1 ends with nothing unsaved" "still running 15 s later; windows: $(for w in $(app_windows); do printf '%s; ' "$(title_of "$w")"; done)"
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
}

# Times of the steps, for the run's account: now_ms, then took <start>.
now_ms() { echo $(($(date +%s%N) / 1000000)); }
took() { local ms=$(($(now_ms) - $1)); printf '%d.%03d s' $((ms / 1000)) $((ms % 1000)); }

DELETED="was deleted or moved by another program"
READ_AGAIN="was changed by another program and is read again"
run_started=$(now_ms)

# ------------------------------------------------------------ 1. in step

printf '0Bread\r\n0Milk\r\n' >"$(doc laptop)"
started_at=$(now_ms)
start_peer laptop || { fail "the laptop's peer starts" "$(tail -3 "$TMP/laptop/syncthing.log")"; exit 1; }
start_peer desktop || { fail "the desktop's peer starts" "$(tail -3 "$TMP/desktop/syncthing.log")"; exit 1; }
if poll 20 both_connected; then
    pass "the peers start and connect over 127.0.0.1 ($(took "$started_at"))"
else
    fail "the peers connect over 127.0.0.1" "$(tail -3 "$TMP/desktop/syncthing.log")"
    exit 1
fi
check_doc "the laptop's list reaches the desktop" desktop '0Bread\r\n0Milk\r\n'
loopback_only "at the start"

start_window laptop || { fail "the laptop's window opens its list"; exit 1; }
APP_PID=$STARTED
start_window desktop || { fail "the desktop's window opens its list"; exit 1; }
DESKTOP_PID=$STARTED
LAPTOP=$(window_of "$APP_PID")
DESKTOP=$(window_of "$DESKTOP_PID")
pass "a window on each side has its list open"

# ------------------------------------------------------------ 2. apart

stop_peer desktop
poll 10 eval '! connected laptop desktop' || fail "the laptop sees the desktop's peer gone"
tick_first "$LAPTOP"
save "$LAPTOP"
check_doc "the laptop saves its tick" laptop '1Bread\r\n0Milk\r\n'
scan laptop
# The desktop's edit is the later one, as when the same person moves on to it.
sleep 1.1
add_item "$DESKTOP" "Eggs"
save "$DESKTOP"
check_doc "the desktop saves its new item" desktop '0Bread\r\n0Eggs\r\n0Milk\r\n'
check_doc "apart, the laptop's list stays its own" laptop '1Bread\r\n0Milk\r\n'

# ------------------------------------------------------------ 3. together again

met_at=$(now_ms)
start_peer desktop || { fail "the desktop's peer starts again"; exit 1; }
poll 20 both_connected || fail "the peers connect again"
if poll 20 has_copy laptop && poll 20 has_copy desktop; then
    COPY=$(copies_in "$TMP/laptop/Lists" | head -1)
    pass "Syncthing makes its conflict copy, on both sides ($COPY, $(took "$met_at") after the start)"
else
    fail "Syncthing makes its conflict copy, on both sides" "laptop: $(copies_in "$TMP/laptop/Lists")" \
        "desktop: $(copies_in "$TMP/desktop/Lists")"
    exit 1
fi
check_eq "the copy is named for the winning device" "${ID[desktop]:0:7}" "$(sed -E 's/.*-([A-Z0-9]{7})\.tkr$/\1/' <<<"$COPY")"
check_eq "the copy holds the laptop's version" "1Bread|~0Milk|~" "$(tr '\r\n' '|~' <"$TMP/laptop/Lists/$COPY")"
check_doc "the newer list (the desktop's) is kept on the laptop" laptop '0Bread\r\n0Eggs\r\n0Milk\r\n'

# Both windows merge the copy: the laptop's after it read the desktop's list,
# the desktop's into its own.
COPY_MERGED="list.tkr: Merged changes from the conflict copy $COPY: 1 ticked."
for side in laptop desktop; do
    if poll 10 eval "new_log $side | grep -F \"$TMP/$side/Lists/\" | grep -q -F \"\$COPY_MERGED\""; then
        pass "the $side's window merges the conflict copy"
    else
        fail "the $side's window merges the conflict copy" "log: $(log_tail "$side")"
    fi
done
log_reaches laptop "$(doc laptop) $READ_AGAIN" 1 && pass "the laptop's window read the desktop's list first" \
    || fail "the laptop's window read the desktop's list first" "log: $(log_tail laptop)"
no_question "merging the copy asks nothing"

save "$LAPTOP"
no_question "the laptop's Save asks nothing"
check_doc "the laptop saves both sides' edits" laptop '1Bread\r\n0Eggs\r\n0Milk\r\n'
if poll 5 eval "[ -f \"$(trash laptop)/$COPY\" ]" && ! [ -e "$TMP/laptop/Lists/$COPY" ]; then
    pass "once saved, the laptop's copy is in its trash"
else
    fail "once saved, the laptop's copy is in its trash" "beside the list: $(copies_in "$TMP/laptop/Lists")" \
        "trash: $(ls "$(trash laptop)" 2>/dev/null)"
fi
crossed_at=$(now_ms)
scan laptop
poll 10 doc_is desktop '1Bread\r\n0Eggs\r\n0Milk\r\n' && echo "# the scanned save reached the desktop in $(took "$crossed_at")"
check_doc "the merged list reaches the desktop" desktop '1Bread\r\n0Eggs\r\n0Milk\r\n'
poll 10 no_copy desktop && pass "the copy leaves the desktop's folder too" \
    || fail "the copy leaves the desktop's folder too" "$(copies_in "$TMP/desktop/Lists")"
# The desktop's window held the same merge unsaved: its Save writes the same
# list, without a question.
sleep 0.5
save "$DESKTOP"
no_question "the desktop's Save asks nothing"
check_doc "the desktop's window holds the same list" desktop '1Bread\r\n0Eggs\r\n0Milk\r\n'
scan desktop
check_eq "no copy is left beside either list" "" "$(copies_in "$TMP/laptop/Lists")$(copies_in "$TMP/desktop/Lists")"

# ------------------------------------------------------------ 4. one side unsaved

add_item "$DESKTOP" "Tea"
add_item "$LAPTOP" "Jam"
save "$LAPTOP"
check_doc "the laptop saves its new item" laptop '1Bread\r\n0Eggs\r\n0Jam\r\n0Milk\r\n'
# This once the laptop's peer finds the save by its own watcher, as it does
# for a user.
crossed_at=$(now_ms)
MERGED="$(doc desktop): Merged changes from another program: 1 added."
if poll 10 log_reaches desktop "$MERGED" 1; then
    pass "the desktop's window merges the laptop's item into its unsaved list ($(took "$crossed_at") after the save)"
else
    fail "the desktop's window merges the laptop's item into its unsaved list" "log: $(log_tail desktop)"
fi
no_question "the merge asks nothing"
save "$DESKTOP"
no_question "the desktop's Save asks nothing over what it merged"
check_doc "the desktop saves both sides' items" desktop '1Bread\r\n0Eggs\r\n0Jam\r\n0Milk\r\n0Tea\r\n'
scan desktop
check_doc "the laptop gets the same list" laptop '1Bread\r\n0Eggs\r\n0Jam\r\n0Milk\r\n0Tea\r\n'
# The laptop had nothing unsaved: it shows what came in.
poll 10 log_reaches laptop "$(doc laptop) $READ_AGAIN" 2 || fail "the laptop's window reads the desktop's list" \
    "log: $(log_tail laptop)"

# ------------------------------------------------------------ 5. apart, one side unsaved at the meeting

# The laptop saves a tick and goes on with an unsaved item; the desktop adds
# one and saves. When the peers meet, the laptop's file becomes the desktop's
# while its window holds unsaved changes, and its own saved version comes
# back as the conflict copy: the desktop's list came from the version before
# the laptop's save, so it brings an item and takes no tick away.
stop_peer desktop
poll 10 eval '! connected laptop desktop' || fail "the laptop sees the desktop's peer gone again"
focus_on "$LAPTOP"
sleep 0.3
xdotool key Home Down space
sleep 0.3
save "$LAPTOP"
check_doc "the laptop saves its second tick" laptop '1Bread\r\n1Eggs\r\n0Jam\r\n0Milk\r\n0Tea\r\n'
scan laptop
add_item "$LAPTOP" "Rice"
sleep 1.1
add_item "$DESKTOP" "Oats"
save "$DESKTOP"
check_doc "the desktop saves its item" desktop '1Bread\r\n0Eggs\r\n0Jam\r\n0Milk\r\n0Oats\r\n0Tea\r\n'
told_before=$(log_count laptop "$(doc laptop): Merged changes")
met_at=$(now_ms)
start_peer desktop || { fail "the desktop's peer starts once more"; exit 1; }
if poll 20 has_copy laptop && poll 20 has_copy desktop; then
    COPY=$(copies_in "$TMP/laptop/Lists" | head -1)
    pass "Syncthing makes a conflict copy of the laptop's save ($(took "$met_at") after the start)"
else
    fail "Syncthing makes a conflict copy of the laptop's save" "laptop: $(copies_in "$TMP/laptop/Lists")"
    exit 1
fi
if poll 10 log_reaches desktop "$(doc desktop): Merged changes from the conflict copy $COPY: 1 ticked." 1; then
    pass "the desktop's window merges the copy"
else
    fail "the desktop's window merges the copy" "log: $(log_tail desktop)"
fi
poll 10 log_reaches laptop "Merged changes from the conflict copy $COPY" 1
# What the laptop's window said it merged: the desktop's item, and nothing undone of its own.
told=$(new_log laptop | tr -d '\r' | grep -F "$(doc laptop): Merged changes" | tail -n +$((told_before + 1)) | sed -E 's/^.{20}[^:]*: //' | tr '\n' '|')
check_eq "the laptop's window tells only what the desktop did" "Merged changes from another program: 1 added.|" "$told"
no_question "the merges at the meeting ask nothing"
save "$LAPTOP"
no_question "the laptop's Save asks nothing"
check_doc "the laptop saves both sides' edits, its unsaved item too" laptop \
    '1Bread\r\n1Eggs\r\n0Jam\r\n0Milk\r\n0Oats\r\n0Rice\r\n0Tea\r\n'
poll 5 eval "[ -f \"$(trash laptop)/$COPY\" ]" && pass "the second copy is in the laptop's trash" \
    || fail "the second copy is in the laptop's trash" "trash: $(ls "$(trash laptop)")"
scan laptop
poll 10 log_reaches desktop "$(doc desktop): Merged changes from another program: 1 added." 2 \
    || fail "the desktop's window merges the laptop's unsaved item once saved" "log: $(log_tail desktop)"
save "$DESKTOP"
no_question "the desktop's Save asks nothing"
check_doc "the desktop ends with the same list" desktop '1Bread\r\n1Eggs\r\n0Jam\r\n0Milk\r\n0Oats\r\n0Rice\r\n0Tea\r\n'
scan desktop
poll 10 eval 'no_copy laptop && no_copy desktop' && pass "no copy is left beside either list" \
    || fail "no copy is left beside either list" "$(copies_in "$TMP/laptop/Lists")$(copies_in "$TMP/desktop/Lists")"

# ------------------------------------------------------------ 6. replaced again and again

# Each change that reaches the desktop replaces its file: the old one
# removed, the new one renamed in. Its window, with nothing unsaved, reads
# each one again and never says the file was deleted.
rounds=10
reads=$(log_count desktop "$(doc desktop) $READ_AGAIN")
replaced=0
rounds_at=$(now_ms)
for i in $(seq "$rounds"); do
    list='1Bread\r\n1Eggs\r\n0Jam\r\n0Milk\r\n0Oats\r\n0Rice\r\n0Tea\r\n'
    [ $((i % 2)) -eq 1 ] && list+="0Round $i\r\n"
    printf "$list" >"$TMP/laptop/list.tkr.new"
    mv "$TMP/laptop/list.tkr.new" "$(doc laptop)"
    scan laptop
    poll 10 doc_is desktop "$list" && poll 10 log_reaches desktop "$(doc desktop) $READ_AGAIN" $((reads + i)) || break
    replaced=$i
done
check_eq "the desktop's window reads each of $rounds replacements again" "$rounds" "$replaced"
echo "# $replaced replacements written, synced and read again in $(took "$rounds_at")"

# ------------------------------------------------------------ the end

for side in laptop desktop; do
    check_eq "the $side's window never took a replaced file for a deleted one" 0 "$(log_count "$side" "$(doc "$side") $DELETED")"
done
sleep 0.5
exit_window "the laptop's window" "$APP_PID"
APP_PID=
exit_window "the desktop's window" "$DESKTOP_PID"
DESKTOP_PID=
loopback_only "at the end"
for side in "${SIDES[@]}"; do stop_peer "$side"; done
echo "# whole run: $(took "$run_started")"

echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

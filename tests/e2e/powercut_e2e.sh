#!/usr/bin/env bash
# What a power cut leaves of a save, on a real ext4 file system.
#
#   powercut_e2e.sh <powercut_driver>
#
# An ext4 image on a loop device is mounted with the usual five-second
# journal commit. The driver saves a checklist through the program's own
# writer. A copy of the image is what the device holds at that instant: what
# is only in the page cache (dirty data, an uncommitted rename) is not in it,
# exactly as after a power cut. Each copy is repaired with e2fsck -fy, as at
# the next boot, and the document read back with debugfs.
#
# At every instant after the save returned, the document must be the new
# one; at every instant before (the driver stops before each step of the
# save), the complete old one or the new one, or for a first save no file or
# the new one. A writer without steps to stop at is cut only after it
# returned. Needs root (losetup, mount); skipped (77) where there is no loop
# device.
set -euo pipefail

driver=$(realpath "$1")
items=${POWERCUT_ITEMS:-20000}

skip() {
    echo "SKIP: $*"
    exit 77
}

[[ $(id -u) == 0 ]] || skip "needs root to set up a loop device and mount it"
for tool in losetup mkfs.ext4 e2fsck debugfs mount umount; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done

work=$(mktemp -d)
loop=
cleanup() {
    if [[ -n ${DRIVER_PID:-} ]]; then kill "$DRIVER_PID" 2>/dev/null || true; fi
    mountpoint -q "$work/mnt" && umount "$work/mnt"
    [[ -n $loop ]] && losetup -d "$loop"
    rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/mnt"
truncate -s 32M "$work/fs.img"
# Initialised at once, so no background initialisation writes into the copies.
mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0 "$work/fs.img"
loop=$(losetup --find --show "$work/fs.img" 2>/dev/null) || skip "no loop device can be set up here"
mount -o commit=5 "$loop" "$work/mnt" || skip "the loop device cannot be mounted here"

"$driver" "$work/old.tkr" "$((items * 3 / 4))" "old item" </dev/null >/dev/null
"$driver" "$work/new.tkr" "$items" "new item" </dev/null >/dev/null
# A writer that cannot stop between its steps is cut only after it returned.
pause=pause
"$driver" "$work/probe.tkr" 0 x pause </dev/null >/dev/null 2>&1 || pause=
[[ -n $pause ]] || echo "(this writer cannot be stopped between its steps: cut only after it returned)"

# What the device holds now, as the file system would find it after a power cut.
what_is_there() { # name
    cp --sparse=always "$work/fs.img" "$work/cut.img"
    local rc=0
    e2fsck -fy "$work/cut.img" >"$work/fsck.txt" 2>&1 || rc=$?
    if ((rc >= 4)); then
        echo "a file system e2fsck could not repair ($rc)"
        return
    fi
    if debugfs -R "stat /$1" "$work/cut.img" 2>&1 | grep -q "File not found"; then
        echo absent
        return
    fi
    debugfs -R "cat /$1" "$work/cut.img" 2>/dev/null >"$work/got.tkr"
    if cmp -s "$work/got.tkr" "$work/new.tkr"; then
        echo new
    elif cmp -s "$work/got.tkr" "$work/old.tkr"; then
        echo old
    else
        echo "other ($(stat -c %s "$work/got.tkr") bytes)"
    fi
}

failures=0
verdict() { # instant found allowed...
    local instant=$1 found=$2 ok=no
    shift 2
    for allowed in "$@"; do [[ $found == "$allowed" ]] && ok=yes; done
    if [[ $ok == yes ]]; then
        printf '  %-28s %-10s ok\n' "$instant" "$found"
    else
        printf '  %-28s %-10s FAILED (allowed: %s)\n' "$instant" "$found" "$*"
        failures=$((failures + 1))
    fi
}

# Saves `name` with the driver; `before` is what the document is before the save (old or absent).
save_and_cut() { # name before
    local name=$1 before=$2
    sync -f "$work/mnt"
    coproc DRIVER { "$driver" "$work/mnt/$name" "$items" "new item" $pause; }
    local line
    while read -r line <&"${DRIVER[0]}"; do
        case $line in
        "at "*)
            verdict "before ${line#at }" "$(what_is_there "$name")" "$before" new
            echo >&"${DRIVER[1]}"
            ;;
        saved) break ;;
        *)
            echo "the driver says: $line"
            exit 1
            ;;
        esac
    done
    [[ $line == saved ]] || { echo "the driver ended before the save returned"; exit 1; }
    local start=$SECONDS
    for at in 0 1 3 6; do
        while ((SECONDS - start < at)); do sleep 0.1; done
        verdict "${at} s after it returned" "$(what_is_there "$name")" new
    done
    eval "exec ${DRIVER[1]}>&-"
    wait "$DRIVER_PID" || true
}

echo "A save over an existing document:"
"$driver" "$work/mnt/list.tkr" "$((items * 3 / 4))" "old item" </dev/null >/dev/null
sync -f "$work/mnt"
[[ $(what_is_there list.tkr) == old ]] || { echo "the old document did not reach the disk"; exit 1; }
save_and_cut list.tkr old

echo "A first save of a new document:"
save_and_cut first.tkr absent

if ((failures > 0)); then
    echo "$failures instants left something else than the save promised"
    exit 1
fi
echo "Every instant left the old or the new document, and the new one once the save returned."

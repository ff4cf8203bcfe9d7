# Shared by the end-to-end scripts: sourced after each has set up its own
# PASSED counter, APP_PID and fail().

pass() {
    PASSED=$((PASSED + 1))
    echo "ok   - $1"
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

app_gone() { ! kill -0 "$APP_PID" 2>/dev/null; }

# focus <window>: gives the window the keyboard.
focus() { timeout 5 xdotool windowfocus --sync "$1" >/dev/null 2>&1; }

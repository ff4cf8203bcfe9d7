#!/usr/bin/env bash
# End-to-end test of Tickora as an installed desktop program: installs the
# build into a temporary prefix and checks the tree file by file, runs the
# validators on the desktop entry, the file type and the software-centre
# metadata, asks xdg-mime what a .tkr file is and what opens it, starts the
# installed bin/tickora through its link with a user's rights under Xvfb
# (document, help, log), then makes the Debian package, checks its
# contents and runs the copy extracted from it.
#
# Usage: install_e2e.sh <build folder> [cmake] [cpack]
set -u

BUILD=${1:?usage: install_e2e.sh <build folder> [cmake] [cpack]}
CMAKE=${2:-cmake}
CPACK=${3:-cpack}
BUILD=$(cd "$BUILD" && pwd)
VERSION=2.0.0.118
APP_ID=com.quarvelworks.Tickora
MIME_TYPE=application/x-tickora-checklist
for tool in "$CMAKE" "$CPACK" dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli update-mime-database \
    update-desktop-database xdg-mime mimetype file xmllint pdfinfo readelf Xvfb xdotool xdpyinfo timeout; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/setup installs it)"; exit 2; }
done

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin install-e2e

# check_ok <description> <command...>: the command succeeds; its output is shown when not.
check_ok() {
    local what=$1 out
    shift
    if out=$("$@" 2>&1); then pass "$what"; else fail "$what" "$@" "$out"; fi
}

# Everything the program writes goes below $TMP.
export HOME="$TMP/home" XDG_CONFIG_HOME="$TMP/config" XDG_STATE_HOME="$TMP/state" XDG_RUNTIME_DIR="$TMP/runtime"
export XDG_DATA_DIRS=/usr/local/share:/usr/share
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 NO_AT_BRIDGE=1
unset DISPLAY WAYLAND_DISPLAY XDG_DATA_HOME QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION KDE_SESSION_VERSION GNOME_DESKTOP_SESSION_ID
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR" "$TMP/docs" "$TMP/bin" "$TMP/out"
chmod 700 "$XDG_RUNTIME_DIR"
# The program runs with a user's rights: root runs it without the
# capabilities that let it write where the folder's owner may not.
AS_USER=()
[ "$(id -u)" -eq 0 ] && AS_USER=(setpriv --bounding-set=-dac_override,-dac_read_search,-fowner --)

# The desktop's document opener, found first in PATH: notes what it got.
cat >"$TMP/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >"$TMP/out/xdg-open.args"
EOF
chmod +x "$TMP/bin/xdg-open"
export PATH="$TMP/bin:$PATH"

printf '1Book flights\r\n0Buy stamps\r\n' >"$TMP/docs/some list.tkr"
printf '0Water the plants\r\n' >"$TMP/docs/-x.tkr"

# ------------------------------------------------------------------ cmake --install

PREFIX="$TMP/prefix"
if ! "$CMAKE" --install "$BUILD" --prefix "$PREFIX" >"$TMP/install.log" 2>&1; then
    fail "cmake --install into a temporary prefix" "$(tail -5 "$TMP/install.log")"
    exit 1
fi
pass "cmake --install into a temporary prefix"
# Installed for everyone, as a package manager leaves it: not the user's to write.
chmod a-w "$PREFIX/lib/tickora"

# Every file and link of the tree, with its kind: f file, l link.
listing() { (cd "$1" && find . -mindepth 1 -not -type d -printf '%y %P\n' | LC_ALL=C sort); }
icon_sizes="16 22 24 32 48 64 128 256 512"
expected_tree() {
    {
        echo "l bin/tickora"
        echo "f lib/tickora/tickora"
        echo "f lib/tickora/Help/Help.pdf"
        echo "f lib/tickora/Help/Help.de.pdf"
        echo "f share/applications/$APP_ID.desktop"
        echo "f share/mime/packages/$APP_ID.xml"
        echo "f share/metainfo/$APP_ID.metainfo.xml"
        echo "f share/icons/hicolor/scalable/apps/$APP_ID.svg"
        for size in $icon_sizes; do echo "f share/icons/hicolor/${size}x$size/apps/$APP_ID.png"; done
    } | LC_ALL=C sort
}
check_eq "the installed tree holds exactly the expected files" "$(expected_tree)" "$(listing "$PREFIX")"

check_eq "bin/tickora is a relative link to the program in lib/tickora" "../lib/tickora/tickora" "$(readlink "$PREFIX/bin/tickora")"
check_eq "the link leads to the program" "$PREFIX/lib/tickora/tickora" "$(readlink -f "$PREFIX/bin/tickora")"
exe_kind=$(file --brief "$PREFIX/lib/tickora/tickora")
case "$exe_kind" in
    ELF*executable*) pass "lib/tickora/tickora is an executable" ;;
    *) fail "lib/tickora/tickora is an executable" "file: $exe_kind" ;;
esac
[ -x "$PREFIX/lib/tickora/tickora" ] && pass "lib/tickora/tickora may be run" || fail "lib/tickora/tickora may be run"
pages=$(pdfinfo "$PREFIX/lib/tickora/Help/Help.pdf" 2>&1 | sed -n 's/^Pages:[[:space:]]*//p')
if [ "${pages:-0}" -gt 1 ]; then pass "Help/Help.pdf is the guide ($pages pages)"; else fail "Help/Help.pdf is the guide" "pages: '$pages'"; fi
for size in $icon_sizes; do
    kind=$(file --brief "$PREFIX/share/icons/hicolor/${size}x$size/apps/$APP_ID.png")
    case "$kind" in
        "PNG image data, $size x $size,"*) pass "the ${size}x$size icon is a PNG of that size" ;;
        *) fail "the ${size}x$size icon is a PNG of that size" "file: $kind" ;;
    esac
done
kind=$(file --brief "$PREFIX/share/icons/hicolor/scalable/apps/$APP_ID.svg")
case "$kind" in
    SVG*) pass "the scalable icon is an SVG" ;;
    *) fail "the scalable icon is an SVG" "file: $kind" ;;
esac

# ------------------------------------------------------------------ validators

DESKTOP="$PREFIX/share/applications/$APP_ID.desktop"
out=$(desktop-file-validate "$DESKTOP" 2>&1)
rc=$?
check_eq "desktop-file-validate finds nothing to say about the desktop entry" "0:" "$rc:$out"
entry() { sed -n "s/^$1=//p" "$DESKTOP"; }
check_eq "the entry starts tickora with the file" "tickora %f" "$(entry Exec)"
check_eq "the entry's generic name" "Checklist editor" "$(entry GenericName)"
check_eq "the entry claims the checklist type" "$MIME_TYPE;" "$(entry MimeType)"
check_eq "the entry's icon is the installed one" "$APP_ID" "$(entry Icon)"

METAINFO="$PREFIX/share/metainfo/$APP_ID.metainfo.xml"
out=$(appstreamcli validate --no-net "$METAINFO" 2>&1)
rc=$?
if [ "$rc" -eq 0 ]; then pass "appstreamcli validate --no-net passes the metadata"; else fail "appstreamcli validate --no-net passes the metadata" "$out"; fi
check_ok "the metadata names this release" grep -q "<release version=\"$VERSION\"" "$METAINFO"
check_ok "the metadata shows the screenshot" grep -q '<image>https://.*\.png</image>' "$METAINFO"
check_ok "the metadata launches the desktop entry" grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$METAINFO"

MIMEPKG="$PREFIX/share/mime/packages/$APP_ID.xml"
check_ok "the file type package is well-formed XML" xmllint --noout "$MIMEPKG"
out=$(update-mime-database -V "$PREFIX/share/mime" 2>&1 >/dev/null | grep -iE 'error|warning|unknown|invalid')
check_eq "update-mime-database reads the file type package without a complaint" "" "$out"
check_ok "the database knows the checklist type" test -f "$PREFIX/share/mime/${MIME_TYPE}.xml"
check_eq "the database maps *.tkr to it" "50:$MIME_TYPE:*.tkr" "$(grep -F ":*.tkr" "$PREFIX/share/mime/globs2")"
check_ok "the type has its comment" grep -q '<comment>Tickora checklist</comment>' "$PREFIX/share/mime/${MIME_TYPE}.xml"

# ------------------------------------------------------------------ the desktop's view

check_ok "update-desktop-database reads the entry" update-desktop-database "$PREFIX/share/applications"
xdg() { env XDG_DATA_HOME="$PREFIX/share" xdg-mime "$@" 2>&1; }
check_eq "xdg-mime names the type of a .tkr file" "$MIME_TYPE" "$(xdg query filetype "$TMP/docs/some list.tkr")"
check_eq "xdg-mime names Tickora as what opens it" "$APP_ID.desktop" "$(xdg query default "$MIME_TYPE")"

# ------------------------------------------------------------------ the installed program

run_user() { "${AS_USER[@]}" "$@"; }
check_eq "tickora --version answers without a display" "Tickora $VERSION" "$(run_user "$PREFIX/bin/tickora" --version 2>&1)"
help=$(run_user "$PREFIX/bin/tickora" --help 2>&1)
rc=$?
case "$rc:$help" in
    0:"Usage: tickora "*--version*) pass "tickora --help answers without a display" ;;
    *) fail "tickora --help answers without a display" "status $rc" "$help" ;;
esac

start_xvfb 60 69 1024x768x24 || exit 1

main_window() { xdotool search --onlyvisible --name ' - Tickora$' 2>/dev/null | head -1; }
has_main_window() { [ -n "$(main_window)" ]; }

# run_installed <exe> <arguments...>: starts it in the documents' folder.
run_installed() {
    local exe=$1
    shift
    (cd "$TMP/docs" && exec "${AS_USER[@]}" "$exe" "$@") >>"$TMP/program-output.txt" 2>&1 &
    APP_PID=$!
}

# "--" ends the options: a document whose name starts with '-' opens.
run_installed "$PREFIX/bin/tickora" -- -x.tkr
if poll 20 has_main_window; then
    check_eq "bin/tickora -- -x.tkr opens the document" "-x.tkr - Tickora" "$(basename -- "$(xdotool getwindowname "$(main_window)")")"
    sleep 0.5
    focus "$(main_window)"
    xdotool key F1
    if poll 10 test -s "$TMP/out/xdg-open.args"; then
        opened=$(sed 's|^file://||' "$TMP/out/xdg-open.args")
        check_eq "F1 finds the guide beside the real program" "$PREFIX/lib/tickora/Help/Help.pdf" "$(readlink -f "$opened")"
    else
        fail "F1 hands the guide to xdg-open" "xdg-open was not started"
    fi
    exit_app "installed program"
else
    fail "bin/tickora -- -x.tkr shows its window" "$(tail -5 "$TMP/program-output.txt")"
    kill -9 "$APP_PID" 2>/dev/null
    APP_PID=
fi
check_ok "the log goes to the user's state folder" test -s "$XDG_STATE_HOME/Tickora/DebugLog.Txt"
check_ok "the installed prefix gets no log" test ! -e "$PREFIX/lib/tickora/DebugLog.Txt"
chmod u+w "$PREFIX/lib/tickora"

# ------------------------------------------------------------------ the Debian package

if ! (cd "$TMP" && "$CPACK" -G DEB --config "$BUILD/CPackConfig.cmake" -B "$TMP/pkg") >"$TMP/cpack.log" 2>&1; then
    fail "cpack -G DEB makes the package" "$(tail -20 "$TMP/cpack.log")"
    exit 1
fi
DEB=$(ls "$TMP"/pkg/tickora_*.deb 2>/dev/null | head -1)
check_eq "cpack -G DEB makes the package named by its version" "tickora_${VERSION}_$(dpkg --print-architecture).deb" "$(basename "${DEB:-none}")"
[ -n "$DEB" ] || exit 1
check_eq "the package's version" "$VERSION" "$(dpkg-deb -f "$DEB" Version)"
depends=$(dpkg-deb -f "$DEB" Depends)
case "$depends" in
    *libc6*libqt6widgets6*|*libqt6widgets6*libc6*) pass "the package depends on the libraries the program links ($depends)" ;;
    *) fail "the package depends on the libraries the program links" "Depends: $depends" ;;
esac

deb_listing() {
    dpkg-deb -c "$DEB" | awk '{ t = substr($1, 1, 1); if (t == "-") t = "f"; if (t != "d") { p = $6; sub("^\\./usr/", "", p); print t " " p } }' |
        LC_ALL=C sort
}
check_eq "the package holds the installed tree under /usr" "$(expected_tree)" "$(deb_listing)"
check_eq "its link is relative" "../lib/tickora/tickora" "$(dpkg-deb -c "$DEB" | sed -n 's|.* \./usr/bin/tickora -> ||p')"

ROOT="$TMP/extracted"
check_ok "dpkg-deb -x extracts the package" dpkg-deb -x "$DEB" "$ROOT"
check_eq "the extracted copy answers --version" "Tickora $VERSION" "$(run_user "$ROOT/usr/bin/tickora" --version 2>&1)"
check_ok "the program keeps its version information" sh -c "readelf -p .tickora.version '$ROOT/usr/lib/tickora/tickora' | grep -q 'FileVersion=$VERSION'"
run_installed "$ROOT/usr/bin/tickora" "$TMP/docs/some list.tkr"
if poll 20 has_main_window; then
    check_eq "the extracted copy opens a document" "some list.tkr - Tickora" "$(basename -- "$(xdotool getwindowname "$(main_window)")")"
    exit_app "extracted copy"
else
    fail "the extracted copy shows its window" "$(tail -5 "$TMP/program-output.txt")"
fi
size=$(stat -c %s "$DEB")
echo "# $(basename "$DEB"): $size bytes"

echo
echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]

"""What a screen reader learns from the program over the desktop's
accessibility bus (AT-SPI, the bus Orca reads), for the end-to-end scripts.
Needs Debian's pyatspi: run it with /usr/bin/python3.

  atspi.py listen FILE   appends a line to FILE for every change of a checked
                         or a focused state: "checked <1|0> <role> <name>",
                         "focused <1|0> <role> <name>"; the first line,
                         "ready", says the listener is registered.
  atspi.py describe PID  prints what a reader finds in the main window of
                         the program with that process id, as "key: value"
                         lines (see describe below).
  atspi.py dialog PID    prints what a reader finds in the program's open
                         dialog: "dialog-name:", "dialog-labels:" and
                         "dialog-buttons:" lines, the names joined by "|".
"""
import sys

import pyatspi


def listen(path):
    out = open(path, "a", encoding="utf-8", buffering=1)

    def changed(event):
        source = event.source
        state = event.type.split(":")[-1]
        out.write("%s %d %s %s\n" % (state, event.detail1, source.getRoleName(), source.name))

    pyatspi.Registry.registerEventListener(changed, "object:state-changed:checked", "object:state-changed:focused")
    out.write("ready\n")
    pyatspi.Registry.start()


def states(accessible):
    return {pyatspi.stateToString(s) for s in accessible.getState().getStates()}


def descendants(accessible, role):
    """Depth first; never into a list's items, of which there may be a million."""
    for child in accessible:
        if child is None:
            continue
        if child.getRoleName() == role or (isinstance(role, tuple) and child.getRoleName() in role):
            yield child
        if child.getRoleName() != "list":
            yield from descendants(child, role)


def main_window(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.get_process_id() != pid:
            continue
        for window in app:
            if window is not None and any(True for _ in descendants(window, "list")):
                return window
    return None


def describe(pid):
    window = main_window(pid)
    if window is None:
        return 1
    print("window-role: %s" % window.getRoleName())
    print("window-name: %s" % window.name)
    lists = list(descendants(window, "list"))
    print("lists: %d" % len(lists))
    items = lists[0]
    print("list-name: %s" % items.name)
    print("list-manages-descendants: %s" % ("manages descendants" in states(items)))
    shown = []
    for item in items:
        is_checked = "checked" in states(item)
        shown.append("%s:%s:%s" % (item.getRoleName(), item.name, "checked" if is_checked else "not checked"))
        extents = item.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print("extents %s: %d %d %d %d" % (item.name, extents.x, extents.y, extents.width, extents.height))
    print("items: %s" % "|".join(shown))
    for bar in descendants(window, "status bar"):
        # What a reader says of the bar: the labels it shows.
        # The note is a notification, so that a reader speaks it as it comes.
        shown_labels = [label.name for label in descendants(bar, ("label", "notification")) if "showing" in states(label)]
        print("status: %s" % "|".join(shown_labels))
    for item in descendants(window, "menu item"):
        if item.name in ("Save", "Delete item", "Change item"):
            print("menu %s: %s" % (item.name, "enabled" if "enabled" in states(item) else "disabled"))
    for bar in descendants(window, "menu bar"):
        print("menus: %s" % "|".join(menu.name for menu in bar if menu is not None))
    # The tool bar's buttons, each with its left edge on the screen.
    for role in ("push button", "toggle button"):
        for button in descendants(window, role):
            extents = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            print("button %s: %d" % (button.name, extents.x))
    return 0


def dialog(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.get_process_id() != pid:
            continue
        for window in app:
            if window is None or window.getRoleName() not in ("dialog", "file chooser"):
                continue
            if "showing" not in states(window):
                continue
            print("dialog-name: %s" % window.name)
            print("dialog-labels: %s" % "|".join(l.name for l in descendants(window, "label") if l.name))
            print("dialog-buttons: %s" % "|".join(b.name for b in descendants(window, "push button") if b.name))
            return 0
    return 1


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "listen":
        listen(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "describe":
        sys.exit(describe(int(sys.argv[2])))
    elif len(sys.argv) == 3 and sys.argv[1] == "dialog":
        sys.exit(dialog(int(sys.argv[2])))
    else:
        sys.exit(__doc__)

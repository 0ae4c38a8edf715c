"""Drives the running window through the desktop's accessibility bus, as a
screen reader or an on-screen keyboard does: finds its controls by role and
name, presses the buttons by their actions and reads the log back.

Usage: atspi_drive.py PID CYCLES EXPECTED_LOG
Presses "build the scheme" once and "packet cycle" CYCLES times, then
compares the log's text with the file EXPECTED_LOG line by line.
"""
import sys
import time
import warnings

import gi

# Debian 12's libatspi marks the action name getter deprecated without a
# replacement yet.
warnings.filterwarnings("ignore", category=DeprecationWarning)

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

TITLE = 'Моделирование пакетного коммутатора типа "баньян"'
BUILD = "Сформировать схему"
CYCLE = "Пакетный цикл"
LOG = "Лог работы"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def application_of(pid, seconds=20.0):
    """The accessible application of the process, once it shows its window."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is None:
                continue
            try:
                if app.get_process_id() == pid and app.get_child_count() > 0:
                    return app
            except gi.repository.GLib.Error:
                continue
        time.sleep(0.2)
    names = []
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None:
            names.append("%s (pid %s)" % (app.get_name(), app.get_process_id()))
    fail("process %d never appeared on the accessibility bus; there: %s" % (pid, names or "none"))


def walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


def find(root, role, name):
    for node in walk(root):
        if node.get_role() == role and node.get_name() == name:
            return node
    seen = sorted({"%s %r" % (n.get_role_name(), n.get_name()) for n in walk(root)})
    fail("no %s named %r; the window has: %s" % (role.value_nick, name, "; ".join(seen)))


def text_of(node):
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def press(button, log):
    """Presses the button by its action and waits until the log shows it: a
    press through the bus is carried out by the window in its own time, and a
    second press before the first is done would be lost, as a double click
    faster than the button's animation is."""
    names = [Atspi.Action.get_action_name(button, i) for i in range(Atspi.Action.get_n_actions(button))]
    if "Press" not in names:
        fail("%r offers no Press action, only %s" % (button.get_name(), names))
    before = text_of(log)
    if not Atspi.Action.do_action(button, names.index("Press")):
        fail("%r refused its Press action" % button.get_name())
    deadline = time.monotonic() + 10
    while text_of(log) == before:
        if time.monotonic() > deadline:
            fail("pressing %r changed nothing in the log in 10 s" % button.get_name())
        time.sleep(0.05)


def main():
    pid, cycles, expected_file = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    app = application_of(pid)
    window = next((n for n in walk(app) if n.get_name() == TITLE), None)
    if window is None:
        fail("no window titled %r in %s" % (TITLE, app.get_name()))
    log = find(window, Atspi.Role.TEXT, LOG)
    press(find(window, Atspi.Role.PUSH_BUTTON, BUILD), log)
    cycle = find(window, Atspi.Role.PUSH_BUTTON, CYCLE)
    for _ in range(cycles):
        press(cycle, log)
    with open(expected_file, encoding="utf-8") as f:
        expected = f.read().splitlines()
    got = text_of(log).split("\n")
    if got == expected:
        print("the log read through the accessibility bus matches, %d lines" % len(got))
        return
    print("FAIL: the log read through the accessibility bus differs", file=sys.stderr)
    print("got:\n  " + "\n  ".join(got), file=sys.stderr)
    print("expected:\n  " + "\n  ".join(expected), file=sys.stderr)
    sys.exit(1)


if __name__ == "__main__":
    main()

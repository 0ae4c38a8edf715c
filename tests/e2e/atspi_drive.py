"""A screen reader's view of the running window, through the desktop's
accessibility bus (AT-SPI) alone: finds every control by role and name with
its label, sets both packets through the entry fields and the input boxes,
presses both buttons by their actions, reads the log back and compares it
with the model's log for the same packets, and tries every kind of write on
the read-only texts.

Usage: atspi_drive.py PID CYCLES EXPECTED_LOG
The packets set are A: input 0, output 3, information 1 and B: input 4,
output 3, information 2 (a conflict at the last stage); EXPECTED_LOG is
banyan-trace's log for them over CYCLES cycles.
"""
import sys
import time
import warnings

import gi

# Debian 12's libatspi marks the action name getter deprecated without a
# replacement yet.
warnings.filterwarnings("ignore", category=DeprecationWarning)
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# The window's own texts, written here independently of its code.
TITLE = 'Моделирование пакетного коммутатора типа "баньян"'
BUILD = 'Сформировать схему'
CYCLE = 'Пакетный цикл'
STRUCTURE = 'Структура пакета\n(3 бита адрес, 8 бит информация)'
INPUT = 'Номер входа'
INFO = 'информация (байт)'
OUTPUT = 'Номер выхода'
LOG = 'Лог работы'
OF_PACKET = ', пакет '
PACKET = 'Пакет '
STEP_DOWN = ': меньше'
STEP_UP = ': больше'

PACKETS = {"A": ("0", "3", "1"), "B": ("4", "3", "2")}  # input, output, information


# How long a wait for the window may last before it counts as a hang: long
# enough for a loaded machine of two cores, which a wait that ends as soon as
# its event comes costs nothing elsewhere.
HANG_SECONDS = 60


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def application_of(pid, seconds=120.0):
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


def labelled_by(node):
    names = []
    for relation in node.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            names += [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
    return names


def find_labelled(root, role, label):
    """A control known by the label that labels it, as an editable combo box is."""
    for node in walk(root):
        if node.get_role() == role and label in labelled_by(node):
            return node
    fail("no %s labelled %r" % (role.value_nick, label))


def states(node):
    state_set = node.get_state_set()
    return {name for name in ("editable", "read-only")
            if state_set.contains(getattr(Atspi.StateType, name.upper().replace("-", "_")))}


def expect(condition, message):
    if not condition:
        fail(message)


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
    deadline = time.monotonic() + HANG_SECONDS
    while text_of(log) == before:
        if time.monotonic() > deadline:
            fail("pressing %r changed nothing in the log in %d s" % (button.get_name(), HANG_SECONDS))
        time.sleep(0.05)


def set_text(node, text):
    if not Atspi.EditableText.set_text_contents(node, text):
        fail("%r refused the text %r" % (node.get_name(), text))


def wait_for(what, condition, seconds=None):
    seconds = HANG_SECONDS if seconds is None else seconds
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            fail(what)
        time.sleep(0.05)


def refuses_writes(node):
    """Every write an accessibility client can send must leave the text as it
    was. (Qt's bridge answers these calls with success whatever the object
    does with them, so only the text itself tells.)"""
    before = text_of(node)
    writes = [("SetTextContents", text, lambda n, t=text: Atspi.EditableText.set_text_contents(n, t))
              for text in ("", "1", "00100001011x", "0" * 100000)]
    writes += [("InsertText", "1", lambda n: Atspi.EditableText.insert_text(n, 0, "1", 1)),
               ("DeleteText", "0..2", lambda n: Atspi.EditableText.delete_text(n, 0, 2))]
    for name, argument, write in writes:
        try:
            write(node)
        except GLib.Error:
            pass
        # A change would come through the window's event loop: give it time.
        time.sleep(0.05)
        expect(text_of(node) == before,
               "%r changed after %s(%r): %r" % (node.get_name(), name, argument[:20],
                                                text_of(node)[:40]))


def main():
    pid, cycles, expected_file = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    app = application_of(pid)
    window = next((n for n in walk(app) if n.get_name() == TITLE), None)
    expect(window is not None, "no window titled %r in %s" % (TITLE, app.get_name()))
    expect(window.get_role() == Atspi.Role.FRAME,
           "the window is announced as %s, not as a frame" % window.get_role_name())

    # Every control of the design, by role and name, with its label.
    find(window, Atspi.Role.LABEL, STRUCTURE)
    fields = {}
    for letter in PACKETS:
        of = OF_PACKET + letter
        combo = find_labelled(window, Atspi.Role.COMBO_BOX, INPUT + of)
        entry = next((n for n in walk(combo) if n.get_role() == Atspi.Role.TEXT), None)
        expect(entry is not None, "the input box of %s has no entry" % letter)
        info = find(window, Atspi.Role.TEXT, INFO + of)
        output = find(window, Atspi.Role.TEXT, OUTPUT + of)
        for control, label in ((info, INFO + of), (output, OUTPUT + of)):
            expect(label in labelled_by(control), "%r is not labelled by its label" % label)
            expect("editable" in states(control), "%r cannot be typed into" % label)
        packet = find(window, Atspi.Role.TEXT, PACKET + letter)
        for arrow in (STEP_DOWN, STEP_UP):
            find(window, Atspi.Role.PUSH_BUTTON, OUTPUT + of + arrow)
        fields[letter] = (entry, output, info, packet)
    log = find(window, Atspi.Role.TEXT, LOG)
    expect(LOG in labelled_by(log), "the log is not labelled by its label")
    build = find(window, Atspi.Role.PUSH_BUTTON, BUILD)
    cycle = find(window, Atspi.Role.PUSH_BUTTON, CYCLE)
    read_only = [fields["A"][3], fields["B"][3], log]
    for node in read_only:
        expect(states(node) == {"read-only"},
               "%r reports %s, not read-only alone" % (node.get_name(), sorted(states(node))))
        expect("EditableText" not in node.get_interfaces(),
               "%r offers EditableText" % node.get_name())

    # Both packets, set as an on-screen keyboard sets them.
    for letter, (entry, output, info, packet) in fields.items():
        number, address, information = PACKETS[letter]
        set_text(entry, number)
        set_text(output, address)
        set_text(info, information)
    wait_for("the packet fields never showed the typed packets",
             lambda: (text_of(fields["A"][3]), text_of(fields["B"][3]))
             == ("01100000001", "01100000010"))

    press(build, log)
    for _ in range(cycles):
        press(cycle, log)
    with open(expected_file, encoding="utf-8") as f:
        expected = f.read().splitlines()
    got = text_of(log).split("\n")
    if got != expected:
        print("FAIL: the log read through the accessibility bus differs", file=sys.stderr)
        print("got:\n  " + "\n  ".join(got), file=sys.stderr)
        print("expected:\n  " + "\n  ".join(expected), file=sys.stderr)
        sys.exit(1)
    print("the log read through the accessibility bus matches the model's, %d lines" % len(got))

    for node in read_only:
        refuses_writes(node)
    print("the packet fields and the log refused every write")


if __name__ == "__main__":
    main()

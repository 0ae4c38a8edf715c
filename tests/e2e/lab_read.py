"""banyan-lab's figures and verdicts as a screen reader finds them, through
the accessibility bus alone.

Usage: lab_read.py PID CYCLES      waits until the window shows at least
                                   CYCLES cycles counted, then prints the
                                   throughput and its interval ("0.5123 0.0042")
       lab_read.py PID says TEXT   waits until the message line's description,
                                   the verdict a screen reader announces, is TEXT
       lab_read.py PID shows TEXT  waits until the figures hold the line TEXT
       lab_read.py PID frame       checks that the window is a frame and that
                                   no client can write into its log
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_drive import Atspi, application_of, expect, fail, refuses_writes, walk  # noqa: E402

TITLE = "Баньян под нагрузкой"
MESSAGE = "Сообщение"
LOG = "Журнал"
FIGURES = re.compile(r"Сеть \d+×\d+, цикл (\d+)")
THROUGHPUT = re.compile(r"Пропускная способность: ([0-9.]+) ± ([0-9.]+)")


def figures(app):
    for node in walk(app):
        name = node.get_name() or ""
        if FIGURES.match(name):
            return name
    return None


def message(app):
    for node in walk(app):
        if node.get_name() == MESSAGE:
            return node.get_description() or ""
    return None


def wait(what, read, done, seconds=120):
    deadline = time.monotonic() + seconds
    value = None
    while time.monotonic() < deadline:
        value = read()
        if value is None:
            fail("no %s on the bus" % what)
        if done(value):
            return value
        time.sleep(0.2)
    fail("the %s never came: the last was %r" % (what, value))


def main():
    pid = int(sys.argv[1])
    app = application_of(pid, seconds=120.0)
    if not any(n.get_name() == TITLE for n in walk(app)):
        fail("no window titled %r" % TITLE)
    if sys.argv[2] == "frame":
        window = next(n for n in walk(app) if n.get_name() == TITLE)
        expect(window.get_role() == Atspi.Role.FRAME,
               "the window is announced as %s, not as a frame" % window.get_role_name())
        log = next((n for n in walk(app) if n.get_name() == LOG), None)
        expect(log is not None, "no log named %r on the bus" % LOG)
        expect("EditableText" not in log.get_interfaces(), "the log offers EditableText")
        refuses_writes(log)
        return
    if sys.argv[2] == "says":
        wait("verdict", lambda: message(app), lambda text: text == sys.argv[3])
        return
    if sys.argv[2] == "shows":
        wait("figure", lambda: figures(app), lambda text: sys.argv[3] in text.split("\n"))
        return
    cycles = int(sys.argv[2])
    text = wait("figures", lambda: figures(app),
                lambda text: int(FIGURES.match(text).group(1)) >= cycles and THROUGHPUT.search(text))
    found = THROUGHPUT.search(text)
    print(found.group(1), found.group(2))


if __name__ == "__main__":
    main()

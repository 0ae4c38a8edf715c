"""banyan-lab's figures as a screen reader finds them, through the
accessibility bus alone: waits until the window shows at least CYCLES cycles
counted, then prints the throughput and its interval ("0.5123 0.0042").

Usage: lab_read.py PID CYCLES
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_drive import application_of, fail, walk  # noqa: E402

TITLE = "Баньян под нагрузкой"
FIGURES = re.compile(r"Сеть \d+×\d+, цикл (\d+)")
THROUGHPUT = re.compile(r"Пропускная способность: ([0-9.]+) ± ([0-9.]+)")


def figures(app):
    for node in walk(app):
        name = node.get_name() or ""
        if FIGURES.match(name):
            return name
    return None


def main():
    pid, cycles = int(sys.argv[1]), int(sys.argv[2])
    app = application_of(pid, seconds=120.0)
    if not any(n.get_name() == TITLE for n in walk(app)):
        fail("no window titled %r" % TITLE)
    deadline = time.monotonic() + 120
    text = None
    while time.monotonic() < deadline:
        text = figures(app)
        if text is None:
            fail("no figures on the bus")
        if int(FIGURES.match(text).group(1)) >= cycles and THROUGHPUT.search(text):
            break
        time.sleep(0.2)
    else:
        fail("the window did not count %d cycles in two minutes: %r" % (cycles, text))
    found = THROUGHPUT.search(text)
    print(found.group(1), found.group(2))


if __name__ == "__main__":
    main()

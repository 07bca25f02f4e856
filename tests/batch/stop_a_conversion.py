#!/usr/bin/env python3
"""stop_a_conversion.py ZUNCAD EXAMPLES

A signal that reaches vectorize.scr while GCONVRT works never gives a successful job: SIGTERM and
SIGINT end the process by that signal (or with exit 1 and the reason), a processor fault sent
from outside stops the job with exit 1 and names the signal (a sanitizer build, which does not
trap faults, reports it itself or dies of it), and in every case no drawing is written.

The page is a lattice of crossing diagonals, 10000 pixels square, that takes the conversion some
seconds; the signal is sent half a second after the conversion starts.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from bitonal_tiff import write_bitonal_rows

ZUNCAD, EXAMPLES = (os.path.abspath(a) for a in sys.argv[1:3])
SIDE = 10000
PERIOD = 64
DPI = 300
SECONDS = 120
STARTED = b"Working on the page..."


def write_lattice(path):
    """The lattice as a bitonal TIFF, its rows made a period at a time."""
    stride = (SIDE + 7) // 8
    period = []
    for y in range(PERIOD):
        row = bytearray(stride)
        for x in range(SIDE):
            if (x + y) % PERIOD < 3 or (x - y) % PERIOD < 3:
                row[x // 8] |= 0x80 >> (x % 8)
        period.append(bytes(row))
    write_bitonal_rows(path, SIDE, SIDE, DPI, b"".join(period[y % PERIOD] for y in range(SIDE)))


def stop_during_conversion(folder, sent):
    """Runs the example, sends the signal once the conversion is under way; (status, output)."""
    env = dict(os.environ, HOME=folder, XDG_CONFIG_HOME=os.path.join(folder, ".config"),
               XDG_STATE_HOME=os.path.join(folder, ".state"))
    process = subprocess.Popen([ZUNCAD, os.path.join(EXAMPLES, "vectorize.scr"), "page.tif",
                                "out.dxf"], cwd=folder, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
    output = b""
    deadline = time.monotonic() + SECONDS
    while STARTED not in output and time.monotonic() < deadline:
        chunk = os.read(process.stdout.fileno(), 65536)
        if not chunk:
            break
        output += chunk
    if STARTED in output:
        time.sleep(0.5)
        process.send_signal(sent)
    output += process.stdout.read()
    process.wait(SECONDS)
    return process.returncode, output.decode("utf-8", "replace"), STARTED in output


def sanitizer_report(output, sent):
    """A sanitizer build's own report of a fault it does not trap ("SEGV on unknown address")."""
    return "Sanitizer" in output and sent.name[len("SIG"):] in output


def main():
    folder = tempfile.mkdtemp(prefix="stop-conversion-")
    failures = []
    try:
        write_lattice(os.path.join(folder, "page.tif"))
        for sent in (signal.SIGTERM, signal.SIGINT, signal.SIGSEGV):
            status, output, started = stop_during_conversion(folder, sent)
            last = output.strip().splitlines()[-1] if output.strip() else ""
            written = os.path.exists(os.path.join(folder, "out.dxf"))
            print("%s: status %d, %s" % (sent.name, status, last))
            if not started:
                failures.append("%s: the conversion never started:\n%s" % (sent.name, output))
            elif written or status == 0:
                failures.append("%s: the job passed for whole (status %d, drawing %s):\n%s" %
                                (sent.name, status, "written" if written else "not written",
                                 output[-2000:]))
            elif status == 1 and sent.name not in last and not sanitizer_report(output, sent):
                failures.append("%s: exit 1 without the signal named: %s" % (sent.name, last))
            elif status != 1 and sent != signal.SIGSEGV and status != -sent:
                failures.append("%s: status %d" % (sent.name, status))
            if written:
                os.remove(os.path.join(folder, "out.dxf"))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print("FAILED: %s" % failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

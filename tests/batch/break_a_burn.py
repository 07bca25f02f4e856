#!/usr/bin/env python3
"""break_a_burn.py ZUNCAD

Ctrl-C at the terminal breaks off a burn that would run for minutes: an insert of a one-line
block in 9000 x 9000 cells (81 million entities, under the burn's limit). The burn says so
within seconds and the command prompt comes back and the terminal goes on.
"""
import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ZUNCAD = os.path.abspath(sys.argv[1])
SECONDS = 60
BREAK_WITHIN = 10  # seconds from Ctrl-C to the message


def drawing():
    block = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n0.001\n21\n0\n"
    return ("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nP\n70\n0\n10\n0\n20\n0\n30\n0\n3\nP\n" +
            block + "0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
            "0\nINSERT\n8\n0\n2\nP\n10\n0\n20\n0\n70\n9000\n71\n9000\n44\n0.0002\n45\n0.0002\n" +
            "0\nENDSEC\n0\nEOF\n")


class Terminal:
    def __init__(self, folder):
        self.master, slave = pty.openpty()
        env = dict(os.environ, HOME=folder, TERM="dumb",
                   XDG_CONFIG_HOME=os.path.join(folder, ".config"),
                   XDG_STATE_HOME=os.path.join(folder, ".state"))
        self.process = subprocess.Popen([ZUNCAD], cwd=folder, env=env, stdin=slave, stdout=slave,
                                        stderr=slave, start_new_session=True)
        os.close(slave)
        self.output = ""

    def read_until(self, text, start, seconds=SECONDS):
        deadline = time.monotonic() + seconds
        while text not in self.output[start:]:
            left = deadline - time.monotonic()
            if left <= 0 or self.process.poll() is not None:
                raise AssertionError("zuncad did not show %r:\n%s" % (text, self.output[-3000:]))
            ready, _, _ = select.select([self.master], [], [], min(left, 0.5))
            if ready:
                try:
                    self.output += os.read(self.master, 65536).decode("utf-8", "replace")
                except OSError:
                    pass
        return self.output.index(text, start) + len(text)

    def type(self, line):
        os.write(self.master, line.encode() + b"\r")
        time.sleep(0.05)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        os.close(self.master)


def main():
    folder = tempfile.mkdtemp(prefix="break-")
    terminal = None
    try:
        with open(os.path.join(folder, "cells.dxf"), "w") as f:
            f.write(drawing())
        terminal = Terminal(folder)
        at = terminal.read_until("Command:", 0)
        for line in ["OPEN", "cells.dxf", "GCREATE", "100", "0,0", "2,2", "made.tif", "GBURN",
                     "", "Yes"]:
            terminal.type(line)
        at = terminal.read_until("81000000", at)
        time.sleep(1)
        # The interrupt that Ctrl-C sends (the pseudo-terminal is not the process's own terminal,
        # so it is sent as the terminal would send it).
        os.kill(terminal.process.pid, signal.SIGINT)
        broke = time.monotonic()
        at = terminal.read_until("*Break*", at, BREAK_WITHIN)
        terminal.read_until("Command:", at, BREAK_WITHIN)
        print("the burn broke off %.1f s after Ctrl-C" % (time.monotonic() - broke))
        return 0
    except AssertionError as error:
        print("FAILED: %s" % error, file=sys.stderr)
        return 1
    finally:
        if terminal:
            terminal.close()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

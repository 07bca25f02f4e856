#!/usr/bin/env python3
"""disk_full_during_save.py ZUNCAD SHIM

Fills the disk during every kind of save and checks that nothing is lost. SHIM is a preloaded
library that makes writes to regular files fail with ENOSPC once a given number of bytes has been
written (see disk_full_shim.cpp). For each save, and for several such numbers, up to the full
size of what the save writes:

- run as a script, the save fails: zuncad exits 1 and says why, every file that was there before
  is byte for byte the same, and no new file (the new contents, a temporary, a partial output) is
  left in the folder;
- at the terminal (a pseudo-terminal, where a failure does not end the session) the save fails
  the same way; once the disk has room again the same save, given again, writes what a save on a
  roomy disk writes: the edits were kept.
"""
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import time

from bitonal_tiff import write_bitonal_tiff

ZUNCAD, SHIM = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
SECONDS = 120  # a run that takes longer has hung

# ---------------------------------------------------------------------------------------------
# Fixtures


def noise(x, y):
    # Ink that no coder packs well, so that the saved files are far larger than a few blocks.
    return ((x * 73856093) ^ (y * 19349663)) % 7 < 3


def scan_folder(folder):
    write_bitonal_tiff(os.path.join(folder, "scan.tif"), 600, 400, 100, noise)


def scan_and_old_outputs(*outputs):
    """The scan, and an older file under each name the save writes, so that each must survive."""

    def setup(folder):
        scan_folder(folder)
        for name in outputs:
            with open(os.path.join(folder, name), "wb") as f:
                f.write(b"the old " + name.encode() + b"\n")

    return setup


def drawing_folder(folder):
    # An older drawing of one circle, written by zuncad itself.
    run(folder, ["CIRCLE", "5,5", "2", "SAVEAS", "plan.dxf"], {})
    shutil.copy(os.path.join(folder, "plan.dxf"), os.path.join(folder, "out.dxf"))


def colour_folder(folder):
    shutil.copy(os.path.join(EXAMPLES, "colour-plan.tif"), os.path.join(folder, "plan.tif"))


def backup_folder(folder):
    scan_folder(folder)
    with open(os.path.join(folder, "zunrast.cfg"), "w") as f:
        f.write("BACKUP = YES\n")
    with open(os.path.join(folder, "scan.ZUN"), "wb") as f:
        f.write(b"an old backup\n")


EDIT_DRAWING = ["OPEN", "plan.dxf", "LINE", "0,0", "10,10", ""]
EDIT_SCAN = ["GATTACH", "scan.tif", "GACTIVE", "GERASE", "W", "0.5,0.5", "2.5,2.5", ""]
NO_DIALOGS = ["SETVAR", "FILEDIA", "0"]
SEPARATE = [
    "SETVAR", "FILEDIA", "0", "SETVAR", "CMDDIA", "1", "GATTACH", "plan.tif", "GACTIVE",
    "separate", "1008 = 2", "press 1006", "accept", "edit 1023 = red", "press 1033",
    "click 288 309", "1023 = 1", "edit 1023 = rest", "press 1033", "press 1038", "press 1036",
]


class Case:
    def __init__(self, name, setup, edit, save, message, acknowledge=(), whole=(), again=True):
        self.name = name
        self.setup = setup  # makes the folder's files before the run
        self.edit = edit  # script lines before the save
        self.save = save  # the save's own lines, given again once the disk has room
        self.message = message  # what the failing save says
        self.acknowledge = list(acknowledge)  # the answers to its message box at the terminal
        # Files that the command writes before the one that fails (a backup, the edited image it
        # saves first): each may be the old file or the one a roomy disk gets, whole.
        self.whole = list(whole)
        # The save is given again at the terminal once the disk has room, and must then write the
        # edits that were kept.
        self.again = again


CASES = [
    Case("QSAVE", drawing_folder, EDIT_DRAWING, ["QSAVE"], "No space left on device"),
    Case("SAVE", drawing_folder, EDIT_DRAWING, ["SAVE", "out.dxf"], "No space left on device"),
    Case("SAVEAS", drawing_folder, EDIT_DRAWING, ["SAVEAS", "out.dxf"],
         "No space left on device"),
    Case("DXFOUT", drawing_folder, EDIT_DRAWING, ["DXFOUT", "out.dxf"],
         "No space left on device"),
    Case("QSAVE of a drawing with an edited image", scan_and_old_outputs("plan.dxf"), EDIT_SCAN,
         ["QSAVE", "plan.dxf"], "No space left on device", whole=["plan.dxf"]),
    Case("GSAVE over the image", scan_folder, EDIT_SCAN, ["GSAVE", "scan.tif", "Yes"],
         "No space left on device"),
    Case("GSAVE to another name", scan_and_old_outputs("other.tif"), EDIT_SCAN,
         ["GSAVE", "other.tif", "Yes"], "No space left on device"),
    Case("GSAVE with a backup", backup_folder, EDIT_SCAN, ["GSAVE", "scan.tif", "Yes"],
         "No space left on device", whole=["scan.ZUN"]),
    Case("GEXPORT", scan_and_old_outputs("out.cg4"), NO_DIALOGS + EDIT_SCAN,
         ["GEXPORT", "file = out.cg4", "type = 1", "accept", "yes"], "No space left on device",
         ["ok"]),
    Case("GPDFSAVE", scan_and_old_outputs("out.pdf"), NO_DIALOGS + EDIT_SCAN,
         ["GPDFSAVE", "file = out.pdf", "accept", "yes"], "No space left on device",
         whole=["scan.tif"]),
    # The separation keeps nothing in memory: it reads the colour image's file each time.
    Case("the colour separation's files", colour_folder, [], SEPARATE, "No space left on device",
         ["ok"], whole=["red_plan.tif", "rest_plan.tif"], again=False),
    Case("PNGOUT", scan_and_old_outputs("out.png"), EDIT_SCAN, ["PNGOUT", "out.png", ""],
         "No space left on device"),
]

# ---------------------------------------------------------------------------------------------
# Running zuncad


def environment(folder, space=None, count=None, freed=None):
    env = dict(os.environ)
    env["LD_PRELOAD"] = SHIM
    env["HOME"] = folder
    env["XDG_CONFIG_HOME"] = os.path.join(folder, ".config")
    env["XDG_STATE_HOME"] = os.path.join(folder, ".state")
    env["TERM"] = "dumb"
    for key, value in (("ZUN_TEST_DISK_SPACE", space), ("ZUN_TEST_DISK_COUNT", count),
                       ("ZUN_TEST_DISK_FREED_WHEN", freed)):
        env.pop(key, None)
        if value is not None:
            env[key] = str(value)
    return env


def run(folder, lines, settings):
    """Runs the lines as a script; gives (exit status, output)."""
    script = os.path.join(folder, ".job.scr")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    done = subprocess.run([ZUNCAD, script], cwd=folder, env=environment(folder, **settings),
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=SECONDS)
    os.remove(script)
    return done.returncode, done.stdout.decode("utf-8", "replace")


class Terminal:
    """zuncad at a pseudo-terminal: answers are typed one line at a time."""

    def __init__(self, folder, settings):
        self.master, slave = pty.openpty()
        self.process = subprocess.Popen([ZUNCAD], cwd=folder, env=environment(folder, **settings),
                                        stdin=slave, stdout=slave, stderr=slave,
                                        start_new_session=True)
        os.close(slave)
        self.output = ""
        self.typed = 0
        self.deadline = time.monotonic() + SECONDS

    def read_until(self, text, start):
        while text not in self.output[start:]:
            left = self.deadline - time.monotonic()
            if left <= 0 or self.process.poll() is not None and not self._read(0):
                raise AssertionError("zuncad did not show %r:\n%s" % (text, self.output))
            self._read(left)
        return self.output.index(text, start) + len(text)

    def _read(self, wait):
        ready, _, _ = select.select([self.master], [], [], min(wait, 1.0))
        if not ready:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError:
            return False
        self.output += data.decode("utf-8", "replace").replace("\r", "")
        return bool(data)

    def type_lines(self, lines):
        """Types each line at its question, then waits until all have been answered: an unknown
        command typed last is refused once the command prompt is back."""
        self.typed += 1
        sentinel = "ZZDONE%d" % self.typed
        for line in lines + [sentinel]:
            os.write(self.master, line.encode() + b"\r")
            time.sleep(0.02)
        self.read_until('Unknown command "%s"' % sentinel, 0)

    def finish(self):
        os.write(self.master, b"\x04")
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            pass
        finally:
            if self.process.poll() is None:
                self.process.kill()
            while self._read(0):
                pass
            os.close(self.master)
        return self.output


# ---------------------------------------------------------------------------------------------
# Checking


def snapshot(folder):
    files = {}
    for root, folders, names in os.walk(folder):
        folders[:] = [f for f in folders if not f.startswith(".")]
        for name in names:
            if name in (".count", ".freed", ".job.scr"):
                continue
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder)] = f.read()
    return files


# Logs that a failing command appends to; they are no save.
LOGS = ("debug.out", "osr.err")


def check_nothing_lost(case, space, before, roomy, after, status, output, failures):
    where = "%s, %d bytes of room in all" % (case.name, space)
    if status != 1:
        failures.append("%s: the run ended with %d, not 1\n%s" % (where, status, output))
    if case.message not in output:
        failures.append("%s: no %r in\n%s" % (where, case.message, output))
    for name in sorted(set(before) | set(after)):
        if name in LOGS or after.get(name) == before.get(name):
            continue
        if name in case.whole and after.get(name) == roomy.get(name):
            continue
        failures.append("%s: %s was %s" % (where, name, "changed" if name in before else
                                           "left behind"))


def rooms(before, total):
    """The room left on the disk for the failing runs, counted from the start of the save (what
    the host writes as it starts and what the edits write fit): nothing, a little, half of what
    the save writes, all but a byte."""
    save = max(total - before, 1)
    return sorted(before + room for room in {0, 1, 4096 % save, save // 2, save - 1})


def main():
    work = tempfile.mkdtemp(prefix="diskfull-")
    failures = []
    try:
        for number, case in enumerate(CASES):
            if len(sys.argv) > 3 and sys.argv[3] not in case.name:
                continue
            base = os.path.join(work, str(number))

            def fresh(label):
                folder = os.path.join(base, label)
                os.makedirs(folder)
                case.setup(folder)
                return folder, snapshot(folder)

            # On a roomy disk the save works, and tells how much it writes.
            folder, before = fresh("edit")
            count = os.path.join(folder, ".count")
            status, output = run(folder, case.edit, {"count": count})
            with open(count) as f:
                start = int(f.read())
            folder, before = fresh("roomy")
            count = os.path.join(folder, ".count")
            status, output = run(folder, case.edit + case.save, {"count": count})
            if status != 0:
                failures.append("%s: fails on a roomy disk\n%s" % (case.name, output))
                continue
            saved = snapshot(folder)
            if saved == before:
                failures.append("%s: the save changed no file" % case.name)
                continue
            with open(count) as f:
                total = int(f.read())

            for space in rooms(start, total):
                folder, before = fresh("full-%d" % space)
                status, output = run(folder, case.edit + case.save, {"space": space})
                check_nothing_lost(case, space, before, saved, snapshot(folder), status, output,
                                   failures)

            # At the terminal the session goes on after the failure: the save, given again once
            # the disk has room, writes the edits.
            folder, before = fresh("terminal")
            freed = os.path.join(folder, ".freed")
            terminal = Terminal(folder, {"space": (start + total) // 2, "freed": freed})
            try:
                terminal.read_until("Command:", 0)
                terminal.type_lines(case.edit + case.save + case.acknowledge)
                failed = case.message in terminal.output
                with open(freed, "w"):
                    pass
                if case.again:
                    terminal.type_lines(case.save)
            except AssertionError as error:
                failures.append("%s: at the terminal: %s" % (case.name, error))
            finally:
                transcript = terminal.finish()
            if not failed:
                failures.append("%s: at the terminal the save did not fail\n%s" %
                                (case.name, transcript))
            again = snapshot(folder)
            for name, contents in saved.items():
                if not case.again or contents == before.get(name) or name in LOGS:
                    continue
                # A drawing and a PDF file hold the time they were saved, so they are only checked
                # for being new.
                dated = name.endswith((".dxf", ".pdf"))
                if again.get(name) == before.get(name) or (not dated and
                                                           again.get(name) != contents):
                    failures.append("%s: %s saved again is not what a roomy disk gets\n%s" %
                                    (case.name, name, transcript))
            print("%s: the save writes %d bytes; failed and kept at %s bytes of room" %
                  (case.name, total - start,
                   ", ".join(str(r - start) for r in rooms(start, total))))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAILED: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

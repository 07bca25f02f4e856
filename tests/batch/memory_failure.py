#!/usr/bin/env python3
"""memory_failure.py ZUNCAD SHIM EXAMPLES CLASSIFIER

Runs out of memory at every private-heap allocation of a small job in turn and checks that no
run passes an incomplete result for a whole one. SHIM is a preloaded library that fails the n-th
allocation (see heap_failure_shim.cpp). For a deskew, clean, despeckle, convert, vectorise and
read-text job:

- on a roomy heap the job works and tells how many allocations it makes;
- failing allocation n, the run either does the whole job (exit 0, the same result as on the
  roomy heap) or says that memory ran out and stops with exit 1, leaving no output file; it never
  dies of a signal.

Long jobs are sampled evenly, the first allocations always included.
"""
import concurrent.futures
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

from bitonal_tiff import write_bitonal_tiff

ZUNCAD, SHIM, EXAMPLES, CLASSIFIER = (os.path.abspath(a) for a in sys.argv[1:5])
SECONDS = 120
MOST_RUNS = 160  # a job with more allocations is sampled


def line_work(x, y):
    """Three lines turned by under two degrees and a circle."""
    turned = y - (x - 150) * 0.03
    lines = any(abs(turned - row) <= 2 for row in (60, 120, 180)) and 30 <= x <= 270
    return lines or abs(math.hypot(x - 150, y - 120) - 40) <= 2


def environment(folder, fail=None, count=None):
    env = dict(os.environ)
    env["LD_PRELOAD"] = SHIM
    env["HOME"] = folder
    env["XDG_CONFIG_HOME"] = os.path.join(folder, ".config")
    env["XDG_STATE_HOME"] = os.path.join(folder, ".state")
    env.pop("ZUN_TEST_HEAP_FAIL", None)
    env.pop("ZUN_TEST_HEAP_COUNT", None)
    if fail is not None:
        env["ZUN_TEST_HEAP_FAIL"] = str(fail)
    if count is not None:
        env["ZUN_TEST_HEAP_COUNT"] = count
    return env


def run(folder, arguments, **settings):
    done = subprocess.run([ZUNCAD] + arguments, cwd=folder, env=environment(folder, **settings),
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=SECONDS)
    return done.returncode, done.stdout.decode("utf-8", "replace")


def entities(path):
    """The entity kinds of a drawing's ENTITIES section, in order (the header holds dates)."""
    with open(path) as f:
        lines = [l.strip() for l in f]
    start = lines.index("ENTITIES")
    end = lines.index("ENDSEC", start)
    return [lines[i + 1] for i in range(start, end - 1) if lines[i] == "0"]


def result(path):
    if path.endswith(".dxf"):
        return entities(path)
    with open(path, "rb") as f:
        return f.read()


def read_text_page(folder):
    # A line of text burnt with the stroke font, as the read-text tests make it.
    script = os.path.join(folder, "make.scr")
    with open(script, "w") as f:
        f.write("\n".join(["GCREATE", "300", "0,0", "3,1", "page.tif", "GTEXT", "0.3,0.4",
                           "0.15", "0", "HOLE 12", "", "GSAVE", "", "Yes"]) + "\n")
    status, output = run(folder, [script])
    os.remove(script)
    assert status == 0, output
    shutil.copy(CLASSIFIER, os.path.join(folder, "zunrx.icr"))


def line_page(folder):
    write_bitonal_tiff(os.path.join(folder, "page.tif"), 300, 240, 100, line_work)


def speck_page(folder):
    """The line work with a speck of two pixels square in every cell of 20."""
    write_bitonal_tiff(os.path.join(folder, "page.tif"), 300, 240, 100,
                       lambda x, y: line_work(x, y) or (x % 20 < 2 and y % 20 < 2))


# Name, page, script, the script's arguments after the page and the output, and the output.
JOBS = [
    ("deskew", line_page, "deskew.scr", [], "out.tif"),
    ("clean", line_page, "clean.scr", [], "out.tif"),
    ("despeckle", speck_page, "despeckle.scr", ["0.03"], "out.tif"),
    ("convert", line_page, "convert.scr", [], "out.png"),
    ("vectorise", line_page, "vectorize.scr", [], "out.dxf"),
    ("read-text", read_text_page, "read-text.scr", [], "out.dxf"),
]


def check(name, folder, script, arguments, output, good, n):
    """One run with allocation n failing; a text when it went wrong, else None."""
    work = os.path.join(folder, "fail-%d" % n)
    os.makedirs(work)
    for entry in os.listdir(folder):
        source = os.path.join(folder, entry)
        if os.path.isfile(source) and entry != output:
            shutil.copy(source, work)
    status, transcript = run(work, [os.path.join(EXAMPLES, script), "page.tif", output] +
                             arguments, fail=n)
    made = os.path.join(work, output)
    try:
        if status == 0:
            if not os.path.exists(made) or result(made) != good:
                return "%s, allocation %d failing: exit 0 with an incomplete result\n%s" % (
                    name, n, transcript)
        elif status == 1:
            if os.path.exists(made):
                return "%s, allocation %d failing: exit 1 but %s was written\n%s" % (
                    name, n, output, transcript)
            if not re.search("memory", transcript, re.IGNORECASE):
                return "%s, allocation %d failing: exit 1 without saying memory ran out\n%s" % (
                    name, n, transcript)
        else:
            return "%s, allocation %d failing: the run ended with %d\n%s" % (name, n, status,
                                                                          transcript)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return None


def main():
    base = tempfile.mkdtemp(prefix="memfail-")
    failures = []
    try:
        for name, make, script, arguments, output in JOBS:
            folder = os.path.join(base, name)
            os.makedirs(folder)
            make(folder)
            count = os.path.join(folder, ".count")
            status, transcript = run(folder, [os.path.join(EXAMPLES, script), "page.tif", output] +
                                     arguments, count=count)
            if status != 0:
                failures.append("%s fails on a roomy heap\n%s" % (name, transcript))
                continue
            with open(count) as f:
                total = int(f.read())
            os.remove(count)
            good = result(os.path.join(folder, output))
            os.remove(os.path.join(folder, output))
            if total <= MOST_RUNS:
                picked = range(1, total + 1)
            else:
                picked = sorted(set(range(1, 21)) |
                                {1 + (total - 1) * i // (MOST_RUNS - 20) for i in range(MOST_RUNS - 20)})
            with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
                found = pool.map(
                    lambda n: check(name, folder, script, arguments, output, good, n), picked)
                failures += [f for f in found if f]
            print("%s: %d allocations, %d failed in turn" % (name, total, len(picked)))
    finally:
        shutil.rmtree(base, ignore_errors=True)
    for failure in failures[:10]:
        print("FAILED: " + failure, file=sys.stderr)
    if len(failures) > 10:
        print("... and %d more" % (len(failures) - 10), file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

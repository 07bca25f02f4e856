"""Whole processes timed in pairs, for the script benchmarks beside this file: our run and the
peer's run alternate, one pair after another, so that the load of the machine falls on both
sides alike; a comparison is the median of the ratios of the pairs, with their lowest and
highest, which say how far the machine moved the figure. One run of each side goes first,
uncounted, to bring the files into the cache.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

WALL, PROCESSOR, PEAK_MB = 0, 1, 2
PAIRS = 7  # pairs of counted runs of the E sheet benchmarks


def run_once(args, cwd, output=None):
    """(wall seconds, processor seconds, peak MB) of one run. The output it writes is removed
    first, so that no run finds one there; a failed run ends the benchmark with its message."""
    if output and os.path.exists(os.path.join(cwd, output)):
        os.remove(os.path.join(cwd, output))
    with tempfile.TemporaryFile() as errors:
        start = time.perf_counter()
        process = subprocess.Popen(args, cwd=cwd, stdout=subprocess.DEVNULL, stderr=errors)
        _, status, usage = os.wait4(process.pid, 0)
        took = time.perf_counter() - start
        if os.waitstatus_to_exitcode(status) != 0:
            errors.seek(0)
            sys.exit(f"failed ({os.waitstatus_to_exitcode(status)}): {' '.join(args)}\n"
                     f"{errors.read().decode(errors='replace')[-500:]}")
    return took, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024


class Comparison:
    """The runs of both sides, pair by pair."""

    def __init__(self, ours, theirs):
        self.ours, self.theirs = ours, theirs

    def median(self, side, figure=WALL):
        return statistics.median(run[figure] for run in getattr(self, side))

    def ratio(self, figure=WALL):
        """(median, lowest, highest) of the ratios ours / theirs of the pairs."""
        ratios = [a[figure] / b[figure] for a, b in zip(self.ours, self.theirs) if b[figure] > 0]
        if not ratios:
            return float("nan"), float("nan"), float("nan")
        return statistics.median(ratios), min(ratios), max(ratios)

    def describe(self, figure=WALL):
        middle, low, high = self.ratio(figure)
        return f"ratio {middle:.2f} (pairs {low:.2f} to {high:.2f}, {len(self.ours)} pairs)"


def paired(ours, theirs, cwd, pairs, ours_output=None, theirs_output=None):
    """Runs both commands alternately, `pairs` times each after one uncounted run of each."""
    run_once(ours, cwd, ours_output)
    run_once(theirs, cwd, theirs_output)
    mine, peer = [], []
    for _ in range(pairs):
        mine.append(run_once(ours, cwd, ours_output))
        peer.append(run_once(theirs, cwd, theirs_output))
    return Comparison(mine, peer)


def e_sheet(build, given=None):
    """The E sheet: `given`, else ZUN_E_SHEET, else BUILD/e.tif, drawn with make-sheet
    (ZUN_MAKE_SHEET, else tools/make-sheet of the source tree) when it is missing."""
    sheet = given or os.environ.get("ZUN_E_SHEET") or os.path.join(build, "e.tif")
    if not os.path.isfile(sheet):
        here = os.path.dirname(os.path.abspath(__file__))
        maker = os.environ.get("ZUN_MAKE_SHEET", os.path.join(here, "..", "tools", "make-sheet"))
        print(f"drawing the E sheet into {sheet} ...", file=sys.stderr, flush=True)
        subprocess.run([maker, sheet, "--inches", "44x34", "--dpi", "400", "--rough",
                        "--speckles", "20000"], stdout=sys.stderr, check=True)
    return os.path.abspath(sheet)


def compare_on_e_sheet(usage, example, arguments, peer_name, peer, output, peer_output):
    """The main of a benchmark of an example script on the E sheet against a peer command, both
    run in a work folder holding the sheet as e.tif: prints a line for each side (median wall
    time, median peak memory) and one for the comparison. `arguments` follow the script, `peer`
    is the peer's argument vector, shown as `peer_name`; `output` and `peer_output` are the
    files they write there."""
    if len(sys.argv) not in (2, 3):
        sys.exit(f"usage: {usage}")
    build = os.path.abspath(sys.argv[1])
    sheet = e_sheet(build, sys.argv[2] if len(sys.argv) == 3 else None)
    here = os.path.dirname(os.path.abspath(__file__))
    script = os.path.join(here, "..", "examples", example)
    with tempfile.TemporaryDirectory() as work:
        shutil.copy(sheet, f"{work}/e.tif")
        runs = paired([f"{build}/zuncad", script] + arguments, peer, work, PAIRS, output,
                      peer_output)
    for side, name in (("ours", f"{example} (whole process)"), ("theirs", peer_name)):
        print(f"{name}: {runs.median(side):.3f} s, peak {runs.median(side, PEAK_MB):.1f} MB")
    print(runs.describe())

#!/bin/bash
# kill_leaves_nothing.sh ZUNCAD
# A process killed while it saves, or while it waits, leaves nothing that stays: no new file
# beside the one it was saving, and a private temporary folder that the next run removes. The
# private folders lie in the user's own folder of the temporary folder.
set -euo pipefail
zuncad=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir tmp
export TMPDIR=$work/tmp
# The private folders of runs, living or killed, and a wait of up to ten seconds for one to be
# made, however slowly a loaded machine starts the process.
private_folders() { find tmp -maxdepth 2 -name 'zunrx-*' | wc -l; }
wait_for_a_private_folder() {
    for _ in $(seq 500); do
        [ "$(private_folders)" != 0 ] && return
        sleep 0.02
    done
}
/usr/bin/python3 "$here/big_drawing.py"
printf 'OPEN\nbig.dxf\nSAVEAS\ntarget.dxf\n' > first.scr
"$zuncad" first.scr > first.log 2>&1
printf 'OPEN\nbig.dxf\nLINE\n0,0\n10,10\n\nSAVEAS\ntarget.dxf\nYes\n' > over.scr
for delay in 0.6 0.5 0.4 0.3 0.2 0.1; do
    "$zuncad" over.scr > over.log 2>&1 &
    pid=$!
    sleep "$delay"
    kill -9 "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    left=$(find . -maxdepth 1 -name '.target.dxf.new-*' | wc -l)
    if [ "$left" != 0 ]; then
        echo "a kill at $delay s left a new file beside target.dxf" >&2
        exit 1
    fi
done
# A run killed while it works leaves its private folder, which the next run removes when it
# starts; the next run's own goes when it ends. A run makes its folder when it first needs one: a
# scan put into a PDF file goes through a copy there, and this one takes seconds to write. The
# kill waits for the folder to be made.
/usr/bin/python3 - "$here" <<'SCAN'
import random, sys
sys.path.insert(0, sys.argv[1])
from bitonal_tiff import write_bitonal_rows
width = height = 12000
random.seed(1)
row = bytes(random.getrandbits(8) for _ in range(width // 8))
write_bitonal_rows("scan.tif", width, height, 300,
                   b"".join(row[y % 7:] + row[:y % 7] for y in range(height)))
SCAN
examples=$here/../../examples
rm -rf tmp/*
"$zuncad" "$examples/to-pdf.scr" scan.tif scan.pdf > pdf.log 2>&1 &
pid=$!
wait_for_a_private_folder
kill -9 "$pid" 2> /dev/null || true
wait "$pid" 2> /dev/null || true
killed=$(private_folders)
if [ "$killed" = 0 ]; then
    echo "the killed run left no private folder: the test shows nothing" >&2
    exit 1
fi
printf 'LINE\n0,0\n1,1\n\n' > short.scr
"$zuncad" short.scr > short.log 2>&1
remaining=$(private_folders)
if [ "$remaining" != 0 ]; then
    echo "$remaining private folders of killed runs are left after the next run" >&2
    exit 1
fi
# A folder of a living process is never taken, even while the process is stopped.
"$zuncad" "$examples/to-pdf.scr" scan.tif scan.pdf > pdf.log 2>&1 &
living=$!
wait_for_a_private_folder
kill -STOP "$living"
"$zuncad" short.scr > short.log 2>&1
alive=$(private_folders)
kill -CONT "$living"
wait "$living" || true
if [ "$alive" != 1 ]; then
    echo "the folder of a running process was removed ($alive left)" >&2
    exit 1
fi
echo "kills left nothing that stays"

#!/bin/bash
# parallel_runs.sh ZUNCAD EXAMPLES_FOLDER
# Burns the example drawing into a page, then vectorises and erases copies of it eight at a time
# in one folder, and again one after the other in another: every output must be the same.
set -euo pipefail
zuncad=$1
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$examples/sample.dxf" sample.dxf
"$zuncad" "$examples/burn.scr" sample.dxf "$work/page.tif" -5,-5 115,75 20 > burn.log 2>&1
mkdir together apart
job() {  # job FOLDER N
    cp page.tif "$1/page$2.tif"
    (cd "$1" && "$zuncad" "$examples/vectorize.scr" "page$2.tif" "drawing$2.dxf" > "v$2.log" 2>&1 &&
        "$zuncad" "$examples/erase.scr" "page$2.tif" "erased$2.tif" 1,1 3,3 > "e$2.log" 2>&1)
}
pids=()
for n in 1 2 3 4 5 6 7 8; do
    job together "$n" &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
for n in 1 2 3 4 5 6 7 8; do job apart "$n"; done
for n in 1 2 3 4 5 6 7 8; do
    cmp "together/erased$n.tif" "apart/erased$n.tif"
    cmp "together/erased$n.tif" apart/erased1.tif
    grep -q "^LINE$" "together/drawing$n.dxf"
    # The drawings name their own image files; the entities must be the same.
    diff <(grep -v "page$n" "together/drawing$n.dxf") <(grep -v "page$n" "apart/drawing$n.dxf")
done
# Eight jobs that name files themselves (the pages of one PDF, the TIFF copy of one CALS page)
# side by side in one folder: none writes into another's file, and every output is whole.
mkdir side
(cd side && "$zuncad" "$examples/to-pdf.scr" ../page.tif page.pdf > pdf.log 2>&1 &&
    "$zuncad" "$examples/export.scr" ../page.tif page.cal 1 > cal.log 2>&1)
pids=()
for n in 1 2 3 4 5 6 7 8; do
    (cd side && "$zuncad" "$examples/from-pdf.scr" page.pdf "pdf$n.dxf" > "p$n.log" 2>&1 &&
        "$zuncad" "$examples/convert.scr" page.cal "cal$n.tif" > "c$n.log" 2>&1) &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
for n in 1 2 3 4 5 6 7 8; do
    grep -q "^page_1.tif$" "side/pdf$n.dxf"
    cmp "side/cal$n.tif" side/cal1.tif
done
cmp <(tifftopnm side/page_1.tif 2> /dev/null) <(tifftopnm page.tif 2> /dev/null)
cmp <(tifftopnm side/page.cal.TIF 2> /dev/null) <(tifftopnm page.tif 2> /dev/null)
[ "$(ls side/*.part* 2> /dev/null | wc -l)" -eq 0 ]
echo "eight processes match"

#!/bin/bash
# every_format.sh ZUNCAD EXAMPLES_FOLDER
# Runs every example that takes a raster file on each format ZunRX reads, twice, as a user keeps
# scans and results apart: the scans lie in a read-only folder, the job runs in another and names
# its output there. Each run must exit 0, leave its output in the working folder readable by a
# reader of another program, and leave the scans' folder as it was. The inputs are one page drawn
# by burn.scr, written in each format by libtiff's and netpbm's tools.
set -euo pipefail
zuncad=$(realpath "$1")
examples=$(realpath "$2")
# Debian's Python, which has Debian's ezdxf.
python=/usr/bin/python3
for tool in tiffcp tiffinfo tifftopnm pamtogif ppmtopcx ppmtobmp pnmtopng pnmtojpeg pgmtoppm \
    pamdepth pgmramp pamfunc pamarith pngtopam qpdf "$python"; do
    if ! command -v "$tool" > /dev/null; then
        echo "skipped: $tool is missing (tools/packages.txt)"
        exit 77
    fi
done
"$python" -c "import ezdxf" 2> /dev/null || { echo "skipped: python3-ezdxf is missing"; exit 77; }

work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
mkdir "$work/scans" "$work/job"
cd "$work/scans"
"$zuncad" "$examples/burn.scr" "$examples/sample.dxf" page.tif 0,0 110,70 10 > burn.log 2>&1
rm burn.log
for c in g3:1d g3:2d g4 lzw packbits; do tiffcp -c "$c" page.tif "tiff-${c/:/}.tif"; done
tiffcp -f lsb2msb -c g4 page.tif tiff-lsb.tif
tiffcp -t -w 64 -l 64 -c g4 page.tif tiff-tiled.tif
tiffcp page.tif tiff-lzw.tif two-pages.tif
"$zuncad" "$examples/export.scr" page.tif cals.cal 1 > /dev/null 2>&1
tifftopnm page.tif 2> /dev/null > page.pbm
# The grey and colour pages lie on a shaded sheet, so that they have many colours.
pamdepth 255 page.pbm 2> /dev/null > ink.pgm
pgmramp -lr 1100 700 | pamfunc -multiplier 0.3 | pamfunc -adder 170 > sheet.pgm
pamarith -minimum ink.pgm sheet.pgm > page.pgm
pgmtoppm red-black page.pgm > page.ppm
rm ink.pgm sheet.pgm
ppmtopcx page.pbm > bitonal.pcx 2> /dev/null
ppmtopcx -24bit page.ppm > colour.pcx 2> /dev/null
ppmtobmp page.pbm > bitonal.bmp 2> /dev/null
ppmtobmp -bpp 24 page.ppm > colour.bmp 2> /dev/null
pnmtopng page.pbm > bitonal.png
pamtogif page.ppm > colour.gif 2> /dev/null
pnmtojpeg page.pgm > grey.jpg
pnmtojpeg page.ppm > colour.jpg
rm page.pbm page.pgm page.ppm
chmod a-w . ./*
inputs=(*)
before=$(ls -l --time-style=+ . | md5sum; cat ./* | md5sum)

# Whether another program reads the output.
readable() {  # readable FILE
    case "$1" in
        *.tif) tiffinfo "$1" > /dev/null 2>&1 ;;
        *.png) pngtopam "$1" > /dev/null 2>&1 ;;
        *.pdf) qpdf --check "$1" > /dev/null 2>&1 ;;
        *.dxf) "$python" - "$1" << 'EOF'
import sys
from ezdxf import recover
doc, auditor = recover.readfile(sys.argv[1])
problems = [e.message for e in auditor.errors] + [f.message for f in auditor.fixes]
if problems:
    print("\n".join(problems))
    sys.exit(1)
EOF
            ;;
        *) return 1 ;;
    esac
}

# Runs every job on one input, in a working folder of its own; prints a line for each failure.
jobs_on() {  # jobs_on INPUT
    local input=$1 script out rest run
    mkdir "$work/job/$input"
    cd "$work/job/$input"
    while read -r script out rest; do
        for run in 1 2; do
            # shellcheck disable=SC2086  # the rest are separate arguments
            if ! "$zuncad" "$examples/$script" "../../scans/$input" "$out" $rest > run.log 2>&1; then
                echo "FAILED run $run: $script $input: $(grep -v 'unsaved changes' run.log | tail -1)"
                break
            fi
            if ! readable "$out"; then
                echo "FAILED run $run: $script $input: $out is missing or not readable"
                break
            fi
        done
        if [ "$script" = convert.scr ] && [ "$input" = two-pages.tif ] &&
            ! grep -q "only the first is read" run.log; then
            echo "FAILED: convert.scr two-pages.tif does not say that one page was read"
        fi
        rm -f ./*
    done << 'JOBS'
convert.scr out.tif
convert.scr out.png
clean.scr out.tif
deskew.scr out.tif
despeckle.scr out.tif 0.05
erase.scr out.tif 1,1 2,2
export.scr out.tif 4
reduce.scr out.tif 4
two-colours.scr out.tif
to-pdf.scr out.pdf
vectorize.scr out.dxf
read-text.scr out.dxf
JOBS
}
export -f jobs_on readable
export work zuncad examples python
printf '%s\n' "${inputs[@]}" | xargs -P 4 -I{} bash -c 'jobs_on "$1"' _ {} > "$work/failures"
cat "$work/failures"
failures=$(wc -l < "$work/failures")
# A drawing that holds an image already is burnt into a new image of its own, twice.
mkdir "$work/job/burn"
cd "$work/job/burn"
"$zuncad" "$examples/vectorize.scr" ../../scans/page.tif drawing.dxf > vectorize.log 2>&1
for run in 1 2; do
    if ! "$zuncad" "$examples/burn.scr" drawing.dxf burnt.tif 0,0 110,70 10 > burn.log 2>&1 ||
        [ "$(tifftopnm burnt.tif 2> /dev/null | pamsumm -mean -brief)" = 1 ]; then
        echo "FAILED run $run: burn.scr of a drawing that holds an image"
        failures=$((failures + 1))
    fi
done
cd "$work/scans"
if [ "$before" != "$(ls -l --time-style=+ . | md5sum; cat ./* | md5sum)" ]; then
    echo "FAILED: the scans' folder changed"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "every example runs twice on every format"
exit $((failures > 0))

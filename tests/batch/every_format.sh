#!/bin/bash
# every_format.sh ZUNCAD EXAMPLES_FOLDER
# Runs every example that takes a raster file on each format ZunRX reads, twice, as a user keeps
# scans and results apart: the scans lie in a read-only folder, the job runs in another and names
# its output there. Each run must exit 0, leave its output in the working folder readable by a
# reader of another program, with the mode of every other file written there, and leave the
# scans' folder as it was; a run that stops part way must leave the output of an earlier run byte
# for byte. The inputs are one page drawn by burn.scr, written in each format by libtiff's and
# netpbm's tools, and the same page in two colours held in bytes.
set -euo pipefail
zuncad=$(realpath "$1")
examples=$(realpath "$2")
# Debian's Python, which has Debian's ezdxf.
python=/usr/bin/python3
for tool in tiffcp tiffinfo tifftopnm pamtogif ppmtopcx ppmtobmp pnmtopng pnmtojpeg pgmtoppm \
    pamdepth pgmramp pamfunc pamarith pngtopam pcxtoppm qpdf "$python"; do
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
pgmtoppm white ink.pgm > two-colour.ppm
rm ink.pgm sheet.pgm
ppmtopcx page.pbm > bitonal.pcx 2> /dev/null
ppmtopcx -24bit page.ppm > colour.pcx 2> /dev/null
ppmtobmp page.pbm > bitonal.bmp 2> /dev/null
ppmtobmp -bpp 24 page.ppm > colour.bmp 2> /dev/null
pnmtopng page.pbm > bitonal.png
pamtogif page.ppm > colour.gif 2> /dev/null
pamtogif page.pbm > two-colour.gif 2> /dev/null
ppmtopcx -24bit two-colour.ppm > two-colour.pcx 2> /dev/null
pnmtojpeg page.pgm > grey.jpg
pnmtojpeg page.ppm > colour.jpg
rm page.pbm page.pgm page.ppm two-colour.ppm
chmod a-w . ./*
inputs=(*)
before=$(ls -l --time-style=+ . | md5sum; cat ./* | md5sum)

# Whether another program reads the output.
readable() {  # readable FILE
    case "$1" in
        *.tif) tiffinfo "$1" > /dev/null 2>&1 ;;
        *.png) pngtopam "$1" > /dev/null 2>&1 ;;
        *.pdf) qpdf --check "$1" > /dev/null 2>&1 ;;
        # export.scr's type, not the extension, chooses the format: TIFF, CALS or PCX.
        *.out) tiffinfo "$1" > /dev/null 2>&1 || head -c 9 "$1" | grep -q '^srcdocid:' ||
            pcxtoppm "$1" > /dev/null 2>&1 ;;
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

# Runs every job on one input, in a working folder of its own; prints a line for each failure. A
# job given a second list of arguments after " | " is run a third time with them, and must stop
# part way and leave the output of the runs before as it was.
jobs_on() {  # jobs_on INPUT
    local input=$1 script out rest stopping run file
    mkdir "$work/job/$input"
    cd "$work/job/$input"
    while read -r script out rest; do
        stopping=
        if [[ "$rest" == *"|"* ]]; then
            stopping=${rest#*| }
            rest=${rest%%|*}
        fi
        for run in 1 2 3; do
            [ "$run" = 3 ] && [ -z "$stopping" ] && break
            [ "$run" = 3 ] && rest=$stopping
            # shellcheck disable=SC2086  # the rest are separate arguments
            if ! "$zuncad" "$examples/$script" "../../scans/$input" "$out" $rest > run.log 2>&1; then
                if [ "$run" -gt 1 ] && ! cmp -s "$out" ../kept."$input"; then
                    echo "FAILED run $run: $script $input: the output of the run before changed"
                fi
                [ "$run" = 3 ] && break
                echo "FAILED run $run: $script $input: $(grep -v 'unsaved changes' run.log | tail -1)"
                break
            fi
            if [ "$run" = 3 ]; then
                echo "FAILED run 3: $script $input $rest: did not stop"
                break
            fi
            if ! readable "$out"; then
                echo "FAILED run $run: $script $input: $out is missing or not readable"
                break
            fi
            cp -p "$out" ../kept."$input"
            for file in ./*; do
                [ "$file" = ./run.log ] || [ "$(stat -c %a "$file")" = "$(stat -c %a run.log)" ] ||
                    echo "FAILED run $run: $script $input: $file has mode $(stat -c %a "$file")"
            done
            # A drawing names its image from its own folder, so the two move together.
            if [[ "$out" == *.dxf ]] && grep -q '^/' "$out"; then
                echo "FAILED run $run: $script $input: $out names a file by its absolute path"
            fi
        done
        if [ "$script" = convert.scr ] && [ "$input" = two-pages.tif ] &&
            ! grep -q "only the first is read" run.log; then
            echo "FAILED: convert.scr two-pages.tif does not say that one page was read"
        fi
        rm -f ./* ../kept."$input"
    done << 'JOBS'
convert.scr out.tif
convert.scr out.png
clean.scr out.tif
deskew.scr out.tif
despeckle.scr out.tif 0.05 | nowhere
erase.scr out.tif 1,1 2,2 | 1,1 nowhere
export.scr out.tif 4
export.scr out.out 1
export.scr out.out 4
export.scr out.out 10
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
# A drawing whose image did not move with it says that the image was not found, and where it
# was looked for.
mkdir -p "$work/job/moved/away"
cp drawing.dxf "$work/job/moved/away/"
printf 'OPEN\n$@1\n' > "$work/open.scr"
(cd "$work/job/moved/away" && "$zuncad" "$work/open.scr" drawing.dxf > ../open.log 2>&1)
if ! grep -q "page.tif was not found; it was looked for as" "$work/job/moved/open.log"; then
    echo "FAILED: a drawing whose image moved does not say that the image was not found"
    failures=$((failures + 1))
fi
# burn.scr writes one file, named as the user named it (.tif added to a bare name), and a rerun
# replaces it; a CALS name gets the G4 TIFF too, and no TIFF copy beside it.
for name in scan.cg4 scan; do
    expected=$name
    [ "$name" = scan ] && expected=scan.tif
    mkdir "$work/job/burn-$name"
    cd "$work/job/burn-$name"
    for run in 1 2; do
        if ! "$zuncad" "$examples/burn.scr" "$examples/sample.dxf" "$name" -5,-5 115,75 20 \
            > ../burn.log 2>&1 || [ "$(ls)" != "$expected" ] || ! tiffinfo "$expected" > /dev/null 2>&1; then
            echo "FAILED run $run: burn.scr to $name: $(tail -1 ../burn.log); wrote $(ls | xargs)"
            failures=$((failures + 1))
        fi
    done
done
cd "$work/scans"
if [ "$before" != "$(ls -l --time-style=+ . | md5sum; cat ./* | md5sum)" ]; then
    echo "FAILED: the scans' folder changed"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "every example runs twice on every format"
exit $((failures > 0))

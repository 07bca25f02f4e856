#!/bin/bash
# keeps_tags.sh ZUNCAD EXAMPLES_FOLDER
# A scan edited and saved with its drawing is written again in place: what other programs know
# of it (its orientation, names, description, date, software) stays as it was. A page that its
# orientation tag turns is refused with its reason, not shown as another page.
set -euo pipefail
zuncad=$(realpath "$1")
examples=$(realpath "$2")
for tool in tiffset tiffinfo tifftopnm pamsumm; do
    command -v "$tool" > /dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$zuncad" "$examples/burn.scr" "$examples/sample.dxf" scan.tif 0,0 110,70 10 > burn.log 2>&1
tiffset -s 305 "Scanner 9" scan.tif
tiffset -s 315 "A. Draughtsman" scan.tif
tiffset -s 269 "Plan 7" scan.tif
tiffset -s 270 "North wing" scan.tif
tiffset -s 306 "2020:01:02 03:04:05" scan.tif
tiffset -s 285 "Sheet 1" scan.tif
tiffset -s 274 1 scan.tif
tiffinfo scan.tif 2> /dev/null | grep -E "^  (Orientation|DocumentName|ImageDescription|PageName|Software|DateTime|Artist):" > tags.before
[ "$(wc -l < tags.before)" -eq 7 ]
ink() { tifftopnm "$1" 2> /dev/null | pamsumm -mean -brief; }
before=$(ink scan.tif)
printf 'GATTACH\n$@1\nGACTIVE\nGERASE\n0,0\n60,40\n\nSAVEAS\n$@2\n' > edit.scr
"$zuncad" edit.scr scan.tif plan.dxf > edit.log 2>&1
# The erase reached the file, and the tags are the same.
[ "$(ink scan.tif)" != "$before" ]
tiffinfo scan.tif 2> /dev/null | grep -E "^  (Orientation|DocumentName|ImageDescription|PageName|Software|DateTime|Artist):" > tags.after
diff tags.before tags.after

tiffset -s 274 3 scan.tif
printf 'GATTACH\n$@1\n' > attach.scr
if "$zuncad" attach.scr scan.tif > attach.log 2>&1; then
    echo "a turned page was attached"
    exit 1
fi
grep -q "turned or mirrored by its TIFF orientation tag" attach.log
echo "tags kept, turned page refused"

#!/bin/bash
# kill_during_save.sh ZUNCAD
# Saves a large drawing over an older version of itself and kills the process at different
# moments of the save: the file must always be the old version or the new one, whole.
set -euo pipefail
zuncad=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
/usr/bin/python3 "$here/big_drawing.py"
printf 'OPEN\nbig.dxf\nSAVEAS\ntarget.dxf\n' > old.scr
printf 'OPEN\nbig.dxf\nLINE\n0,0\n10,10\n\nSAVEAS\nnew.dxf\n' > new.scr
"$zuncad" old.scr > old.log 2>&1
cp target.dxf old.dxf
"$zuncad" new.scr > new.log 2>&1
printf 'OPEN\nbig.dxf\nLINE\n0,0\n10,10\n\nSAVEAS\ntarget.dxf\nYes\n' > over.scr
test -s old.dxf && test -s new.dxf && ! cmp -s old.dxf new.dxf
for delay in 0.1 0.2 0.25 0.3 0.35 0.4 0.45 0.5 0.6 0.8; do
    "$zuncad" over.scr > over.log 2>&1 &
    pid=$!
    sleep "$delay"
    kill -9 "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    if cmp -s target.dxf old.dxf; then
        state=old
    elif cmp -s target.dxf new.dxf; then
        state=new
        cp old.dxf target.dxf
    else
        echo "after a kill at $delay s the drawing is neither the old one nor the new one" >&2
        exit 1
    fi
    echo "killed at $delay s: $state"
done

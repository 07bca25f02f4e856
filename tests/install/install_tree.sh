#!/bin/bash
# install_tree.sh BUILD_FOLDER EXAMPLES_FOLDER
# Installs the build into a fresh prefix and runs the installed host, from an unrelated folder,
# on the example drawing.
set -euo pipefail
build=$1
examples=$2
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
cp "$examples/sample.dxf" "$work/in.dxf"
cd "$work"
"$prefix/bin/zuncad" --version
"$prefix/bin/zuncad" "$prefix/share/zunrx/examples/resave.scr" in.dxf out.dxf
test -s out.dxf
grep -q "SECTION" out.dxf
# The main job runs on the installed sample from any folder, twice.
for run in 1 2; do
    "$prefix/bin/zuncad" "$prefix/share/zunrx/examples/run.scr" \
        "$prefix/share/zunrx/examples/sample.dxf" resaved.dxf
done
grep -q "SECTION" resaved.dxf
# Every link of the installed README and documents leads to an installed file.
doc="$prefix/share/doc/zunrx"
for page in "$doc/README.md" "$doc"/docs/*.md; do
    for link in $(grep -o '](\([^)#]*\))' "$page" | sed 's/^](//; s/)$//' | grep -v '://'); do
        test -e "$(dirname "$page")/$link" || { echo "$page: $link does not resolve"; exit 1; }
    done
done

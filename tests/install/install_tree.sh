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

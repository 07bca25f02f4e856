#!/bin/bash
# run_paths.sh BUILD_FOLDER EXAMPLES_FOLDER
# The host, the module and the platform libraries, built and installed, look for shared libraries
# only where they are meant to: a run path of theirs, where one has any, has no empty entry (which
# the loader reads as the working folder), and a host started in a folder that holds files named
# like the libraries it loads, at the start or with its first TIFF, still does its job.
set -euo pipefail
build=$(cd "$1" && pwd)
examples=$(cd "$2" && pwd)
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null

failed=0
check() {
    local binary=$1 paths
    paths=$(readelf -d "$binary" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]$/\2/p')
    if [[ $paths == :* || $paths == *: || $paths == *::* ]]; then
        echo "$binary: run path [$paths] has an empty entry"
        failed=1
    fi
}
for binary in "$build/zuncad" "$build/zunrx.so" "$build"/lib/*.so \
              "$prefix/lib/zunrx/zuncad" "$prefix/lib/zunrx/zunrx.so" "$prefix"/lib/zunrx/lib/*.so; do
    check "$binary"
done

# Files that are no libraries, under the names of some the host and the module load.
cd "$work"
for name in libc.so.6 libstdc++.so.6 libtiff.so.6 libzun_pdf.so libzun_platform.so zunrx.so; do
    echo "not a library" > "$name"
done
for host in "$build/zuncad" "$prefix/bin/zuncad"; do
    if ! "$host" --version > /dev/null; then
        echo "$host does not start in a folder of files named like its libraries"
        failed=1
    fi
done
cp "$examples/sample.dxf" in.dxf
"$build/zuncad" "$examples/burn.scr" in.dxf out.tif -5,-5 115,75 20 > /dev/null
test -s out.tif
exit $failed

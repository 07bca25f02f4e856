#!/bin/bash
# unreadable_stdin.sh ZUNCAD MODULE
# A script on standard input that cannot be read to its end (here a folder) is no empty script:
# the host stops with the reason and exit status 1, whether the script is named "-" or standard
# input is simply no terminal; and a readable one still runs.
set -u
zuncad=$1
module=$2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
failed=0
for form in "-" ""; do
    output=$("$zuncad" --module "$module" $form < "$folder" 2>&1)
    status=$?
    if [[ $status != 1 || $output != *"cannot read the script from standard input: Is a directory"* ]]; then
        echo "zuncad ${form:-(no script)} with a folder as standard input: exit $status: $output"
        failed=1
    fi
done
if ! printf 'TPOINT\n1,2\n' | "$zuncad" --module "$module" - > /dev/null 2>&1; then
    echo "zuncad - with a readable script failed"
    failed=1
fi
exit $failed

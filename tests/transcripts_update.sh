#!/usr/bin/env bash
# The command that writes the dialogue down, tried in a clean copy of the
# tree: after a one-line change to what t writes, tests/update_transcripts.py
# must make the transcripts pass again, and change nothing but .out files.
# usage: transcripts_update.sh SOURCE_DIR
set -euo pipefail

source_dir=$(cd "$1" && pwd)
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf -
cd "$copy"
git() { command git -c user.name=test -c user.email=test@example.org "$@"; }
git init -q && git add -A && git commit -qm "as it was"

# A line before the listing that t writes.
python3 - linkedlist/main.cpp <<'PY'
import sys
path = sys.argv[1]
text = open(path).read()
old = "        case 't':\n"
assert old in text
open(path, "w").write(text.replace(old, old + '            console::write(" The list:\\n");\n', 1))
PY
git commit -qam "a line before the listing"
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
python3 tests/update_transcripts.py | tee update.log
changed=$(git status --porcelain --untracked-files=all -- . ':!update.log' | awk '{print $2}')
echo "$changed" | grep -q . || { echo "the update changed no file"; exit 1; }
if echo "$changed" | grep -v -E '^tests/transcripts/.*\.out$'; then
    echo "the update changed more than .out files"
    exit 1
fi
grep -q "^changed tests/transcripts/linkedlist/enter-and-traverse.out$" update.log \
    || { echo "the update did not say which files it changed"; exit 1; }
grep -q "cmd>   The list:$" tests/transcripts/linkedlist/enter-and-traverse.out \
    || { echo "the transcript of t does not show the new line"; exit 1; }
ctest --preset default --label-regex '^transcript$' 2>&1 | tail -3

#!/usr/bin/env bash
# tools/update_transcripts.py, tried in a clean copy of the tree. After
# changes to what the programs write and to how they end, it must make the
# transcripts pass again, change nothing but the transcripts, and name each
# file it changed or added; after a change that does not build, it must
# fail and leave the transcripts as they were.
# usage: update_transcripts_test.sh SOURCE_DIR
set -euo pipefail

source_dir=$(cd "$1" && pwd)
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf -
cd "$copy"
git() { command git -c user.name=test -c user.email=test@example.org "$@"; }
git init -q && git add -A && git commit -qm "as it was"

# replace FILE OLD NEW: OLD, which must be in FILE, becomes NEW.
replace() {
    python3 - "$@" <<'PY'
import sys
path, old, new = sys.argv[1:]
text = open(path).read()
assert old in text, f"{old!r} is not in {path}"
open(path, "w").write(text.replace(old, new, 1))
PY
}

# A line before the listing that t writes; out of memory ends with status 4
# instead of 2; and jobentry's q ends as out of memory does, so that its
# transcripts that end with q get a status file.
replace linkedlist/main.cpp "        case 't':"$'\n' "        case 't':"$'\n''            console::write(" The list:\n");'$'\n'
replace console/Console.cpp "raw::end(2);" "raw::end(4);"
replace jobentry/main.cpp "console::quit();" "console::outOfMemory();"
git commit -qam "a line before the listing, status 4 for out of memory, jobentry's q as out of memory"
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
python3 tools/update_transcripts.py | tee update.log

fail() {
    echo "$1"
    exit 1
}
changed=$(git status --porcelain --untracked-files=all -- . ':!update.log' | awk '{print $2}')
[ -n "$changed" ] || fail "the update changed no file"
if echo "$changed" | grep -v -E '^tests/transcripts/.*\.(out|status)$'; then
    fail "the update changed more than the transcripts"
fi
# Every file changed or added is named, and named for what happened to it.
for file in $changed; do
    if git cat-file -e "HEAD:$file" 2>/dev/null; then what=changed; else what=added; fi
    grep -q "^$what $file$" update.log || fail "the update did not say \"$what $file\""
done
for expected in "changed tests/transcripts/linkedlist/enter-and-traverse.out" \
    "changed tests/transcripts/linkedlist_capped/add-past-capacity.status" \
    "added tests/transcripts/jobentry/menu-and-quit.status"; do
    grep -q "^$expected$" update.log || fail "the update did not say \"$expected\""
done
grep -q "cmd>   The list:$" tests/transcripts/linkedlist/enter-and-traverse.out \
    || fail "the transcript of t does not show the new line"
[ "$(cat tests/transcripts/jobentry/menu-and-quit.status)" = 4 ] \
    || fail "jobentry's q should now end with status 4"
ctest --preset default --label-regex '^transcript$' >ctest.log 2>&1 || { tail -20 ctest.log; fail "the transcripts do not pass after the update"; }
tail -3 ctest.log
git add -A tests/transcripts && git commit -qm "the transcripts written down again"

# A change that does not build: the update fails and changes nothing.
replace linkedlist/main.cpp "int main() {" "int main() { not C++"
status=0
python3 tools/update_transcripts.py >broken.log 2>&1 || status=$?
[ "$status" != 0 ] || { cat broken.log; fail "the update should fail when the programs do not build"; }
grep -q "failed" broken.log || fail "the update should say that it failed"
[ -z "$(git status --porcelain -- tests/transcripts)" ] || fail "a failed update changed the transcripts"
echo "the update wrote down the new dialogue and statuses, named every file, and failed on a broken build"

#!/usr/bin/env bash
# A newcomer's first step, taken in a clean copy of the tree with only CMake,
# a C++ compiler, make and Python in reach: valgrind, clang-format,
# clang-tidy, Ninja and GoogleTest are hidden in a mount namespace of this
# test's own. There the README's first command must build and start
# linkedlist, and the default preset's tests must pass, transcripts and all.
# usage: first_step.sh SOURCE_DIR
set -euo pipefail

if [ "$1" != --hidden ]; then
    source_dir=$(cd "$1" && pwd)
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . |
        tar -C "$scratch" -xf -
    unshare --mount --map-root-user --propagation private bash "$0" --hidden "$scratch"
    exit
fi
copy=$2

# Hidden: each tool, wherever it is on the path and whatever its links point
# at, and GoogleTest's sources, headers, libraries and CMake files.
for tool in valgrind clang-format clang-tidy ninja; do
    for file in $(type -aP "$tool"); do
        for hide in "$file" "$(readlink -f "$file")"; do
            mount --bind /dev/null "$hide"
        done
    done
done
for dir in /usr/src/googletest /usr/include/gtest /usr/include/gmock /usr/lib/*/cmake/GTest; do
    [ -d "$dir" ] && mount -t tmpfs none "$dir"
done
for file in /usr/lib/*/libgtest* /usr/lib/*/libgmock*; do
    [ -e "$file" ] && mount --bind /dev/null "$file"
done
for tool in valgrind clang-format clang-tidy ninja; do
    ! "$tool" --version >/dev/null 2>&1 || { echo "$tool is still in reach"; exit 1; }
done
[ ! -e /usr/include/gtest/gtest.h ] || { echo "GoogleTest is still in reach"; exit 1; }

cd "$copy"
unset CMAKE_GENERATOR
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
first=$(grep -m1 '^cmake --preset default' README.md)
case=tests/transcripts/linkedlist/enter-and-traverse
echo "\$ $first < $case.in"
status=0
bash -c "$first" <"$case.in" >first.log 2>&1 || status=$?
if [ "$status" != 1 ] || ! python3 - first.log "$case.out" <<'PY'
import sys
log, out = (open(name, "rb").read() for name in sys.argv[1:])
sys.exit(0 if log.endswith(out) else 1)
PY
then
    cat first.log
    echo "the first command should build linkedlist and run its dialogue to status 1; status $status"
    exit 1
fi
grep -q "^CMAKE_GENERATOR:INTERNAL=Unix Makefiles$" build/default/CMakeCache.txt \
    || { echo "the default preset should use CMake's default generator"; exit 1; }
grep -q "GoogleTest not found" first.log || { echo "configure did not say the unit tests are left out"; exit 1; }
echo "linkedlist built and ran its dialogue, with CMake's default generator and no GoogleTest"

ctest --preset default 2>&1 | tee ctest.log | tail -3
grep -q "linkedlist.enter-and-traverse .* Passed" ctest.log || { echo "the transcripts did not run"; exit 1; }

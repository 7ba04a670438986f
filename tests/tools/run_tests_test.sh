#!/usr/bin/env bash
# run-tests and tools/install-packages, copied beside stand-in builds that
# take seconds: a project whose one test passes, fails or sleeps. run-tests
# must run every build though one fails, end with one line a build (its
# name, passed or failed, and minutes), exit 1 when one failed and 0 when
# none did, and refuse unknown builds and builds that lack a package before
# building anything. install-packages --check must name a missing package
# and install nothing, where install-packages alone would install it.
# usage: run_tests_test.sh SOURCE_DIR
set -euo pipefail

source_dir=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/tree
mkdir -p "$tree/tools" "$scratch/bin"
cp "$source_dir/run-tests" "$tree/"
cp "$source_dir/tools/install-packages" "$tree/tools/"

# apt-get and sudo stand-ins, first on the path: apt-get writes down how it
# was called, so that nothing is installed and an install is seen.
cat >"$scratch/bin/apt-get" <<EOF
#!/bin/sh
echo "apt-get \$*" >>"$scratch/apt-get.log"
EOF
cat >"$scratch/bin/sudo" <<'EOF'
#!/bin/sh
[ "$1" = -n ] && shift
exec "$@"
EOF
chmod +x "$scratch/bin/apt-get" "$scratch/bin/sudo"
export PATH=$scratch/bin:$PATH

# Each build's one test runs cmake -E with the build's OUTCOME.
cat >"$tree/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(stand-in NONE)
enable_testing()
separate_arguments(outcome UNIX_COMMAND "${OUTCOME}")
add_test(NAME outcome COMMAND ${CMAKE_COMMAND} -E ${outcome})
EOF
# A configure, test and workflow preset named BUILD, whose test runs
# cmake -E OUTCOME. usage: build BUILD OUTCOME
build() {
    configure+=("{\"name\": \"$1\", \"inherits\": \"base\", \"cacheVariables\": {\"OUTCOME\": \"$2\"}}")
    tests+=("{\"name\": \"$1\", \"configurePreset\": \"$1\", \"output\": {\"outputOnFailure\": true}}")
    workflow+=("{\"name\": \"$1\", \"steps\": [{\"type\": \"configure\", \"name\": \"$1\"}, {\"type\": \"test\", \"name\": \"$1\"}]}")
}
# The presets of the builds, with base, which needs cmake, and lacking,
# which needs a package no machine has: written to the tree's presets file
# with lacking's workflow where LACKING is given. usage: presets [LACKING]
presets() {
    local lacking="" IFS=,
    [ $# -eq 0 ] || lacking=", {\"name\": \"lacking\", \"steps\": [{\"type\": \"configure\", \"name\": \"lacking\"}]}"
    cat >"$tree/CMakePresets.json" <<EOF
{"version": 6,
 "configurePresets": [
  {"name": "base", "hidden": true, "binaryDir": "\${sourceDir}/build/\${presetName}",
   "vendor": {"linkedlists": {"packages": {"cmake": "cmake"}}}},
  {"name": "lacking", "inherits": "base",
   "vendor": {"linkedlists": {"packages": {"linkedlists-absent": "/nonexistent/linkedlists-absent-*"}}}},
  ${configure[*]}],
 "testPresets": [${tests[*]}],
 "workflowPresets": [${workflow[*]}$lacking]}
EOF
}
configure=() tests=() workflow=()
build default true
build first true
build broken false
build slow "sleep 4"
presets

fail() {
    echo "$1"
    exit 1
}
# run LOG ARGUMENTS...: run-tests with the arguments, its output in LOG; the
# status it ended with in $status.
run() {
    local log=$1
    shift
    status=0
    "$tree/run-tests" "$@" >"$scratch/$log" 2>&1 </dev/null || status=$?
}
# summary LOG BUILD...: the last lines of LOG are one line a build, in
# order, of the form "BUILD  passed|failed  N.N min"; each is printed.
summary() {
    local log=$scratch/$1 count=$(($# - 1))
    shift
    mapfile -t lines < <(tail -n "$count" "$log")
    for build in "$@"; do
        line=${lines[0]}
        lines=("${lines[@]:1}")
        [[ $line =~ ^$build\ +(passed|failed)\ +[0-9]+\.[0-9]\ min$ ]] \
            || { cat "$log"; fail "\"$line\" should be the summary line of $build"; }
        echo "$line"
    done
    [ "$(grep -c -E ' (passed|failed) +[0-9.]+ min$' "$log")" = "$count" ] \
        || { cat "$log"; fail "the summary should have one line a build"; }
}
ran() { [ -f "$tree/build/$1/Testing/Temporary/LastTest.log" ]; }

# Every build but default, each to the end though broken fails.
run all.log
[ "$status" = 1 ] || { cat "$scratch/all.log"; fail "a run with a failing build should exit 1, not $status"; }
for build in first broken slow; do
    ran $build || { cat "$scratch/all.log"; fail "$build did not run"; }
done
[ ! -e "$tree/build/default" ] || fail "default ran without being named"
summary all.log first broken slow
grep -q -E '^first +passed ' "$scratch/all.log" || fail "first should have passed"
grep -q -E '^broken +failed ' "$scratch/all.log" || fail "broken should have failed"
grep -q -E '^slow +passed +0\.[1-9] min$' "$scratch/all.log" || fail "slow took some 4 seconds: 0.1 min"
grep -q "tests failed out of 1" "$scratch/all.log" || fail "the output of broken's tests should be shown"
rm -rf "$tree/build"

# Builds that all pass.
run passing.log default first
[ "$status" = 0 ] || { cat "$scratch/passing.log"; fail "a run whose builds pass should exit 0, not $status"; }
summary passing.log default first
grep -q -E '^default +passed ' "$scratch/passing.log" || fail "default should have passed"
rm -rf "$tree/build"

# An unknown build is refused before anything runs.
run unknown.log first nosuch
[ "$status" = 2 ] || { cat "$scratch/unknown.log"; fail "an unknown build should exit 2, not $status"; }
grep -q "no build named nosuch" "$scratch/unknown.log" || fail "run-tests should name the unknown build"
[ ! -e "$tree/build" ] || fail "a build ran beside an unknown one"

# A build that lacks a package: run-tests and install-packages --check name
# it and install nothing; install-packages alone installs it.
presets lacking
run lacking.log first lacking
[ "$status" = 2 ] || { cat "$scratch/lacking.log"; fail "a build that lacks a package should exit 2, not $status"; }
grep -q "sudo apt-get install linkedlists-absent$" "$scratch/lacking.log" \
    || { cat "$scratch/lacking.log"; fail "run-tests should say how to install the package"; }
[ ! -e "$tree/build" ] || fail "a build ran though a package was missing"
status=0
"$tree/tools/install-packages" --check lacking >"$scratch/check.log" || status=$?
[ "$status" = 2 ] || fail "install-packages --check should exit 2 when a package is missing, not $status"
grep -q "linkedlists-absent" "$scratch/check.log" || fail "install-packages --check should name the package"
"$tree/tools/install-packages" --check first || fail "install-packages --check should pass when nothing is missing"
[ ! -e "$scratch/apt-get.log" ] || { cat "$scratch/apt-get.log"; fail "a check ran apt-get"; }
"$tree/tools/install-packages" lacking >/dev/null || true
grep -q "^apt-get install .*linkedlists-absent$" "$scratch/apt-get.log" \
    || fail "install-packages without --check should have installed the package"
echo "run-tests ran every build, summed them up and set its status; the checks installed nothing"

// The harness's own findings, tried on a stand-in for a program that does
// what the fuzz targets look for: one that leaves a block allocated that
// no list holds, and one that reads with a prompt not yet written out. The
// harness must find both, and find nothing in a program that does neither.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Console.h"
#include "Program.h"
#include "Raw.h"

namespace {

int* kept = nullptr;  // a block no list holds; the harness releases it after the run

}  // namespace

// The stand-in: "leak" allocates a block and keeps it, "prompt" waits for
// input with its prompt only gathered; then it quits.
int programMain() {
    const char what = console::readCommand();
    if (what == 'l') kept = new int(1);
    if (what == 'p') {
        console::write("? ");
        char byte = 0;
        console::raw::read(&byte, 1);
    }
    console::quit();
}

std::size_t heldByLists() { return 0; }

void forgetLists() {}

int main() {
    bool passed = true;
    const auto check = [&passed](bool holds, const char* what) {
        if (holds) return;
        std::fprintf(stderr, "harness: expected %s\n", what);
        passed = false;
    };
    const Run clean = runProgram("quit");
    check(nothingLeft(clean) && orderly(clean.dialogue), "nothing found in a run that is clean");
    check(!nothingLeft(runProgram("leak")), "a block left allocated to be found");
    check(!orderly(runProgram("prompt").dialogue), "a read with output unwritten to be found");
    return passed ? EXIT_SUCCESS : EXIT_FAILURE;
}

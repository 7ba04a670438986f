/*
 * Runs the program once on the console in memory and judges the result. runProgram() points
 * current at its Run and hands ending() to converse() in the handles, so that ending() can fill in
 * the block counts. orderly() and nothingLeft() only answer, while the expect functions abort on a
 * false answer. Runs share this static state, so they must not nest or overlap.
 */
#include "Program.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Allocations.h"

namespace {

Run* current = nullptr;
bool failing = false;  // whether anything may fail in the run

void ending() {
    current->live = allocations::live();
    // Where something may fail the lists are not counted, so nothingLeft() means something only
    // for runs without failures.
    if (!failing) current->held = heldByLists();
}

}  // namespace

Run runProgram(const std::string& input, Handles handles, std::size_t failAfter) {
    Run run;
    current = &run;
    failing = failAfter != std::numeric_limits<std::size_t>::max() || handles.readError != 0 ||
              handles.writeError != 0;
    forgetLists();
    handles.atEnd = ending;
    run.dialogue = converse(
        input,
        [failAfter] {
            allocations::begin(memoryConsoleAllocating, memoryConsoleWritten);
            // Has to follow begin(), which lifts any limit.
            allocations::failAfter(failAfter);
            programMain();
        },
        std::move(handles));
    run.made = allocations::made();
    allocations::end();
    current = nullptr;
    return run;
}

void expect(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "%s: expected %s\n", PROGRAM, what);
    std::abort();
}

bool orderly(const Dialogue& dialogue) {
    return dialogue.writesAfterFailure == 0 && dialogue.readsAfterEnd == 0 &&
           std::all_of(dialogue.reads.begin(), dialogue.reads.end(),
                       [](const Read& read) { return read.unwritten == 0; });
}

void expectOrderly(const Dialogue& dialogue) {
    expect(orderly(dialogue),
           "no write after a failed one, no read after the end of input, and all output written "
           "before each read");
}

bool nothingLeft(const Run& run) { return run.live == run.held; }

void expectNothingLeft(const Run& run) {
    expect(nothingLeft(run),
           "no block left when the program ends but its lists' nodes and sentinels");
}

#include "Program.h"

#include <cstdio>
#include <cstdlib>

#include "Allocations.h"

namespace {

Run* current = nullptr;
bool failing = false;  // whether anything may fail in the run

void ending() {
    current->live = allocations::live();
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

void expectOrderly(const Dialogue& dialogue) {
    expect(dialogue.writesAfterFailure == 0, "no write after a failed one");
    expect(dialogue.readsAfterEnd == 0, "no read after the end of input");
    for (const Read& read : dialogue.reads) {
        expect(read.unwritten == 0, "all output written before each read");
    }
}

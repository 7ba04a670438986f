#include "Program.h"

#include <cstdio>
#include <cstdlib>

#include "Allocations.h"

Dialogue runProgram(const std::string& input, Handles handles, std::size_t failAfter,
                    std::size_t* made) {
    const Dialogue dialogue = converse(
        input,
        [failAfter] {
            allocations::begin();
            allocations::failAfter(failAfter);
            programMain();
        },
        std::move(handles));
    if (made != nullptr) *made = allocations::made();
    allocations::end();
    return dialogue;
}

void expect(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "%s: expected %s\n", PROGRAM, what);
    std::abort();
}

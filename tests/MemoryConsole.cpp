/*
 * Stands in for the console's raw layer: reads are served from a string, writes are appended to
 * strings, and the end of the program becomes an exception. converse() sets up this shared state
 * afresh, runs the action and gathers the outcome, so one dialogue must finish before the next
 * begins.
 */
#include "MemoryConsole.h"

#include <algorithm>
#include <cerrno>

#include "Console.h"
#include "ConsoleTesting.h"
#include "Raw.h"

namespace {

struct Ended {
    int status;
};

std::string input;
std::size_t inputTaken = 0;
Handles handles;
std::string output;
std::string errors;

}  // namespace

std::ptrdiff_t console::raw::read(char* data, std::size_t size) {
    if (handles.readError != 0) {
        errno = handles.readError;
        return -1;
    }
    // With 10 bytes left, a chunk of 4 and a larger buffer, reads return 4, 4, 2 and then 0, the
    // end of input.
    const std::size_t count = std::min({size, handles.chunk, input.size() - inputTaken});
    input.copy(data, count, inputTaken);
    inputTaken += count;
    return static_cast<std::ptrdiff_t>(count);
}

bool console::raw::write(const char* data, std::size_t size) {
    if (handles.writeError != 0) {
        errno = handles.writeError;
        return false;
    }
    output.append(data, size);
    return true;
}

void console::raw::writeError(std::string_view text) { errors.append(text); }

void console::raw::end(int status) { throw Ended{status}; }

Dialogue converse(const std::string& given, const std::function<void()>& action, Handles chosen) {
    console::testing::reset();
    input = given;
    inputTaken = 0;
    handles = chosen;
    output.clear();
    errors.clear();
    Dialogue dialogue;
    try {
        action();
        // Reached only if action returns; after a thrown Ended nothing more is flushed here.
        console::flush();
    } catch (const Ended& ended) {
        dialogue.status = ended.status;
    }
    dialogue.output = output;
    dialogue.errors = errors;
    return dialogue;
}

/*
 * Stands in for the console's raw read, write, error and end calls with file-scope strings,
 * counters and failure settings. converse() resets that state, runs the action, flushes what is
 * still gathered and hands out the finished Dialogue. An end() inside the action reaches
 * converse() as an exception and becomes the status. The state is shared, so one dialogue must
 * finish before another begins.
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
std::size_t reads = 0;
Handles handles;
Dialogue dialogue;
bool failed = false;
bool atEndOfInput = false;  // a read found the end of input
bool allocating = false;

// Appends to one of the dialogue's texts, marked as the console's own
// allocation.
void append(std::string& text, const char* data, std::size_t size) {
    allocating = true;
    text.append(data, size);
    allocating = false;
}

}  // namespace

bool memoryConsoleAllocating() { return allocating; }

std::size_t memoryConsoleWritten() { return dialogue.output.size() + console::testing::gathered(); }

std::ptrdiff_t console::raw::read(char* data, std::size_t size) {
    allocating = true;
    dialogue.reads.push_back(Read{dialogue.output.size(), console::testing::gathered()});
    allocating = false;
    if (atEndOfInput) ++dialogue.readsAfterEnd;
    // With readFailsAfter 3 and the input "abcde", a large read is cut to 3 bytes by the second
    // min below, and the next one fails here.
    if (handles.readError != 0 && inputTaken >= handles.readFailsAfter) {
        failed = true;
        errno = handles.readError;
        return -1;
    }
    std::size_t most = handles.chunk;
    if (!handles.chunks.empty())
        most = std::max<std::size_t>(1, handles.chunks[reads % handles.chunks.size()]);
    if (handles.readError != 0) most = std::min(most, handles.readFailsAfter - inputTaken);
    // A failed read returns before this, so it does not use up a turn in chunks.
    ++reads;
    const std::size_t count = std::min({size, most, input.size() - inputTaken});
    input.copy(data, count, inputTaken);
    inputTaken += count;
    atEndOfInput = count == 0;
    return static_cast<std::ptrdiff_t>(count);
}

bool console::raw::write(const char* data, std::size_t size) {
    if (failed) ++dialogue.writesAfterFailure;
    if (handles.writeError != 0 && dialogue.output.size() + size > handles.writeFailsAfter) {
        // With 4 bytes written, a mark of 6 and 5 more to write, room is 2. The inner min keeps
        // the unsigned subtraction from wrapping.
        const std::size_t room =
            handles.writeFailsAfter - std::min(handles.writeFailsAfter, dialogue.output.size());
        append(dialogue.output, data, room);
        failed = true;
        errno = handles.writeError;
        return false;
    }
    append(dialogue.output, data, size);
    return true;
}

void console::raw::writeError(std::string_view text) {
    append(dialogue.errors, text.data(), text.size());
}

void console::raw::end(int status) {
    if (handles.atEnd != nullptr) handles.atEnd();
    // Control leaves through the action, so converse() skips its own flush.
    throw Ended{status};
}

Dialogue converse(const std::string& given, const std::function<void()>& action, Handles chosen) {
    console::testing::reset();
    input = given;
    inputTaken = 0;
    reads = 0;
    handles = std::move(chosen);
    dialogue = Dialogue{};
    failed = false;
    atEndOfInput = false;
    try {
        action();
        console::flush();
    } catch (const Ended& ended) {
        dialogue.status = ended.status;
    }
    // Without the move, returning this file-scope object would copy it.
    return std::move(dialogue);
}

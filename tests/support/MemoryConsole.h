#pragma once

// A console for tests, linked in place of the standard handles: reads
// take a given text, writes gather in memory, and the end of the program is
// thrown rather than carried out, so that a test sees how a dialogue ended.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// A read from standard input, and what had been written when it was made:
// the bytes handed to the writes, and those still gathered in the console.
struct Read {
    std::size_t written;
    std::size_t unwritten;
};

struct Dialogue {
    std::string output;  // all that was written
    std::string errors;  // all that was written to standard error
    int status = -1;     // the exit status, or -1 if the program would go on
    std::vector<Read> reads;
    // Calls to write after a read or a write had failed, and reads after a
    // read found the end of input: a program should make none.
    int writesAfterFailure = 0;
    int readsAfterEnd = 0;
};

struct Handles {
    std::size_t chunk = 1 << 16;  // the most bytes a read hands over
    // If not empty, the most bytes each read in turn hands over, from the
    // first again after the last; a 0 is taken as 1.
    std::vector<std::size_t> chunks;
    int readError = 0;   // if not 0, reads fail with this errno ...
    int writeError = 0;  // ... and writes with this one ...
    // ... once this many bytes have been read, or written. A write that
    // would pass the mark writes up to it and then fails.
    std::size_t readFailsAfter = 0;
    std::size_t writeFailsAfter = 0;
    // If given, called when the program ends, before the end is thrown, so
    // that its frames are still there to look at.
    void (*atEnd)() = nullptr;
};

// Runs action on a console that starts afresh, its input the given text,
// and writes out what it gathered.
Dialogue converse(const std::string& given, const std::function<void()>& action,
                  Handles chosen = {});

// True while the console in memory allocates for itself, so that a test's
// allocator can tell those allocations from the program's.
bool memoryConsoleAllocating();

// How many bytes the dialogue in progress has written so far, those the
// console still gathers included.
std::size_t memoryConsoleWritten();

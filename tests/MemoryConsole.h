#pragma once

// A console for unit tests, linked in place of the standard handles: reads
// take a given text, writes gather in memory, and the end of the program is
// thrown rather than carried out, so that a test sees how a dialogue ended.

#include <cstddef>
#include <functional>
#include <string>

struct Dialogue {
    std::string output;  // all that was written
    std::string errors;  // all that was written to standard error
    int status = -1;     // the exit status, or -1 if the program would go on
};

struct Handles {
    std::size_t chunk = 1 << 16;  // the most bytes a read hands over
    int readError = 0;            // if not 0, every read fails with this errno
    int writeError = 0;           // if not 0, every write fails with this errno
};

// Runs action on a console that starts afresh, its input the given text,
// and writes out what it gathered.
Dialogue converse(const std::string& given, const std::function<void()>& action,
                  Handles chosen = {});

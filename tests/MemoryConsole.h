#pragma once

// A console for unit tests, linked in place of the standard handles: reads
// take a given text, writes gather in memory, and the end of the program is
// thrown rather than carried out, so that a test sees how a dialogue ended.

#include <cstddef>
#include <functional>
#include <string>

struct Dialogue {
    std::string output;  // all that was written
    int status = -1;     // the exit status, or -1 if the program would go on
};

// Runs action on a console that starts afresh, its input the given text
// handed over at most chunk bytes a read, and writes out what it gathered.
Dialogue converse(const std::string& given, const std::function<void()>& action,
                  std::size_t chunk = 1 << 16);

#pragma once

#include <cstddef>
#include <string_view>

// The raw reading and writing of the standard handles, one unit for each
// platform; the rest of the console is written once, on top of this. A call
// that is interrupted, or finds its handle not yet ready, is carried on here
// until it can go ahead; anything else that goes wrong is a failure, with
// errno saying why.
namespace console::raw {

// Reads at most size bytes from standard input, waiting until there is at
// least one. Returns how many it read, 0 at the end of input, or -1.
std::ptrdiff_t read(char* data, std::size_t size);

// Writes all of data to standard output; false if that cannot be done.
bool write(const char* data, std::size_t size);

// Writes text to standard error, as far as it will go.
void writeError(std::string_view text);

// Ends the process with the exit status. It stands in the seam, not in the
// console above it, so that the tests' console in memory can catch the end
// of a dialogue instead of ending the process.
[[noreturn]] void end(int status);

}  // namespace console::raw

#pragma once

#include <cstddef>

// For unit tests only.
namespace console::testing {

// Forgets all gathered output, all buffered input and that input has ended,
// so that the next dialogue starts as a new program would.
void reset();

// How many bytes of output are gathered and not yet handed to the raw
// writes.
std::size_t gathered();

}  // namespace console::testing

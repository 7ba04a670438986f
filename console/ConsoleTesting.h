#pragma once

// For unit tests only.
namespace console::testing {

// Forgets all gathered output, all buffered input and that input has ended,
// so that the next dialogue starts as a new program would.
void reset();

}  // namespace console::testing

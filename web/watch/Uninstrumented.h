#pragma once

// Included first in the units of a program's list in the web build: the
// standard library's headers that those units use, their functions left
// out of the calls at each function's entry and exit that the trace's
// sites are numbered by, so that only the list's own functions make them.
// A header not named here is still right, only slower.

#pragma clang attribute push(__attribute__((no_instrument_function)), apply_to = function)
#include <cstddef>
#include <new>
#include <string_view>
#include <vector>
#pragma clang attribute pop

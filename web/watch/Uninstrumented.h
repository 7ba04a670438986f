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

// Each unit tells the line trace (watch/Lines.cpp), as the program starts,
// its name (WATCHED_UNIT, which the build defines) and the number of the
// guard of this constructor's block, from which the page numbers the
// unit's other guards.
extern "C" void watchedUnitGuards(const char* unit);
namespace {
struct WatchedUnitBegins {
    [[gnu::no_instrument_function]] WatchedUnitBegins() { watchedUnitGuards(WATCHED_UNIT); }
};
const WatchedUnitBegins watchedUnitBegins;
}  // namespace

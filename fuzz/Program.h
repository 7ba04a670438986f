#pragma once

#include <cstddef>
#include <limits>
#include <string>

#include "MemoryConsole.h"

// One of the programs whole, built for fuzzing: its main is programMain,
// its lists hold only a few nodes, and PROGRAM names it.
int programMain();

// A run of the program on the input through the console in memory; every
// allocation after the first failAfter fails. What the run allocated is
// released afterwards; made, if given, says how many allocations it made.
Dialogue runProgram(const std::string& input, Handles handles = {},
                    std::size_t failAfter = std::numeric_limits<std::size_t>::max(),
                    std::size_t* made = nullptr);

// Ends the process with a report when a finding holds: libFuzzer keeps the
// input that led to it.
void expect(bool holds, const char* what);

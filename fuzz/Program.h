#pragma once

#include <cstddef>
#include <limits>
#include <string>

#include "MemoryConsole.h"

// One of the programs whole, built for fuzzing: its main is programMain,
// its lists hold only a few nodes, and PROGRAM names it.
int programMain();

// The blocks that the lists the program handed to watch() hold now: their
// nodes and their sentinels, or 0 before it has handed them. The program's
// own watch unit says; forgetLists() starts it afresh for a run.
std::size_t heldByLists();
void forgetLists();

struct Run {
    Dialogue dialogue;
    std::size_t made = 0;  // allocations the program made
    // When the program ended: how many of its blocks were still allocated,
    // and, in a run in which nothing failed, how many its lists held. (A
    // failure in the middle of a command may leave a list used up.)
    std::size_t live = 0;
    std::size_t held = 0;
};

// A run of the program on the input through the console in memory; every
// allocation after the first failAfter fails, and reads and writes fail as
// the handles say. What the run allocated is released afterwards.
Run runProgram(const std::string& input, Handles handles = {},
               std::size_t failAfter = std::numeric_limits<std::size_t>::max());

// Ends the process with a report unless a finding holds: libFuzzer keeps
// the input that led to it.
void expect(bool holds, const char* what);

// What every run must show: nothing written after a failure, nothing
// gathered and unwritten at any read (every prompt is out before the
// program waits), and no read after the end of input.
bool orderly(const Dialogue& dialogue);
void expectOrderly(const Dialogue& dialogue);

// What a run in which nothing failed must show as it ends: no block left
// allocated but its lists' nodes and sentinels.
bool nothingLeft(const Run& run);
void expectNothingLeft(const Run& run);

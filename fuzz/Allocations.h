#pragma once

#include <cstddef>

// The allocator of the fuzz targets, in place of the global operator new:
// it keeps every block a run allocates, so that a run can release what the
// program, whose lists live as long as the process, leaves behind; and it
// can fail every allocation after the first few, as a full free store would.
namespace allocations {

// Starts a run of the program: from here until end(), what is allocated
// outside the console in memory is the program's. None fails yet.
void begin();

// From now on, every allocation of the program after the first allowed
// ones fails.
void failAfter(std::size_t allowed);

// How many allocations the program has made since begin().
std::size_t made();

// How many bytes the program had written when it made the n-th of them,
// for the first 65,536.
std::size_t writtenAt(std::size_t n);

// Ends the run: releases every block the program allocated since begin()
// and has not released.
void end();

}  // namespace allocations

#pragma once

#include <cstddef>

// The tests' replacement of the global allocation functions, linked into
// copies of the programs. It counts the allocations of a run and fails
// every one after the first few, as a full free store would: the new
// handler, if any, is called, else the allocation fails as the standard
// one does.
//
// A copy of a program run on its own is told by its environment: with
// FAIL_ALLOCATION=N the N-th allocation and every later one fail, and with
// COUNT_ALLOCATIONS set it writes "allocations: <count>" to standard error
// at exit. The fuzz targets, which run a program many times in one
// process, drive it through the functions below instead.
namespace allocations {

// Starts a run of the program: from here until end() every allocation is
// the program's, but for those made while outside() says true (the tests'
// own), and is kept, so that what is left of it can be counted and then
// released. None fails yet. If given, written() tells how many bytes the
// run has written so far, which each allocation notes.
void begin(bool (*outside)() = nullptr, std::size_t (*written)() = nullptr);

// From now on, every allocation of the program after the first allowed
// ones fails.
void failAfter(std::size_t allowed);

// How many allocations the program has made since begin().
std::size_t made();

// How many bytes had been written when the program made the n-th of them,
// for the first 65,536.
std::size_t writtenAt(std::size_t n);

// How many of the run's blocks are still allocated.
std::size_t live();

// Ends the run: releases every block it allocated and has not released.
void end();

}  // namespace allocations

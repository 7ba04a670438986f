#pragma once

#include <cstddef>
#include <cstdint>

// The trace of the list's own code, step by step, for the page to follow
// line by line: every block begun (clang's coverage guard), every function
// entered (with the base of its frame) and left, and every load and store
// with its address and value. The list's units are built at -O0 with the
// coverage callbacks for loads and stores, which land here; nothing else
// of the program is built so, so every event is made by the list's code.
//
// The events gather, 12 bytes each, in a buffer of this unit's, which goes
// to the page through Module.traceLines(events, count) when it is full and
// whenever flush() is called (before each command, and when the page
// asks). A store is noted before it is made: its value is read at the next
// event, or at flush(). Which line an event was made on the page finds from
// a table made at build time from the units' debug information: the guard
// says the block, and the loads and stores within a block come in the
// order of the code.
namespace lines {

// An event as the page reads it (contract.json's event).
struct Step {
    std::uint32_t head;  // the kind, and above it the guard, the size or the list
    std::uint32_t address;
    std::uint32_t value;
};

// Starts the trace: the events before are those of the program's start,
// which nobody steps through. Nothing starts where wanted() says not.
void start();

// Whether this module makes the line trace: true, unless a module links
// in a definition of its own (watch/Unlined.cpp) that says not.
bool wanted();

// A block of the list's code begins: its guard's number.
void guard(std::uint32_t number);

// A function of the list's code has set up its frame, or is about to
// return.
void enter();
void exit();

// The write trace notes a write to a node now (Watched.cpp), so that the
// page knows which writes a line has made.
void wrote();

// The words of a list object as a command begins: list is 0 for the
// working list, 1 for the second.
void object(std::uint32_t list, const void* address, std::size_t size);

// Tells the page the events noted and not yet told.
void flush();

// While one lives, nothing is noted: the list's functions that the page's
// side calls (to take a snapshot, to count the nodes after the cursor) are
// not the program's steps.
class Paused {
public:
    Paused();
    ~Paused();
    Paused(const Paused&) = delete;
    Paused& operator=(const Paused&) = delete;
};

}  // namespace lines

#include "Watched.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <unistd.h>

#include "ConsoleWatching.h"
#include "Contract.h"
#include "Follows.h"
#include "Lines.h"

// The boundary between the web page and a program, on the program's side;
// web/memory.js reads it on the page's side. What the two sides agree on
// (the kinds of write, the layouts of a note and of a snapshot, the
// functions each calls) is written once, in contract.json: the build makes
// Contract.h of it for this unit, whose structs are held to it below, and
// contract.js for the page. The page calls contract() first, and starts
// the program only if the module was built for the page's contract.
//
// Snapshot: while the program waits for input, the page calls snapshot(),
// which walks the working list from its head into a buffer of this unit's
// own: a header, then a record for each node it took (all of them, for a
// list of up to wholeSnapshot nodes; else those at each end and around
// the cursor).
//
// Trace: every write a command makes to a node reaches the page, in
// order: a node made, a number or a character set, a link set, a block
// released (the page knows which are nodes). The program's units do not
// know of it: the build links them with their calls to Node's constructor
// and setters, and to operator delete, rerouted to the functions here (the
// linker's --wrap), which pass each call on and note the write. The notes
// gather in a buffer of this unit's, which goes to the page, through
// Module.traceWrites(notes, count), when it is full, before each command
// and when the page asks (traceFlush(), exported, while the program waits
// or once it has ended). Node's own code, and the list's, are as they are
// everywhere.
//
// Where a write was made is a site: the page finds the source line of a
// site by the call stack, once, when the site is new (Module.traceSite(site),
// called from where the write is made), and knows it again by its number. A site's
// number is the block of code the list's method was in (the list's units
// are built with clang's coverage guards, one a block), how many writes it
// had made there (within a block, calls come in one order), and the blocks
// its callers called it from. The list's units are also built to call us
// at each function's entry and exit, so that a method that comes back from
// a call is known to be in its own block again.
//
// Commands: each time the program reads a command, the page is told how
// much input it has taken, how many nodes follow the cursor, and the
// lists' heads, through Module.traceCommand(taken, after, head, second):
// the command before it is over.

namespace {

using agreed::Write;

// A write as the page reads it.
struct Note {
    std::int32_t kind;
    std::uint32_t node;
    std::int32_t value;  // the number, the character, or the address linked to
    std::uint32_t site;
};
static_assert(sizeof(Note) == agreed::note::size, "Note is as long as contract.json's note");
FOLLOWS(Note, note, kind);
FOLLOWS(Note, note, node);
FOLLOWS(Note, note, value);
FOLLOWS(Note, note, site);

// clang-format off
EM_JS(void, traceWrites, (const Note* notes, int count), {
    if (Module.traceWrites) Module.traceWrites(notes, count);
});

EM_JS(void, traceSite, (std::uint32_t site), {
    if (Module.traceSite) Module.traceSite(site);
});

EM_JS(void, traceCommand, (std::uint32_t taken, int after, const void* head, const void* second), {
    if (Module.traceCommand) Module.traceCommand(taken, after, head, second);
});
// clang-format on

std::uint32_t addressOf(const void* node) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(node));
}

watched::Nodes nodes{};
watched::List working;
watched::List second;

// Where the code being run stands: the block it is in (its guard, 0 for
// none known) and the writes it has made there.
struct Place {
    std::uint32_t guard = 0;
    std::uint32_t writes = 0;
};
Place here;
Place beforeBlock;               // where it stood before the block it is in began
bool blockBegan = false;         // whether nothing has happened since a block began
std::array<Place, 256> callers;  // where each caller stands, the innermost last
std::size_t depth = 0;

// The number of the site of a write now made: where the code stands, and
// where each of its callers in the list's units stood when it called, so
// that a method called from two places makes two sites.
std::uint32_t site() {
    blockBegan = false;
    if (here.guard == 0) return 0;
    std::uint32_t number = here.guard << 8 | std::min<std::uint32_t>(here.writes++, 255);
    for (std::size_t i = 0; i < std::min(depth, callers.size()); ++i) {
        number = (number ^ callers[i].guard) * 0x9E3779B1U;
    }
    return number == 0 ? 1 : number;
}

std::array<Note, 1 << 11> notes;
std::size_t noted = 0;

void flush() {
    if (noted == 0) return;
    traceWrites(notes.data(), static_cast<int>(noted));
    noted = 0;
}

// The sites the page has been told of, by number: an open table.
std::array<std::uint32_t, 1 << 12> sites{};

bool told(std::uint32_t number) {
    for (std::size_t i = number % sites.size();; i = (i + 1) % sites.size()) {
        if (sites[i] == number) return true;
        if (sites[i] == 0) {
            sites[i] = number;
            return false;
        }
    }
}

void tell(Write kind, const void* node, std::int32_t value) {
    const std::uint32_t number = site();
    if (number == 0 || !told(number)) traceSite(number);
    notes[noted++] = Note{static_cast<std::int32_t>(kind), addressOf(node), value, number};
    lines::wrote();
    // A write whose site is not known by number goes with the stack just told.
    if (noted == notes.size() || number == 0) flush();
}

// A snapshot: a header, and then the records.
struct Header {
    std::int32_t count;       // the nodes of the working list's chain
    std::int32_t cursor;      // the position of the node under the cursor, or 0 for none
    std::int32_t taken;       // how many records follow
    std::uint32_t head;       // the working list's sentinel
    std::uint32_t second;     // the second list's sentinel, or 0
    std::int32_t characters;  // 1 if the nodes hold characters
};
static_assert(sizeof(Header) == agreed::header::size,
              "Header is as long as contract.json's header");
FOLLOWS(Header, header, count);
FOLLOWS(Header, header, cursor);
FOLLOWS(Header, header, taken);
FOLLOWS(Header, header, head);
FOLLOWS(Header, header, second);
FOLLOWS(Header, header, characters);

struct Record {
    std::int32_t position;  // 1 for the node after the sentinel
    std::uint32_t address;
    std::int32_t number;
    std::int32_t character;  // 0 where nodes hold none
    std::uint32_t next;      // 0 for none
};
static_assert(sizeof(Record) == agreed::record::size,
              "Record is as long as contract.json's record");
FOLLOWS(Record, record, position);
FOLLOWS(Record, record, address);
FOLLOWS(Record, record, number);
FOLLOWS(Record, record, character);
FOLLOWS(Record, record, next);
#undef FOLLOWS

constexpr int wholeSnapshot = 1024;  // a list this long is taken whole; of a longer one,
constexpr int ends = 64;             // the nodes at each end
constexpr int aroundCursor = 32;     // and those this near the cursor
static_assert(2 * ends + 2 * aroundCursor + 1 <= wholeSnapshot, "a longer list's nodes fit");

struct Snapshot {
    Header header;
    std::array<Record, wholeSnapshot> records;
};
static_assert(offsetof(Snapshot, records) == sizeof(Header), "the records follow the header");

Snapshot taken;

// What contract() gives the page: the contract this module was built for,
// and the layouts as the structs here lay them out.
constexpr auto terms = agreed::table<lines::Step, Header, Note, Record>();

}  // namespace

void watched::watch(const Nodes& given, const List& list, const List& other) {
    nodes = given;
    working = list;
    second = other;
    lines::start();
}

extern "C" EMSCRIPTEN_KEEPALIVE const std::uint32_t* contract() { return terms.data(); }

// The page calls this before the program's start (its static constructors
// included) has allocated anything. Each build of a program has data of
// its own size, so each would begin its free store elsewhere; from the
// contract's address on, the same allocations land at the same addresses
// in every build, which is what lets the page hold one build's trace
// against another's memory. The stack comes first in memory (the link's
// --stack-first), at the same place in every build.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t settleHeap() {
    const auto start = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (start > agreed::heapStart) return 0;
    sbrk(static_cast<std::intptr_t>(agreed::heapStart - start));
    return static_cast<std::uint32_t>(start);
}

extern "C" EMSCRIPTEN_KEEPALIVE void traceFlush() {
    flush();
    lines::flush();
}

extern "C" EMSCRIPTEN_KEEPALIVE const Snapshot* snapshot() {
    const lines::Paused paused;
    taken = Snapshot{};
    if (working.list == nullptr) return &taken;
    Header& header = taken.header;
    const void* head = working.head(working.list);
    std::int32_t count = 0;
    for (const void* node = nodes.next(head); node != nullptr; node = nodes.next(node)) ++count;
    const std::int32_t cursor = count - working.after(working.list);
    header.count = count;
    header.cursor = cursor;
    header.head = addressOf(head);
    header.second = second.list == nullptr ? 0 : addressOf(second.head(second.list));
    header.characters = nodes.character != nullptr ? 1 : 0;
    std::int32_t position = 1;
    for (const void* node = nodes.next(head); node != nullptr;
         node = nodes.next(node), ++position) {
        const bool near = position <= ends || position > count - ends ||
                          (position >= cursor - aroundCursor && position <= cursor + aroundCursor);
        if ((count <= wholeSnapshot || near) && header.taken < wholeSnapshot) {
            const void* next = nodes.next(node);
            taken.records[static_cast<std::size_t>(header.taken++)] =
                Record{position, addressOf(node), nodes.number(node),
                       nodes.character != nullptr ? nodes.character(node) : 0, addressOf(next)};
        }
    }
    return &taken;
}

// What the build reroutes, under the linker's names for them: Node's
// constructor (which returns the node, as constructors do in WebAssembly's
// C++ ABI), Node's setters, operator delete and console::readCommand().
// A program whose Node has no set1() never calls it. The build reads the
// symbols to reroute from the __real_ declarations here (web/CMakeLists.txt):
// a wrapper is added or dropped here alone.
extern "C" {

void* __real__ZN4NodeC2Ev(void* node);
void __real__ZN4Node3setEi(void* node, int value);
__attribute__((weak)) void __real__ZN4Node4set1Ec(void* node, char value);
void __real__ZN4Node7setNextEPS_(void* node, void* next);
void __real__ZdlPv(void* block);
char __real__ZN7console11readCommandEv();

void* __wrap__ZN4NodeC2Ev(void* node) {
    void* made = __real__ZN4NodeC2Ev(node);
    tell(Write::made, node, 0);
    return made;
}

void __wrap__ZN4Node3setEi(void* node, int value) {
    tell(Write::number, node, value);
    __real__ZN4Node3setEi(node, value);
}

void __wrap__ZN4Node4set1Ec(void* node, char value) {
    tell(Write::character, node, static_cast<unsigned char>(value));
    __real__ZN4Node4set1Ec(node, value);
}

void __wrap__ZN4Node7setNextEPS_(void* node, void* next) {
    tell(Write::link, node, static_cast<std::int32_t>(addressOf(next)));
    __real__ZN4Node7setNextEPS_(node, next);
}

// Every block released, a node or not: the page knows which are nodes.
void __wrap__ZdlPv(void* block) {
    if (block != nullptr) tell(Write::released, block, 0);
    __real__ZdlPv(block);
}

// The line trace of the command before goes first, then the command is
// told, and the next one's trace begins with the lists as they stand.
char __wrap__ZN7console11readCommandEv() {
    flush();
    lines::flush();
    if (working.list != nullptr) {
        const lines::Paused paused;
        traceCommand(static_cast<std::uint32_t>(console::watching::inputTaken()),
                     working.after(working.list), working.head(working.list),
                     second.list == nullptr ? nullptr : second.head(second.list));
    }
    lines::object(0, working.list, working.size);
    lines::object(1, second.list, second.size);
    return __real__ZN7console11readCommandEv();
}

// The coverage guards of the list's units: each is numbered once, and a
// block that begins makes its guard the place.
void __sanitizer_cov_trace_pc_guard_init(std::uint32_t* start, std::uint32_t* stop) {
    static std::uint32_t numbered = 0;
    for (std::uint32_t* guard = start; guard < stop; ++guard) {
        if (*guard == 0) *guard = ++numbered;
    }
}

void __sanitizer_cov_trace_pc_guard(std::uint32_t* guard) {
    lines::guard(*guard);
    beforeBlock = here;
    here = Place{*guard, 0};
    blockBegan = true;
}

// A function's entry comes just after its first block began: its caller
// stood where it was before that block. (Only the list's own functions
// make these calls: Uninstrumented.h leaves out the standard library's.)
void __cyg_profile_func_enter(void* /*function*/, void* /*caller*/) {
    if (depth < callers.size()) callers[depth] = blockBegan ? beforeBlock : here;
    if (!blockBegan) here = Place{};
    blockBegan = false;
    ++depth;
    lines::enter();
}

void __cyg_profile_func_exit(void* /*function*/, void* /*caller*/) {
    lines::exit();
    if (depth == 0) return;
    --depth;
    if (depth < callers.size()) here = callers[depth];
    blockBegan = false;
}

// The entry and exit calls name their caller by its return address, which
// WebAssembly does not have, and which emscripten would find from a stack
// trace on every call: the calls here need none.
void* emscripten_return_address(int /*level*/) { return nullptr; }

}  // extern "C"

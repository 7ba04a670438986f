#include <emscripten.h>

#include <array>
#include <cstdint>

#include "Watch.h"

// The web page draws the case list from a snapshot that it takes while the
// program waits for input, through picture(), which the module exports: the
// program is at rest between two reads then, and the snapshot is a walk of
// the list it handed over, as print() walks it, into a buffer of this
// unit's own.
namespace {

const Job* cases = nullptr;

// A list of up to this many nodes is taken whole; of a longer one, the
// nodes at each end and around the cursor.
constexpr int whole = 1024;
constexpr int ends = 64;
constexpr int aroundCursor = 32;

struct Record {
    std::int32_t position;  // 1 for the node after the sentinel
    std::uint32_t address;
    std::int32_t number;
    std::int32_t character;
};

struct Snapshot {
    std::int32_t count;
    std::int32_t cursor;  // the position of the node under the cursor, or 0 for none
    std::int32_t taken;   // how many records follow
    std::uint32_t head;   // the sentinel's address
    std::array<Record, whole> records;
};
static_assert(2 * ends + 2 * aroundCursor + 1 <= whole, "a longer list's nodes fit");

Snapshot snapshot;

int lengthOf(const Job& list) {
    int length = 0;
    for (const Node* node = list.getHead()->getNext(); node != nullptr; node = node->getNext()) {
        ++length;
    }
    return length;
}

// Where the cursor is, found as print() would: a copy's cursor moved on to
// the end of the chain.
int cursorOf(const Job& list, int length) {
    if (length == 0) return 0;
    Job copy = list;
    int after = 0;
    while (copy.next()) ++after;
    return length - after;
}

std::uint32_t addressOf(const Node* node) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(node));
}

}  // namespace

void watch(const Job& list) { cases = &list; }

extern "C" EMSCRIPTEN_KEEPALIVE const Snapshot* picture() {
    snapshot = Snapshot{};
    if (cases == nullptr) return &snapshot;
    const int count = lengthOf(*cases);
    const int cursor = cursorOf(*cases, count);
    snapshot.count = count;
    snapshot.cursor = cursor;
    snapshot.head = addressOf(cases->getHead());
    int position = 1;
    for (const Node* node = cases->getHead()->getNext(); node != nullptr;
         node = node->getNext(), ++position) {
        const bool near = position <= ends || position > count - ends ||
                          (position >= cursor - aroundCursor && position <= cursor + aroundCursor);
        if ((count <= whole || near) && snapshot.taken < whole) {
            snapshot.records[static_cast<std::size_t>(snapshot.taken++)] =
                Record{position, addressOf(node), node->get(), node->get1()};
        }
    }
    return &snapshot;
}

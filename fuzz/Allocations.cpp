#include "Allocations.h"

#include <array>
#include <cstdlib>
#include <limits>
#include <new>

#include "MemoryConsole.h"

namespace {

// Every block has a header; the blocks the program allocates in a run are
// linked into a list through it, the others each to itself.
struct alignas(std::max_align_t) Header {
    Header* previous;
    Header* next;
};

Header kept{&kept, &kept};
bool running = false;
std::size_t count = 0;
std::size_t allowed = std::numeric_limits<std::size_t>::max();
// What had been written at each allocation: a fixed array, so that keeping
// it allocates nothing.
std::array<std::size_t, 1 << 16> written{};

void* allocate(std::size_t size) {
    for (;;) {
        // Outside a run, and in the console in memory, allocations are the
        // test's own, not the program's.
        const bool program = running && !memoryConsoleAllocating();
        if (!program || count < allowed) {
            if (program && count < written.size()) written[count] = memoryConsoleWritten();
            if (program) ++count;
            if (auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + size))) {
                if (program) {
                    header->previous = &kept;
                    header->next = kept.next;
                    kept.next->previous = header;
                    kept.next = header;
                } else {
                    header->previous = header->next = header;
                }
                return header + 1;
            }
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

void release(void* block) {
    if (block == nullptr) return;
    Header* header = static_cast<Header*>(block) - 1;
    header->previous->next = header->next;
    header->next->previous = header->previous;
    std::free(header);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t /*size*/) noexcept { release(block); }
void operator delete[](void* block, std::size_t /*size*/) noexcept { release(block); }
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* block, const std::nothrow_t& /*tag*/) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t& /*tag*/) noexcept { release(block); }

namespace allocations {

void begin() {
    running = true;
    count = 0;
    allowed = std::numeric_limits<std::size_t>::max();
}

void failAfter(std::size_t first) { allowed = first; }

std::size_t made() { return count; }

std::size_t writtenAt(std::size_t n) { return written.at(n - 1); }

void end() {
    running = false;
    while (kept.next != &kept) release(kept.next + 1);
    allowed = std::numeric_limits<std::size_t>::max();
}

}  // namespace allocations

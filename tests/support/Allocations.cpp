/*
 * Replaces global operator new and delete so that a run's allocations can be counted, made to fail
 * from a chosen point and released together. The replaced forms of new go through allocate(),
 * which puts a Header before each block and, between begin() and end(), links the program's blocks
 * into a ring anchored at kept. The matching deletes go through release(), which steps back to the
 * header and unlinks it.
 */
#include "Allocations.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

// Every block has a header; the blocks of a run are linked into a list
// through it, the others each to itself.
struct alignas(std::max_align_t) Header {
    // The struct's alignment makes its size a multiple of that alignment, so the block at header +
    // 1 is aligned as malloc's own would be.
    Header* previous;
    Header* next;
};

// An empty ring points at itself, so linking and unlinking need no null checks.
Header kept{&kept, &kept};
bool running = false;
bool (*testsOwn)() = nullptr;
std::size_t (*writtenSoFar)() = nullptr;
std::size_t count = 0;
std::size_t keptCount = 0;
// What had been written at each allocation: a fixed array, so that keeping
// it allocates nothing.
std::array<std::size_t, 1 << 16> writtenAtEach{};

// The allocations that may succeed: those before FAIL_ALLOCATION, until a
// run sets its own.
std::size_t& limit() {
    // FAIL_ALLOCATION=3 gives 2: the allocations that find count at 0 and 1 may succeed, the third
    // fails. Unset, zero or negative means no limit.
    static std::size_t first = [] {
        const char* text = std::getenv("FAIL_ALLOCATION");
        const long long n = text != nullptr ? std::atoll(text) : 0;
        return n > 0 ? static_cast<std::size_t>(n - 1) : unlimited;
    }();
    return first;
}

struct Report {
    ~Report() {
        if (std::getenv("COUNT_ALLOCATIONS") != nullptr) {
            std::fprintf(stderr, "allocations: %lu\n", static_cast<unsigned long>(count));
        }
    }
} report;

void keep(Header* header) {
    header->previous = &kept;
    header->next = kept.next;
    kept.next->previous = header;
    kept.next = header;
    ++keptCount;
}

// A block, or none once the allocation has failed and there is no new
// handler to make room.
void* allocate(std::size_t size) {
    for (;;) {
        const bool program = testsOwn == nullptr || !testsOwn();
        // The tests' own allocations pass whatever the limit and are not counted.
        if (!program || count < limit()) {
            if (program) {
                if (running && writtenSoFar != nullptr && count < writtenAtEach.size()) {
                    // Noted before count rises, so the n-th allocation sits at index n - 1, where
                    // writtenAt() looks.
                    writtenAtEach[count] = writtenSoFar();
                }
                ++count;
            }
            if (auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + size))) {
                if (running && program) {
                    keep(header);
                } else {
                    // Linked to itself, the block can go through the same unlinking in release()
                    // without touching the ring.
                    header->previous = header->next = header;
                }
                return header + 1;
            }
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) return nullptr;
        // A handler that returns leads to another try, so one that neither makes room nor changes
        // the limit or the handler would keep this loop going for ever.
        handler();
    }
}

void* allocateOrFail(std::size_t size) {
    if (void* block = allocate(size)) return block;
#if defined(__cpp_exceptions)
    throw std::bad_alloc();
#else
    std::abort();
#endif
}

void release(void* block) {
    if (block == nullptr) return;
    Header* header = static_cast<Header*>(block) - 1;
    // A kept block never points at itself: even the only one has &kept as its next.
    if (header->next != header) --keptCount;
    header->previous->next = header->next;
    header->next->previous = header->previous;
    std::free(header);
}

}  // namespace

void* operator new(std::size_t size) { return allocateOrFail(size); }
void* operator new[](std::size_t size) { return allocateOrFail(size); }
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
    return allocate(size);
}
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t /*size*/) noexcept { release(block); }
void operator delete[](void* block, std::size_t /*size*/) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t& /*tag*/) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t& /*tag*/) noexcept { release(block); }

namespace allocations {

void begin(bool (*outside)(), std::size_t (*written)()) {
    running = true;
    testsOwn = outside;
    writtenSoFar = written;
    count = 0;
    // This also sets aside any limit from FAIL_ALLOCATION, so failAfter() has to come after
    // begin().
    limit() = unlimited;
}

void failAfter(std::size_t allowed) { limit() = allowed; }

std::size_t made() { return count; }

// n counts from 1. For 0 the subtraction wraps to the largest size_t, which at() rejects, as it
// does any n past 65,536.
std::size_t writtenAt(std::size_t n) { return writtenAtEach.at(n - 1); }

std::size_t live() { return keptCount; }

void end() {
    running = false;
    for (Header* header = kept.next; header != &kept;) {
        Header* following = header->next;
        // The memory goes back without destructors being run, so nothing the program kept on the
        // heap may be used after this.
        std::free(header);
        header = following;
    }
    // The ring must be emptied, as its links still lead to freed headers.
    kept.previous = kept.next = &kept;
    keptCount = 0;
    testsOwn = nullptr;
    writtenSoFar = nullptr;
    limit() = unlimited;
}

}  // namespace allocations

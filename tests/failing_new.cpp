// A test-only replacement of the global allocation functions, linked into
// copies of the programs: it fails the Nth allocation, N taken from
// FAIL_ALLOCATION, as a full free store would. Without that variable it
// counts the allocations and, at exit, writes the count to the file named by
// COUNT_ALLOCATIONS_TO.

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

long calls = 0;

long failAt() {
    static const long at = [] {
        const char* text = std::getenv("FAIL_ALLOCATION");
        return text != nullptr ? std::atol(text) : 0L;
    }();
    return at;
}

struct Report {
    ~Report() {
        if (const char* path = std::getenv("COUNT_ALLOCATIONS_TO")) {
            if (std::FILE* file = std::fopen(path, "w")) {
                std::fprintf(file, "%ld\n", calls);
                std::fclose(file);
            }
        }
    }
} report;

// As the standard operator new does when the free store is exhausted: the
// new handler, if there is one, else std::bad_alloc.
void* allocate(std::size_t size) {
    if (++calls != failAt()) {
        if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    }
    for (;;) {
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
        if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    }
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t /*size*/) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t /*size*/) noexcept { std::free(block); }

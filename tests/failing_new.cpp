// A test-only replacement of the global allocation functions, linked into
// copies of the programs: it fails the Nth allocation, N taken from
// FAIL_ALLOCATION, as a full free store would. With COUNT_ALLOCATIONS set
// instead, it writes "allocations: <count>" to standard error at exit.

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
        if (std::getenv("COUNT_ALLOCATIONS") != nullptr) {
            std::fprintf(stderr, "allocations: %ld\n", calls);
        }
    }
} report;

// As the standard operator new does when the free store is exhausted: the
// new handler, if there is one, else std::bad_alloc, or the end of the
// program in a build without exceptions.
void* allocate(std::size_t size) {
    if (++calls != failAt()) {
        if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    }
    for (;;) {
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
#if defined(__cpp_exceptions)
            throw std::bad_alloc();
#else
            std::abort();
#endif
        }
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

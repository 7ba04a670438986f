#include <emscripten.h>

#include "Raw.h"

// The browser's standard handles are the page around the program (web/):
// a read waits, without blocking the page, until the page hands over a
// typed line or says that input has ended; a write hands the bytes to the
// terminal; the end tells the page the exit status and then waits for
// good, so that nothing of the program runs again. The page supplies the
// functions named here when it creates the module.

// clang-format off
EM_ASYNC_JS(int, pageRead, (char* data, int size), {
    const bytes = await Module.pageRead(size);
    HEAPU8.set(bytes, data);
    return bytes.length;
});

EM_JS(void, pageWrite, (const char* data, int size, int error), {
    Module.pageWrite(HEAPU8.slice(data, data + size), error !== 0);
});

EM_ASYNC_JS(void, pageEnd, (int status), {
    Module.pageEnd(status);
    await new Promise(() => {});
});
// clang-format on

namespace console::raw {
namespace {

// The most bytes handed over in one call.
constexpr std::size_t largest = 1 << 30;

int sizeOf(std::size_t size) { return static_cast<int>(size < largest ? size : largest); }

}  // namespace

std::ptrdiff_t read(char* data, std::size_t size) { return pageRead(data, sizeOf(size)); }

bool write(const char* data, std::size_t size) {
    while (size > 0) {
        const int part = sizeOf(size);
        pageWrite(data, part, 0);
        data += part;
        size -= static_cast<std::size_t>(part);
    }
    return true;
}

void writeError(std::string_view text) { pageWrite(text.data(), sizeOf(text.size()), 1); }

void end(int status) {
    for (;;) pageEnd(status);
}

}  // namespace console::raw

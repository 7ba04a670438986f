#include <emscripten.h>

#include <cerrno>

#include "Raw.h"

// The browser's standard handles are the page around the program (web/):
// a read waits, without blocking the page, until the page hands over a
// typed line or says that input has ended; a write hands the bytes to the
// terminal; the end tells the page the exit status and then waits for
// good, so that nothing of the program runs again. The page supplies the
// functions named here when it creates the module; one that throws, or a
// read whose promise is rejected, is a failed read or write.

// clang-format off
EM_ASYNC_JS(int, pageRead, (char* data, int size), {
    try {
        const bytes = await Module.pageRead(size);
        HEAPU8.set(bytes, data);
        return bytes.length;
    } catch (error) {
        return -1;
    }
});

EM_JS(int, pageWrite, (const char* data, int size, int error), {
    try {
        Module.pageWrite(HEAPU8.slice(data, data + size), error !== 0);
        return 1;
    } catch (error) {
        return 0;
    }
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

std::ptrdiff_t read(char* data, std::size_t size) {
    const int got = pageRead(data, sizeOf(size));
    if (got < 0) errno = EIO;
    return got;
}

bool write(const char* data, std::size_t size) {
    while (size > 0) {
        const int part = sizeOf(size);
        if (pageWrite(data, part, 0) == 0) {
            errno = EIO;
            return false;
        }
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

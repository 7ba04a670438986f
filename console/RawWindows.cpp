#include <io.h>
#include <cstdlib>

#include "Raw.h"

// The C runtime's descriptors 0 and 1, left in its default text mode: a line
// feed written reaches the console, a pipe or a file as CR LF, a CR LF read
// is one line feed, and Ctrl-Z at the start of a line ends input at a
// console.
namespace console::raw {

std::ptrdiff_t read(char* data, std::size_t size) {
    return _read(0, data, static_cast<unsigned int>(size));
}

bool write(const char* data, std::size_t size) {
    while (size > 0) {
        const int written = _write(1, data, static_cast<unsigned int>(size));
        if (written < 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void writeError(std::string_view text) {
    while (!text.empty()) {
        const int written = _write(2, text.data(), static_cast<unsigned int>(text.size()));
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void end(int status) { std::exit(status); }

}  // namespace console::raw

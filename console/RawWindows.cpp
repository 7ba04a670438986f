#include <io.h>
#include <winerror.h>
#include <cerrno>
#include <cstdlib>

#include "Raw.h"

// The C runtime's descriptors 0 and 1, left in its default text mode: a line
// feed written reaches the console, a pipe or a file as CR LF, a CR LF read
// is one line feed, and a Ctrl-Z byte in piped or redirected input ends the
// input there.
namespace console::raw {
namespace {

// A pipe whose reader has gone fails a write with one of these Windows
// errors, which the C runtime reports as EINVAL; they are EPIPE, as on
// POSIX systems, so that the message says what happened.
void readerGone() {
    const unsigned long error = _doserrno;
    if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED) {
        errno = EPIPE;
    }
}

}  // namespace

std::ptrdiff_t read(char* data, std::size_t size) {
    return _read(0, data, static_cast<unsigned int>(size));
}

bool write(const char* data, std::size_t size) {
    while (size > 0) {
        const int written = _write(1, data, static_cast<unsigned int>(size));
        if (written < 0) {
            readerGone();
            return false;
        }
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

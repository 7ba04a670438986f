#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include "Raw.h"

namespace console::raw {
namespace {

// After a failed call: whether to try again. An interrupted call is tried
// again at once; on a descriptor left in non-blocking mode, once it is ready.
bool retry(int descriptor, short events) {
    if (errno == EINTR) return true;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    pollfd ready{descriptor, events, 0};
    ::poll(&ready, 1, -1);
    return true;
}

}  // namespace

std::ptrdiff_t read(char* data, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, data, size);
        if (got >= 0 || !retry(STDIN_FILENO, POLLIN)) return got;
    }
}

bool write(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size);
        if (written < 0) {
            if (retry(STDOUT_FILENO, POLLOUT)) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void writeError(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void end(int status) { std::exit(status); }

}  // namespace console::raw

#include "Console.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <new>

#include "ConsoleTesting.h"
#include "ConsoleWatching.h"
#include "Raw.h"

// Keeps a function out of line, so that the callers' fast paths stay small.
#if defined(_MSC_VER)
#define CONSOLE_NOINLINE __declspec(noinline)
#else
#define CONSOLE_NOINLINE __attribute__((noinline))
#endif

namespace console {
namespace {

// Buffers of fixed size, so that writing never allocates: the out-of-memory
// message must get out when nothing more can be allocated.
constexpr std::size_t bufferSize = 1 << 16;
std::array<char, bufferSize> output;
std::size_t outputLength = 0;
std::array<char, bufferSize> input;
std::size_t inputStart = 0;
std::size_t inputEnd = 0;
std::size_t inputBefore = 0;  // the bytes of the buffers read before this one
bool inputOver = false;       // once input has ended it is never read again
std::string_view programName = "console";

constexpr int endOfInput = -1;

// Input or output that fails for good: one line on standard error, saying
// what failed and why (errno), and exit status 3. Nothing more is written
// to standard output.
[[noreturn]] void fail(std::string_view what) {
    const std::string_view reason = std::strerror(errno);
    std::array<char, 256> line{};
    std::size_t length = 0;
    for (const std::string_view part :
         {programName, std::string_view(": "), what, std::string_view(": "), reason}) {
        length += part.copy(line.data() + length, line.size() - 1 - length);
    }
    line[length++] = '\n';
    raw::writeError(std::string_view(line.data(), length));
    raw::end(3);
}

void writeAll(const char* data, std::size_t size) {
    if (!raw::write(data, size)) fail("cannot write the output");
}

// Waits for more input, having written out everything gathered so far.
// Returns false at the end of input.
bool refill() {
    if (inputOver) return false;
    flush();
    const std::ptrdiff_t got = raw::read(input.data(), input.size());
    if (got < 0) fail("cannot read the input");
    if (got == 0) {
        inputOver = true;
        return false;
    }
    inputBefore += inputEnd;
    inputStart = 0;
    inputEnd = static_cast<std::size_t>(got);
    return true;
}

// The next input byte, not taken, or endOfInput.
inline int peek() {
    if (inputStart == inputEnd && !refill()) return endOfInput;
    return static_cast<unsigned char>(input[inputStart]);
}

void take() { ++inputStart; }

// Blank, or one of tab, line feed, vertical tab, form feed and carriage
// return, which stand together in ASCII.
bool isSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool isDigit(int c) { return c >= '0' && c <= '9'; }

[[noreturn]] void inputEnded() {
    write("\n");
    quit();
}

// Skips white space and returns the next byte, not taken.
int skipSpace() {
    int c = peek();
    while (isSpace(c)) {
        take();
        c = peek();
    }
    if (c == endOfInput) inputEnded();
    return c;
}

// Text that does not fit in what is left of the buffer.
CONSOLE_NOINLINE void writeLong(std::string_view text) {
    flush();
    if (text.size() > output.size()) {
        writeAll(text.data(), text.size());
    } else {
        std::memcpy(output.data(), text.data(), text.size());
        outputLength = text.size();
    }
}

}  // namespace

void start(std::string_view program) {
    programName = program;
    std::set_new_handler(outOfMemory);
}

void write(std::string_view text) {
    if (text.size() > output.size() - outputLength) {
        writeLong(text);
        return;
    }
    std::memcpy(output.data() + outputLength, text.data(), text.size());
    outputLength += text.size();
}

void writeNumber(int number) {
    std::array<char, 12> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), number);
    write(std::string_view(digits.data(), static_cast<std::size_t>(result.ptr - digits.data())));
}

void flush() {
    writeAll(output.data(), outputLength);
    outputLength = 0;
}

char readCommand() {
    const int c = skipSpace();
    take();
    return static_cast<char>(c);
}

char readWord(std::string_view prompt) {
    write(prompt);
    const int first = skipSpace();
    for (int c = first; c != endOfInput && !isSpace(c); c = peek()) take();
    return static_cast<char>(first);
}

int readNumber(std::string_view prompt) {
    for (;;) {
        write(prompt);
        int c = skipSpace();
        const bool negative = c == '-';
        if (c == '-' || c == '+') {
            take();
            c = peek();
        }
        if (isDigit(c)) {
            const long long limit = negative ? 2147483648LL : 2147483647LL;
            long long value = 0;
            while (isDigit(c)) {
                take();
                if (value <= limit) value = value * 10 + (c - '0');
                c = peek();
            }
            if (value <= limit) return static_cast<int>(negative ? -value : value);
        }
        while (c != endOfInput && !isSpace(c)) {
            take();
            c = peek();
        }
        write(" Please enter a whole number from -2147483648 to 2147483647\n");
    }
}

void quit() {
    flush();
    raw::end(1);
}

void outOfMemory() {
    write("\n Out of memory\n");
    flush();
    raw::end(2);
}

std::size_t watching::inputTaken() { return inputBefore + inputStart; }

std::size_t testing::gathered() { return outputLength; }

void testing::reset() {
    outputLength = 0;
    inputStart = 0;
    inputEnd = 0;
    inputBefore = 0;
    inputOver = false;
}

}  // namespace console

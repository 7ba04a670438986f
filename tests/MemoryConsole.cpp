#include "MemoryConsole.h"

#include <algorithm>

#include "Console.h"
#include "ConsoleTesting.h"
#include "Raw.h"

namespace {

struct Ended {
    int status;
};

std::string input;
std::size_t inputTaken = 0;
std::size_t inputChunk = 0;
std::string output;

}  // namespace

std::ptrdiff_t console::raw::read(char* data, std::size_t size) {
    const std::size_t count = std::min({size, inputChunk, input.size() - inputTaken});
    input.copy(data, count, inputTaken);
    inputTaken += count;
    return static_cast<std::ptrdiff_t>(count);
}

bool console::raw::write(const char* data, std::size_t size) {
    output.append(data, size);
    return true;
}

void console::raw::end(int status) { throw Ended{status}; }

Dialogue converse(const std::string& given, const std::function<void()>& action,
                  std::size_t chunk) {
    console::testing::reset();
    input = given;
    inputTaken = 0;
    inputChunk = chunk;
    output.clear();
    Dialogue dialogue;
    try {
        action();
        console::flush();
    } catch (const Ended& ended) {
        dialogue.status = ended.status;
    }
    dialogue.output = output;
    return dialogue;
}

// The console alone: a sequence of writes and reads that the input chooses,
// its input handed over in reads of sizes the input chooses too, held
// against a plain reference written from what Console.h promises: every
// value read, the whole output and the exit status; and at every read, all
// that was written before it out, and no read after the end of input.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Console.h"
#include "MemoryConsole.h"

namespace {

struct Step {
    enum Kind { write, writeNumber, flush, readCommand, readWord, readNumber, quit, outOfMemory };
    Kind kind;
    std::string text;  // what is written, or the prompt
    int number;
};

// The console as Console.h describes it, over the whole input at once.
class Reference {
public:
    explicit Reference(std::string input) : input(std::move(input)) {}

    std::string output;
    std::optional<int> status;

    // The value a step returns (a byte, or a number), if any; none once the
    // program has ended.
    std::optional<long long> take(const Step& step) {
        switch (step.kind) {
        case Step::write:
            output += step.text;
            return std::nullopt;
        case Step::writeNumber:
            output += std::to_string(step.number);
            return std::nullopt;
        case Step::flush:
            return std::nullopt;
        case Step::readCommand:
            return skipSpace() ? std::optional<long long>(next()) : std::nullopt;
        case Step::readWord: {
            output += step.text;
            if (!skipSpace()) return std::nullopt;
            const char first = input[at];
            skipWord();
            return first;
        }
        case Step::readNumber:
            return number(step.text);
        case Step::quit:
            status = 1;
            return std::nullopt;
        case Step::outOfMemory:
            output += "\n Out of memory\n";
            status = 2;
            return std::nullopt;
        }
        return std::nullopt;
    }

private:
    std::string input;
    std::size_t at = 0;

    // As Console.h words them: white space is blank, tab, line feed,
    // vertical tab, form feed and carriage return.
    static bool space(char c) {
        return std::string_view(" \t\n\v\f\r").find(c) != std::string_view::npos;
    }
    static bool digit(char c) {
        return std::string_view("0123456789").find(c) != std::string_view::npos;
    }
    bool more() const { return at < input.size(); }
    char next() { return input[at++]; }

    // False, and the program ended with a line end, at the end of input.
    bool skipSpace() {
        while (more() && space(input[at])) ++at;
        if (more()) return true;
        output += "\n";
        status = 1;
        return false;
    }

    void skipWord() {
        while (more() && !space(input[at])) ++at;
    }

    // A number from -2147483648 to 2147483647: an optional sign, then digits,
    // held against the digits of the limit on that side.
    std::optional<long long> number(const std::string& prompt) {
        for (;;) {
            output += prompt;
            if (!skipSpace()) return std::nullopt;
            const char sign = input[at];
            if (sign == '-' || sign == '+') ++at;
            std::string digits;
            while (more() && digit(input[at])) digits += next();
            digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
            const std::string limit = sign == '-' ? "2147483648" : "2147483647";
            if (!digits.empty() && (digits.size() < limit.size() ||
                                    (digits.size() == limit.size() && digits <= limit))) {
                return (sign == '-' ? -1 : 1) * std::stoll(digits);
            }
            skipWord();
            output += " Please enter a whole number from -2147483648 to 2147483647\n";
        }
    }
};

void expect(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "console: expected %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider given(data, size);
    Handles handles;
    for (int i = given.ConsumeIntegralInRange(1, 4); i > 0; --i) {
        handles.chunks.push_back(given.ConsumeIntegralInRange<std::size_t>(1, 16));
    }
    std::vector<Step> steps;
    for (int i = given.ConsumeIntegralInRange(1, 24); i > 0; --i) {
        Step step{static_cast<Step::Kind>(given.ConsumeIntegralInRange(0, 7)), "", 0};
        if (step.kind == Step::writeNumber) {
            step.number = given.ConsumeIntegral<int>();
        } else {
            step.text = given.ConsumeRandomLengthString(12);
        }
        steps.push_back(step);
    }
    const std::string input = given.ConsumeRemainingBytesAsString();

    std::vector<long long> got;
    console::start("console");
    const Dialogue dialogue = converse(
        input,
        [&] {
            for (const Step& step : steps) {
                switch (step.kind) {
                case Step::write:
                    console::write(step.text);
                    break;
                case Step::writeNumber:
                    console::writeNumber(step.number);
                    break;
                case Step::flush:
                    console::flush();
                    break;
                case Step::readCommand:
                    got.push_back(console::readCommand());
                    break;
                case Step::readWord:
                    got.push_back(console::readWord(step.text));
                    break;
                case Step::readNumber:
                    got.push_back(console::readNumber(step.text));
                    break;
                case Step::quit:
                    console::quit();
                case Step::outOfMemory:
                    console::outOfMemory();
                }
            }
        },
        handles);

    Reference reference(input);
    std::vector<long long> expected;
    for (const Step& step : steps) {
        if (const std::optional<long long> value = reference.take(step)) expected.push_back(*value);
        if (reference.status) break;
    }
    expect(got == expected, "the values the reference reads");
    expect(dialogue.readsAfterEnd == 0, "no read after the end of input");
    for (const Read& read : dialogue.reads)
        expect(read.unwritten == 0, "all output written before each read");
    expect(dialogue.output == reference.output, "the reference's output");
    expect(dialogue.status == reference.status.value_or(-1), "the reference's exit status");
    expect(dialogue.errors.empty(), "nothing on standard error");
    return 0;
}

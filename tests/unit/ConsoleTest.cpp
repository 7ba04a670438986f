#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Console.h"
#include "ConsoleWatching.h"
#include "MemoryConsole.h"

namespace {

Handles handedInReadsOf(std::size_t chunk) {
    Handles handles;
    handles.chunk = chunk;
    return handles;
}

// Every read, or every write, fails with the errno given, if not 0.
Handles failingWith(int readError, int writeError) {
    Handles handles;
    handles.readError = readError;
    handles.writeError = writeError;
    return handles;
}

const std::string retry = " Please enter a whole number from -2147483648 to 2147483647\n";

struct NumberCase {
    std::string input;
    std::optional<int> value;  // none: the read never returns
    int retries;               // how often the prompt comes again
    char next;                 // the command character left after the number; 0: none
};

// Reads a number at the prompt "? ", then a command character.
TEST(Console, ReadNumber) {
    const std::vector<NumberCase> cases = {
        {"7 ", 7, 0, 0},
        {"-7 ", -7, 0, 0},
        {"+7 ", 7, 0, 0},
        {"-0 ", 0, 0, 0},
        {"007 ", 7, 0, 0},
        {"\n\t\v\f\r 8 ", 8, 0, 0},
        {"2147483647 ", INT_MAX, 0, 0},
        {"-2147483648 ", INT_MIN, 0, 0},
        {"2147483648 9 ", 9, 1, 0},
        {"-2147483649 9 ", 9, 1, 0},
        {"99999999999999999999999 9 ", 9, 1, 0},
        {"--1 9 ", 9, 1, 0},
        {"+-2 9 ", 9, 1, 0},
        {"- 9 ", 9, 1, 0},
        {"x y 9 ", 9, 2, 0},
        {"1.5 9 ", 1, 0, '.'},
        {"7a", 7, 0, 'a'},
        {"12 t", 12, 0, 't'},
        // The end of input in each place: digits that run to the end are a
        // number; a lone sign or an out-of-range number is asked for again.
        {"", std::nullopt, 0, 0},
        {"  \n", std::nullopt, 0, 0},
        {"12", 12, 0, 0},
        {"-12", -12, 0, 0},
        {"-2147483648", INT_MIN, 0, 0},
        {"-", std::nullopt, 1, 0},
        {"+", std::nullopt, 1, 0},
        {"x", std::nullopt, 1, 0},
        {"2147483648", std::nullopt, 1, 0},
        {"-2147483649", std::nullopt, 1, 0},
    };
    for (const NumberCase& c : cases) {
        std::string expected = "? ";
        for (int i = 0; i < c.retries; ++i) expected += retry + "? ";
        if (c.next == 0) expected += "\n";  // the end of input: a line end, status 1
        // Input handed over whole, and a byte at a time.
        for (std::size_t chunk : {std::size_t{1} << 16, std::size_t{1}}) {
            std::optional<int> value;
            char next = 0;
            const Dialogue said = converse(
                c.input,
                [&] {
                    value = console::readNumber("? ");
                    next = console::readCommand();
                },
                handedInReadsOf(chunk));
            const std::string input = "input \"" + c.input + "\", chunk " + std::to_string(chunk);
            EXPECT_EQ(value, c.value) << input;
            EXPECT_EQ(said.output, expected) << input;
            EXPECT_EQ(next, c.next) << input;
            EXPECT_EQ(said.status, c.next == 0 ? 1 : -1) << input;
        }
    }
}

TEST(Console, ReadCommandTakesAnyByteAfterWhiteSpace) {
    const std::vector<std::pair<std::string, char>> cases = {
        {" \t\n\r\v\fe", 'e'},
        {std::string("\0x", 2), '\0'},
        {"\xff", '\xff'},
        {"\x80x", '\x80'},
    };
    for (const auto& [input, expected] : cases) {
        char got = 'z';
        const Dialogue said = converse(input, [&] { got = console::readCommand(); });
        EXPECT_EQ(got, expected) << "input \"" << input << "\"";
        EXPECT_EQ(said.status, -1) << "input \"" << input << "\"";
    }
}

TEST(Console, ReadWordTakesTheWholeWordAndGivesItsFirstByte) {
    std::string long_word(70000, 'w');
    long_word[0] = 'L';
    char first = 0;
    char second = 0;
    char command = 0;
    const Dialogue said = converse("  " + long_word + "\nAnn t", [&] {
        first = console::readWord("name:");
        second = console::readWord("id:");
        command = console::readCommand();
    });
    EXPECT_EQ(first, 'L');
    EXPECT_EQ(second, 'A');
    EXPECT_EQ(command, 't');
    EXPECT_EQ(said.output, "name:id:");

    // A word that runs to the end of input is a word; the next read ends.
    const Dialogue ended = converse("Bob", [&] {
        first = console::readWord("name:");
        console::readWord("id:");
    });
    EXPECT_EQ(first, 'B');
    EXPECT_EQ(ended.output, "name:id:\n");
    EXPECT_EQ(ended.status, 1);
}

TEST(Console, EachDialogueStartsAfresh) {
    // "2x": the number takes 2 and leaves x; the next dialogue must not see it.
    converse("2x", [] { console::readNumber("? "); });
    const Dialogue next = converse("", [] { console::readCommand(); });
    EXPECT_EQ(next.output, "\n");
    EXPECT_EQ(next.status, 1);

    converse("", [] { console::write("left over"); });
    EXPECT_EQ(converse("", [] {}).output, "");
}

TEST(Console, WriteNumber) {
    const Dialogue said = converse("", [] {
        for (int number : {0, 7, -7, INT_MAX, INT_MIN}) {
            console::writeNumber(number);
            console::write(" ");
        }
    });
    EXPECT_EQ(said.output, "0 7 -7 2147483647 -2147483648 ");
}

TEST(Console, TextLongerThanTheBufferKeepsItsOrder) {
    const std::string block(100000, 'b');
    const Dialogue said = converse("", [&] {
        console::write("a");
        console::write(block);
        console::write("c");
    });
    EXPECT_EQ(said.output, "a" + block + "c");
}

TEST(Console, QuitAndOutOfMemoryEndWithTheirStatus) {
    const Dialogue quit = converse("", [] {
        console::write("menu");
        console::quit();
    });
    EXPECT_EQ(quit.output, "menu");
    EXPECT_EQ(quit.status, 1);

    const Dialogue full = converse("", [] {
        console::write("menu");
        console::outOfMemory();
    });
    EXPECT_EQ(full.output, "menu\n Out of memory\n");
    EXPECT_EQ(full.status, 2);
}

TEST(Console, OutputOrInputThatFailsEndsAtOnceWithStatus3) {
    console::start("program");
    const auto menuThenCommand = [] {
        console::write("menu");
        console::readCommand();
        console::write("never");
    };
    struct Case {
        Handles handles;
        std::string output;
        std::string line;
    };
    const std::vector<Case> cases = {
        {failingWith(0, ENOSPC), "",
         "program: cannot write the output: " + std::string(std::strerror(ENOSPC))},
        {failingWith(EIO, 0), "menu",
         "program: cannot read the input: " + std::string(std::strerror(EIO))},
    };
    for (const Case& c : cases) {
        const Dialogue said = converse("e", menuThenCommand, c.handles);
        EXPECT_EQ(said.status, 3) << c.line;
        EXPECT_EQ(said.output, c.output) << c.line;
        EXPECT_EQ(said.errors, c.line + "\n");
        EXPECT_EQ(said.writesAfterFailure, 0) << c.line << ": no write is tried after a failed one";
    }

    // Standard error is for those failures only.
    EXPECT_EQ(converse("e", menuThenCommand).errors, "");
}

// What the program has taken of its input, counted across reads of any
// size: a command, a number and the character after it left in place.
TEST(Console, InputTaken) {
    for (std::size_t chunk : {std::size_t{1} << 16, std::size_t{3}, std::size_t{1}}) {
        std::vector<std::size_t> taken;
        converse(
            "  e 12 t",
            [&taken] {
                taken.push_back(console::watching::inputTaken());
                console::readCommand();
                taken.push_back(console::watching::inputTaken());
                console::readNumber("? ");
                taken.push_back(console::watching::inputTaken());
                console::readCommand();
                taken.push_back(console::watching::inputTaken());
            },
            handedInReadsOf(chunk));
        EXPECT_EQ(taken, (std::vector<std::size_t>{0, 3, 6, 8}))
            << "in reads of " << chunk << " bytes";
    }
}

}  // namespace

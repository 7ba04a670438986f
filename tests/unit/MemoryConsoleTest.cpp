// The console in memory keeps the records that the fuzz targets hold every
// run to: what was still gathered at each read, reads after the end of
// input and writes after a failure. Each is made here on purpose, through
// the raw reads and writes that the console itself would call.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>

#include "Console.h"
#include "MemoryConsole.h"
#include "Raw.h"

namespace {

std::array<char, 16> buffer{};

TEST(MemoryConsole, RecordsWhatIsGatheredAtEachRead) {
    const Dialogue said = converse("ab", [] {
        console::write("12345");
        console::raw::read(buffer.data(), buffer.size());  // without the flush before it
        console::flush();
        console::raw::read(buffer.data(), buffer.size());
    });
    ASSERT_EQ(said.reads.size(), 2U);
    EXPECT_EQ(said.reads[0].written, 0U);
    EXPECT_EQ(said.reads[0].unwritten, 5U) << "the read made with 5 bytes gathered";
    EXPECT_EQ(said.reads[1].written, 5U);
    EXPECT_EQ(said.reads[1].unwritten, 0U);
}

TEST(MemoryConsole, CountsReadsAfterTheEndOfInput) {
    const Dialogue said = converse("a", [] {
        EXPECT_EQ(console::raw::read(buffer.data(), buffer.size()), 1);
        EXPECT_EQ(console::raw::read(buffer.data(), buffer.size()), 0);
        console::raw::read(buffer.data(), buffer.size());
        console::raw::read(buffer.data(), buffer.size());
    });
    EXPECT_EQ(said.readsAfterEnd, 2);
}

TEST(MemoryConsole, CountsWritesAfterAFailure) {
    EXPECT_EQ(converse("", [] { console::write("ab"); }).writesAfterFailure, 0);
    Handles failing;
    failing.writeError = EPIPE;
    failing.writeFailsAfter = 2;
    const Dialogue said = converse(
        "",
        [] {
            EXPECT_TRUE(console::raw::write("ab", 2));
            EXPECT_FALSE(console::raw::write("cd", 2));
            console::raw::write("ef", 2);
        },
        failing);
    EXPECT_EQ(said.output, "ab");
    EXPECT_GT(said.writesAfterFailure, 0);
}

}  // namespace

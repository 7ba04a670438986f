/*
 * Builds small Job lists through add, add1 and add2, then checks the chain from the sentinel, the
 * values under the cursor and the printed text. Printing runs inside converse(), which captures
 * the output.
 */
#include <gtest/gtest.h>

#include <string>

#include "JobEntry.h"
#include "MemoryConsole.h"

namespace {

std::string printed(Job& cases) {
    return converse("", [&] { cases.print(cases); }).output;
}

TEST(Job, NewListIsEmptyWithoutCursor) {
    Job cases;
    ASSERT_NE(cases.getHead(), nullptr);
    EXPECT_EQ(cases.getHead()->getNext(), nullptr);
    EXPECT_FALSE(cases.next());
    EXPECT_EQ(cases.get(), 0);
    EXPECT_EQ(cases.get1(), '\0');
    EXPECT_EQ(printed(cases), "");
}

TEST(Job, FirstAddHangsStraightFromTheSentinel) {
    Job cases;
    cases.add1('A');
    Node* first = cases.getHead()->getNext();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getNext(), nullptr);
    EXPECT_EQ(first->get1(), 'A');
    EXPECT_EQ(first->get(), 0);
    EXPECT_EQ(cases.get1(), 'A');
}

TEST(Job, ACaseIsTwoCharacterNodesAndAPriority) {
    Job cases;
    cases.add1('A');
    cases.add2('B');
    cases.add(-7);
    Node* node = cases.getHead()->getNext();
    EXPECT_EQ(node->get1(), 'A');
    node = node->getNext();
    EXPECT_EQ(node->get1(), 'B');
    node = node->getNext();
    EXPECT_EQ(node->get(), -7);
    EXPECT_EQ(node->getNext(), nullptr);
    // The two character nodes hold priority 0 and print it; their 'A' and 'B' do not appear in the
    // text.
    EXPECT_EQ(printed(cases), " \nPriority 0\n \nPriority 0\n \nPriority -7\n");
}

TEST(Job, PrintKeepsEntryOrderAndLeavesTheCursor) {
    Job cases;
    for (int priority : {5, 1, 3}) cases.add(priority);
    const std::string once = " \nPriority 5\n \nPriority 1\n \nPriority 3\n";
    EXPECT_EQ(printed(cases), once);
    EXPECT_EQ(printed(cases), once);
    EXPECT_EQ(cases.get(), 3);
    // The 9 comes out last only if both prints left the cursor on the node holding 3.
    cases.add(9);
    EXPECT_EQ(printed(cases), once + " \nPriority 9\n");
}

TEST(Job, NextRunsOffTheEndAndThenStays) {
    Job cases;
    cases.add(1);
    EXPECT_FALSE(cases.next());
    // The failed next() has still moved the cursor off the node holding 1, so get() gives 0.
    EXPECT_EQ(cases.get(), 0);
    EXPECT_FALSE(cases.next());
}

}  // namespace

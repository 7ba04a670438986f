/*
 * Checks List on short fixed chains: the order of the values, the count, and the exact text of the
 * operations that prompt or print. say() runs an operation on typed input and returns what it
 * wrote, and values() reads the chain. Neither shows the cursor, so many tests add one more value
 * and look at where it lands.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LinkedList.h"
#include "MemoryConsole.h"

namespace {

// The values of the chain, walked from the sentinel.
std::vector<int> values(const List& list) {
    std::vector<int> found;
    for (Node* node = list.getHead()->getNext(); node != nullptr; node = node->getNext()) {
        found.push_back(node->get());
    }
    return found;
}

// Each add moves the cursor to the new node, so the list comes back with its cursor on the last
// item, or on the sentinel if there are no items.
List listOf(const std::vector<int>& items) {
    List list;
    for (int value : items) list.add(value);
    return list;
}

// Fits only operations without parameters, such as remove; replace takes a value, so its test
// calls converse() directly.
std::string say(const std::string& input, List& list, void (List::*operation)()) {
    return converse(input, [&] { (list.*operation)(); }).output;
}

using Values = std::vector<int>;

TEST(List, NewListIsEmptyWithoutCursor) {
    List list;
    EXPECT_EQ(list.sizelist(), 0);
    ASSERT_NE(list.getHead(), nullptr);
    EXPECT_EQ(list.getHead()->getNext(), nullptr);
    EXPECT_FALSE(list.next());
    EXPECT_EQ(list.get(), 0);
    // The search misses 0 although get() has just given 0: the sentinel does not count as an
    // element.
    EXPECT_EQ(list.find(0), 0);
    list.reverse(list.getHead());
    EXPECT_EQ(values(list), Values{});
}

TEST(List, AddAppendsWhileCursorIsOnTheLastNode) {
    List list = listOf({1, 2, 3});
    EXPECT_EQ(values(list), (Values{1, 2, 3}));
    EXPECT_EQ(list.sizelist(), 3);
    EXPECT_EQ(list.get(), 3);
}

TEST(List, NextRunsOffTheEndAndThenStays) {
    List list = listOf({1, 2});
    EXPECT_FALSE(list.next());
    // The failed next() has still moved the cursor off the node holding 2, hence the 0; the chain
    // itself is unchanged.
    EXPECT_EQ(list.get(), 0);
    EXPECT_FALSE(list.next());
    EXPECT_EQ(values(list), (Values{1, 2}));
}

TEST(List, AddAfterReverseGoesAfterTheSameNode) {
    List list = listOf({1, 2, 3});
    list.reverse(list.getHead());
    EXPECT_EQ(values(list), (Values{3, 2, 1}));
    // The cursor was at the last place before the reverse and still is, so 4 lands behind 1 and
    // not behind 3 at the front.
    list.add(4);
    EXPECT_EQ(values(list), (Values{3, 2, 1, 4}));

    List single = listOf({7});
    single.reverse(single.getHead());
    EXPECT_EQ(values(single), Values{7});
}

TEST(List, AddAfterMergeGoesAheadOfTheAppendedNodes) {
    List working = listOf({1, 2});
    List second = listOf({11, 12, 13, 14, 15});
    working.addLists(working, second);
    EXPECT_EQ(values(working), (Values{1, 2, 11, 12, 13, 14, 15}));
    EXPECT_EQ(working.sizelist(), 7);
    // The merge left the cursor on 2, the last node of the working list before it, so 3 goes
    // between 2 and 11 and not after 15.
    working.add(3);
    EXPECT_EQ(values(working), (Values{1, 2, 3, 11, 12, 13, 14, 15}));
    EXPECT_EQ(working.sizelist(), 8);
}

TEST(List, MergeWithAnEmptySecondListKeepsTheChain) {
    List working = listOf({1});
    working.addLists(working, List());
    EXPECT_EQ(values(working), Values{1});
    EXPECT_EQ(working.sizelist(), 1);
}

TEST(List, RemoveAfterMergeMovesTheCursorToTheEnd) {
    List working = listOf({1, 2});
    // The second list is a temporary, gone after this statement, while its nodes live on in the
    // working chain.
    working.addLists(working, listOf({11, 12, 13, 14, 15}));
    EXPECT_EQ(say("12\n", working, &List::remove), "Enter the element to remove = ");
    // Before the removal the cursor stood on 2. Taking out 12 moved it to 15, so 3 lands at the
    // end.
    working.add(3);
    EXPECT_EQ(values(working), (Values{1, 2, 11, 13, 14, 15, 3}));
    EXPECT_EQ(working.sizelist(), 7);
}

TEST(List, RemoveTakesEveryNodeThatHoldsTheValue) {
    // The 5s stand first, in the middle and last, so this covers the node after the sentinel, an
    // inner node and the one under the cursor.
    List list = listOf({5, 1, 5, 2, 5});
    say("5\n", list, &List::remove);
    EXPECT_EQ(values(list), (Values{1, 2}));
    EXPECT_EQ(list.sizelist(), 2);
    list.add(9);
    EXPECT_EQ(values(list), (Values{1, 2, 9}));
}

TEST(List, RemovingTheOnlyNodeLeavesAListThatStartsAfresh) {
    List list = listOf({4});
    say("4\n", list, &List::remove);
    EXPECT_EQ(list.sizelist(), 0);
    EXPECT_EQ(list.getHead()->getNext(), nullptr);
    // The 8 can be reached from the sentinel only if the cursor no longer refers to the removed
    // node.
    list.add(8);
    EXPECT_EQ(values(list), Values{8});
    EXPECT_EQ(list.sizelist(), 1);
}

TEST(List, RemovingAnAbsentValueChangesNothing) {
    List list = listOf({1, 2, 3});
    list.reverse(list.getHead());  // the cursor stays on the third node
    EXPECT_EQ(say("7\n", list, &List::remove),
              "Enter the element to remove = Number doest not exists in LinkedList\n");
    list.add(4);
    EXPECT_EQ(values(list), (Values{3, 2, 1, 4}));
}

TEST(List, ReplaceTakesPositionsOneToCount) {
    struct Case {
        std::string position;
        std::string said;
        Values after;
    };
    const std::vector<Case> cases = {
        {"1", "", {9, 2, 3}},
        {"3", "", {1, 2, 9}},
        {"4", "4 does not exits", {1, 2, 3}},
        {"0", "0 does not exits", {1, 2, 3}},
        {"-2147483648", "-2147483648 does not exits", {1, 2, 3}},
    };
    for (const Case& c : cases) {
        // A new list for each case, or an earlier replacement would show in the later ones.
        List list = listOf({1, 2, 3});
        const std::string said = converse(c.position + "\n", [&] { list.replace(9); }).output;
        EXPECT_EQ(said, "Enter position where you want to replace = " + c.said)
            << "position " << c.position;
        EXPECT_EQ(values(list), c.after) << "position " << c.position;
    }
}

TEST(List, FindAnswersOneOrZero) {
    List list = listOf({3, 3, -1});
    EXPECT_EQ(list.find(3), 1);
    EXPECT_EQ(list.find(-1), 1);
    EXPECT_EQ(list.find(4), 0);
}

TEST(List, TraverseNumbersTheNodesAndLeavesTheCursor) {
    List list = listOf({1, -2});
    const std::string said = converse("", [&] { list.traverse(list); }).output;
    EXPECT_EQ(said, " Element 1   1\n Element 2   -2\n");
    list.add(3);
    EXPECT_EQ(values(list), (Values{1, -2, 3}));
}

TEST(List, CopyWritesTheValuesAndLeavesTheListAsItWas) {
    List list = listOf({1, 2, 3});
    const std::string said = converse("", [&] { list.copy(list.getHead()); }).output;
    EXPECT_EQ(said,
              "The elements of new copy list 'clist' are\n"
              " Element 1   1\n Element 2   2\n Element 3   3\n");
    list.add(4);
    EXPECT_EQ(values(list), (Values{1, 2, 3, 4}));
    EXPECT_EQ(list.sizelist(), 4);
}

TEST(List, ByValueCopySharesNodesButNotCursorOrCount) {
    List list = listOf({1, 2});
    List copy = list;
    copy.getHead()->getNext()->set(10);  // a node value reaches the original
    EXPECT_EQ(values(list), (Values{10, 2}));

    // Runs the copy's cursor off the end; if the original shared it, get() below would give 0 and
    // not 2.
    while (copy.next()) {
    }
    EXPECT_EQ(list.get(), 2);  // the original's cursor did not move
    list.add(3);
    EXPECT_EQ(values(list), (Values{10, 2, 3}));
    EXPECT_EQ(list.sizelist(), 3);
    // The copy still counts 2 although the chain it shares now has 3 nodes, so a count follows
    // only the changes made through its own List.
    EXPECT_EQ(copy.sizelist(), 2);
}

}  // namespace

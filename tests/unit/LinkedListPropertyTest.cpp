// Random sequences of List operations, checked after every step against a
// plain model: the values in chain order and the index of the cursor node.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "LinkedList.h"
#include "MemoryConsole.h"

namespace {

struct Model {
    std::vector<int> values;
    int cursor = -1;  // index of the node that add() links after; -1: the sentinel

    void add(int value) {
        // With values 1 2 3 and the cursor at 0, adding 9 gives 1 9 2 3 and moves the cursor to 1.
        // At -1 the value goes to the front.
        values.insert(values.begin() + (cursor + 1), value);
        ++cursor;
    }
};

std::vector<int> chain(const List& list) {
    std::vector<int> found;
    for (Node* node = list.getHead()->getNext(); node != nullptr; node = node->getNext()) {
        found.push_back(node->get());
    }
    return found;
}

std::string listing(const std::vector<int>& values) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += " Element " + std::to_string(i + 1) + "   " + std::to_string(values[i]) + "\n";
    }
    return text;
}

// Applies the same random operations to a List and a Model. step() draws one operation, carries it
// out on both and checks any text it printed; check() then compares their states. The seed fixes
// the draws, so a failing run can be repeated, and history names the operations that led to the
// failure.
class Session {
public:
    explicit Session(unsigned seed) : random(seed) {}

    void step() {
        const int size = static_cast<int>(model.values.size());
        switch (pick(0, 7)) {
        case 0:
        case 1:
            history += " add";
            list.add(fresh());
            // fresh() has already moved nextValue on, so the value just added is one less. A
            // second call would give the model a different value.
            model.add(nextValue - 1);
            break;
        case 2:
            history += " reverse";
            list.reverse(list.getHead());
            // The model's cursor keeps its index: with 1 2 3 and the cursor at 2, the list must
            // afterwards give 1 from get().
            std::reverse(model.values.begin(), model.values.end());
            break;
        case 3: {
            if (size == 0) break;  // merging needs a node on the working list
            const int more = pick(0, 5);
            history += " merge" + std::to_string(more);
            List second;
            for (int i = 0; i < more; ++i) {
                second.add(fresh());
                model.values.push_back(nextValue - 1);
            }
            // The model's cursor stays put: merging 3 4 into 1 2 with the cursor on 2 means the
            // next add goes between 2 and 3. second is destroyed at the end of this case while its
            // nodes stay in the chain that check() walks, so its destruction must not release
            // them.
            list.addLists(list, second);
            break;
        }
        // The value -1 is never in the list, as fresh() counts up from 1, so drawing it tests the
        // path where nothing is found.
        case 4: {
            // Often a value that several nodes hold, since replace makes copies.
            const int value = size > 0 && pick(0, 3) > 0 ? anyValue() : -1;
            history += " remove" + std::to_string(value);
            const std::string said =
                converse(std::to_string(value) + "\n", [&] { list.remove(); }).output;
            // std::remove only moves the kept values forward, and returns end() if none matched.
            // The vector is shortened below, once that is known.
            const auto end = std::remove(model.values.begin(), model.values.end(), value);
            if (end == model.values.end()) {
                EXPECT_EQ(said,
                          "Enter the element to remove = Number doest not exists in LinkedList\n");
            } else {
                model.values.erase(end, model.values.end());
                // A successful removal puts the cursor on the last node, or at -1, the sentinel,
                // if none is left. A miss leaves it where it was.
                model.cursor = static_cast<int>(model.values.size()) - 1;
            }
            break;
        }
        case 5: {
            // For a size of 2 the draws run from -1 to 3, of which -1, 0 and 3 must be refused
            // with the values unchanged.
            const int position = pick(-1, size + 1);
            const int value = size > 0 && pick(0, 1) == 0 ? anyValue() : fresh();
            history += " replace" + std::to_string(position);
            const std::string said =
                converse(std::to_string(position) + "\n", [&] { list.replace(value); }).output;
            if (position >= 1 && position <= size) {
                model.values[static_cast<std::size_t>(position - 1)] = value;
                EXPECT_EQ(said, "Enter position where you want to replace = ");
            } else {
                EXPECT_EQ(said, "Enter position where you want to replace = " +
                                    std::to_string(position) + " does not exits");
            }
            break;
        }
        case 6: {
            history += " traverse";
            List copy = list;
            EXPECT_EQ(converse("", [&] { list.traverse(copy); }).output, listing(model.values));
            break;
        }
        case 7:
            history += " copy";
            EXPECT_EQ(converse("", [&] { list.copy(list.getHead()); }).output,
                      "The elements of new copy list 'clist' are\n" + listing(model.values));
            break;
        }
    }

    void check() const {
        ASSERT_EQ(chain(list), model.values) << "after" << history;
        ASSERT_EQ(list.sizelist(), static_cast<int>(model.values.size())) << "after" << history;
        const int underCursor =
            model.cursor < 0 ? 0 : model.values[static_cast<std::size_t>(model.cursor)];
        ASSERT_EQ(list.get(), underCursor) << "after" << history;
        // Neither -1 nor nextValue, which has not been handed out yet, can be in the list, so find
        // must miss both. underCursor must be found unless it is the sentinel's 0.
        for (int value : {underCursor, -1, nextValue}) {
            const bool held =
                std::find(model.values.begin(), model.values.end(), value) != model.values.end();
            ASSERT_EQ(list.find(value), held ? 1 : 0) << "find " << value << " after" << history;
        }
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    int anyValue() {
        return model
            .values[static_cast<std::size_t>(pick(0, static_cast<int>(model.values.size()) - 1))];
    }
    int fresh() { return nextValue++; }  // values from 1 up, so 0 means the sentinel

    std::mt19937 random;
    List list;
    Model model;
    int nextValue = 1;
    std::string history;
};

TEST(ListProperty, RandomOperationsMatchThePlainModel) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Session session(seed);
        for (int step = 0; step < 150; ++step) {
            session.step();
            session.check();
            // A failed ASSERT returns only from check(), so the loop has to stop by itself;
            // further steps would compare a list and a model that already differ.
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

}  // namespace

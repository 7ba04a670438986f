// What the fuzz targets see of linkedlist's lists: the blocks they hold.
#include "Program.h"
#include "Watch.h"

namespace {

const List* lists[2] = {nullptr, nullptr};

std::size_t blocksOf(const List& list) {
    std::size_t blocks = 1;  // the sentinel
    for (const Node* node = list.getHead()->getNext(); node != nullptr; node = node->getNext())
        ++blocks;
    return blocks;
}

}  // namespace

void watch(const List& working, const List& second) {
    lists[0] = &working;
    lists[1] = &second;
}

void forgetLists() { lists[0] = lists[1] = nullptr; }

std::size_t heldByLists() {
    std::size_t blocks = 0;
    for (const List* list : lists) {
        if (list != nullptr) blocks += blocksOf(*list);
    }
    return blocks;
}

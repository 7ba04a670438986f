// What the fuzz targets see of jobentry's case list: the blocks it holds.
#include "Program.h"
#include "Watch.h"

namespace {

const Job* cases = nullptr;

}  // namespace

void watch(const Job& list) { cases = &list; }

void forgetLists() { cases = nullptr; }

std::size_t heldByLists() {
    if (cases == nullptr) return 0;
    std::size_t blocks = 1;  // the sentinel
    for (const Node* node = cases->getHead()->getNext(); node != nullptr; node = node->getNext())
        ++blocks;
    return blocks;
}

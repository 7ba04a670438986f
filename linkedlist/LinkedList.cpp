/*
 * Keeps integers in a singly linked chain behind a sentinel and edits them by cursor, position or
 * value. Adding, merging and removing relink nodes, while reversing and replacing rewrite values
 * in place. Several walks are bounded by count and do not test for the end of the chain, so
 * whatever changes the chain must keep count equal to its length.
 */
#include "LinkedList.h"

#include <vector>

#include "Console.h"

List::List() : head(new Node) {}

int List::sizelist() const { return count; }

Node* List::getHead() const { return head; }

void List::add(int value) {
    if (count == capacity) console::outOfMemory();
    Node* node = new Node;
    node->set(value);
    previous = current != nullptr ? current : head;
    node->setNext(previous->getNext());
    previous->setNext(node);
    current = node;
    ++count;
}

bool List::next() {
    if (current == nullptr) return false;
    previous = current;
    current = current->getNext();
    return current != nullptr && count != 0;
}

int List::get() const { return current != nullptr ? current->get() : 0; }

void List::traverse(List list) {
    list.current = list.head;
    int line = 0;
    while (list.next()) {
        ++line;  // at most count, so never past the largest int
        console::write(" Element ");
        console::writeNumber(line);
        console::write("   ");
        console::writeNumber(list.get());
        console::write("\n");
    }
}

// The values 1, 2, 3 are gathered in order, then popped from the back into the same nodes as 3, 2,
// 1. The sentinel must be this list's own, since count bounds both walks.
void List::reverse(Node* sentinel) {
    std::vector<int> values;
    values.reserve(static_cast<std::size_t>(count));
    Node* node = sentinel->getNext();
    for (int i = 0; i < count; ++i, node = node->getNext()) values.push_back(node->get());
    node = sentinel->getNext();
    for (int i = 0; i < count; ++i, node = node->getNext()) {
        node->set(values.back());
        values.pop_back();
    }
}

void List::addLists(List first, List second) {
    // Subtracting avoids the int overflow that first.count + second.count could cause. With a
    // capacity of 10 and 7 nodes in first, 4 more are refused and 3 fit.
    if (second.count > capacity - first.count) console::outOfMemory();
    Node* last = first.head;
    while (last->getNext() != nullptr) last = last->getNext();
    last->setNext(second.head->getNext());
    delete second.head;
    count = first.count + second.count;
}

void List::copy(Node* sentinel) {
    List clist;
    Node* node = sentinel->getNext();
    for (int i = 0; i < count; ++i, node = node->getNext()) clist.add(node->get());
    console::write("The elements of new copy list 'clist' are\n");
    clist.traverse(clist);

    // Nothing refers to clist any more: its nodes go, sentinel included.
    for (Node* gone = clist.head; gone != nullptr;) {
        // The link is read before the delete, as it is gone with the node.
        Node* following = gone->getNext();
        delete gone;
        gone = following;
    }
}

void List::replace(int value) {
    const int position = console::readNumber("Enter position where you want to replace = ");
    if (position < 1 || position > count) {
        console::writeNumber(position);
        console::write(" does not exits");
        return;
    }
    Node* node = head->getNext();
    // Position 1 is the node after the sentinel, so position 3 takes two steps.
    for (int i = 1; i < position; ++i) node = node->getNext();
    node->set(value);
}

int List::find(int value) const {
    Node* node = head->getNext();
    for (int i = 0; i < count; ++i, node = node->getNext()) {
        if (node->get() == value) return 1;
    }
    return 0;
}

void List::remove() {
    const int value = console::readNumber("Enter the element to remove = ");
    if (find(value) == 0) {
        console::write("Number doest not exists in LinkedList\n");
        return;
    }
    Node* trailing = head;
    // After a removal trailing stays put, so neighbouring duplicates are caught: removing 5 from
    // 5, 5, 7 unlinks both before trailing moves on to 7.
    while (Node* node = trailing->getNext()) {
        if (node->get() == value) {
            trailing->setNext(node->getNext());
            delete node;
            --count;
        } else {
            trailing = node;
        }
    }
    // The old cursor and previous may point at deleted nodes. On the last remaining node, the
    // cursor makes the next add() append.
    current = trailing;
    previous = nullptr;
}

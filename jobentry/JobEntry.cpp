/*
 * Builds a singly linked chain behind a sentinel and prints it. Each add gets a node from
 * newNode(), fills it and hands it to link(), which splices it in after the cursor; print() walks
 * the chain with the cursor of its own copy.
 */
#include "JobEntry.h"

#include "Console.h"

Job::Job() : head(new Node) {}

void Job::add(int value) {
    Node* node = newNode();
    node->set(value);
    link(node);
}

void Job::add1(char value) {
    Node* node = newNode();
    node->set1(value);
    link(node);
}

void Job::add2(char value) { add1(value); }

Node* Job::newNode() const {
    if (count == capacity) console::outOfMemory();
    return new Node;
}

void Job::link(Node* node) {
    // Without a cursor the sentinel is the predecessor, so the first node needs no case of its
    // own.
    previous = current != nullptr ? current : head;
    node->setNext(previous->getNext());
    previous->setNext(node);
    current = node;
    ++count;
}

bool Job::next() {
    if (current == nullptr) return false;
    previous = current;
    current = current->getNext();
    return current != nullptr && count != 0;
}

int Job::get() const { return current != nullptr ? current->get() : 0; }

char Job::get1() const { return current != nullptr ? current->get1() : '\0'; }

Node* Job::getHead() const { return head; }

void Job::print(Job list) {
    // From the sentinel, the first next() lands on the first node.
    list.current = list.head;
    while (list.next()) {
        console::write(" \nPriority ");
        console::writeNumber(list.get());
        console::write("\n");
    }
}

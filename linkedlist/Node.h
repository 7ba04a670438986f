#pragma once

// One link of a chain: a value and the node that follows it (none on the
// last node). A new node holds 0 and has no follower.
class Node {
public:
    int get() const;
    void set(int value);
    Node* getNext() const;
    void setNext(Node* node);

private:
    int data = 0;
    Node* next = nullptr;
};

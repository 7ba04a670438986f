#pragma once

// One link of the case chain: a number, a character and the node that
// follows it (none on the last node). A new node holds 0 and 0 and has no
// follower.
class Node {
public:
    int get() const;
    char get1() const;
    void set(int value);
    void set1(char value);
    Node* getNext() const;
    void setNext(Node* node);

private:
    int data = 0;
    char data1 = 0;
    Node* next = nullptr;
};

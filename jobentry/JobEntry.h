#pragma once

#include "Node.h"

#ifndef JOB_CAPACITY
#define JOB_CAPACITY 2147483647
#endif

// The case list: a chain of nodes hanging from a sentinel, with a cursor.
//
// Cursor rules:
// - add(), add1() and add2() link the new node straight after the cursor and
//   move the cursor to it; a new list, which has no cursor, starts its chain
//   at the sentinel. The command loop never moves the cursor otherwise, so
//   every add appends and the chain keeps the order of entry.
// - next() may run the cursor off the end of the chain, leaving no cursor;
//   it is meant for the copy that print() walks.
//
// A Job passed by value shares the sentinel and the nodes with the list it
// was copied from; its cursor and count are its own. Nodes are never
// released.
//
// A list holds at most capacity nodes, as many as count, an int, can number.
// An add that would pass it ends the program as a failed allocation does,
// before anything changes. A build for tests may set a smaller capacity
// through JOB_CAPACITY.
class Job {
public:
    static constexpr int capacity = JOB_CAPACITY;

    Job();

    // A node holding the number.
    void add(int value);
    // A node holding the character; add2() is the same operation.
    void add1(char value);
    void add2(char value);

    // Moves the cursor one node on; true if it is now on a node.
    bool next();
    // The number and the character under the cursor; 0 without a cursor.
    int get() const;
    char get1() const;
    Node* getHead() const;

    // Writes " \nPriority <number>" and a line end for every node of list,
    // in chain order.
    void print(Job list);

private:
    // A new node, once there is room for it.
    Node* newNode() const;
    void link(Node* node);

    int count = 0;
    Node* head = nullptr;
    Node* current = nullptr;
    Node* previous = nullptr;
};

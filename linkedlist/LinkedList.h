#pragma once

#include "Node.h"

#ifndef LIST_CAPACITY
#define LIST_CAPACITY 2147483647
#endif

// A chain of integer nodes hanging from a sentinel, with a cursor.
//
// Cursor rules:
// - add() links the new node straight after the cursor and moves the cursor
//   to it; a new list, which has no cursor, starts its chain at the sentinel.
//   So add() appends only while the cursor is on the last node.
// - reverse() and addLists() leave the cursor on the node it was on.
// - remove(), when it finds its value, leaves the cursor on the node that
//   ends the chain: the sentinel when no node is left.
// - next() may run the cursor off the end of the chain, leaving no cursor;
//   it is meant for the copy that traverse() walks.
//
// A List passed by value shares the sentinel and the nodes with the list it
// was copied from: its cursor and count are its own, the node values and
// links are not. Nothing is released when a List goes out of scope.
//
// A list holds at most capacity nodes, as many as count, an int, can number.
// An add or a merge that would pass it ends the program as a failed
// allocation does, before anything changes. A build for tests may set a
// smaller capacity through LIST_CAPACITY.
class List {
public:
    static constexpr int capacity = LIST_CAPACITY;

    List();

    int sizelist() const;
    Node* getHead() const;

    void add(int value);
    // Moves the cursor one node on; true if it is now on a node.
    bool next();
    // The value under the cursor; 0 without a cursor.
    int get() const;

    // Writes " Element <n>   <value>" and a line end for every node of list.
    void traverse(List list);
    // Reverses the order of the values; the nodes keep their places.
    void reverse(Node* sentinel);
    // Appends the nodes of second after the last node of first, which must
    // be this list and hold a node. The sentinel of second is released:
    // second is used up, and nothing may be done with it afterwards.
    void addLists(List first, List second);
    // Writes a header line, then the values in a list of their own.
    void copy(Node* sentinel);
    // Asks for a position, 1 to sizelist(), and stores value there.
    void replace(int value);
    // 1 if a node holds value, else 0.
    int find(int value) const;
    // Asks for a value and removes every node that holds it.
    void remove();

private:
    int count = 0;
    Node* head = nullptr;
    Node* current = nullptr;
    Node* previous = nullptr;
};

/*
 * Plain accessors: the number, the character and the link are stored and returned unchecked, and
 * setNext() releases nothing.
 */
#include "Node.h"

int Node::get() const { return data; }

char Node::get1() const { return data1; }

void Node::set(int value) { data = value; }

void Node::set1(char value) { data1 = value; }

Node* Node::getNext() const { return next; }

void Node::setNext(Node* node) { next = node; }

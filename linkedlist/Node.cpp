/*
 * Plain accessors for a value and a link; setNext() only repoints and releases nothing.
 */
#include "Node.h"

int Node::get() const { return data; }

void Node::set(int value) { data = value; }

Node* Node::getNext() const { return next; }

void Node::setNext(Node* node) { next = node; }

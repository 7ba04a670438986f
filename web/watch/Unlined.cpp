#include "Lines.h"

// Linked into the module that the page runs, whose list's units make no
// line trace (the page has it from another module, run beside): its
// definition takes the place of Lines.cpp's, and the trace never starts.
bool lines::wanted() { return false; }

#pragma once

#include "LinkedList.h"

// Hands the command loop's two lists, which live as long as the program,
// to whatever watches them in this build: on the web page, a picture of the
// working list drawn each time the program waits for input, stepped write
// by write through each command beside the source line of each; in the fuzz
// targets, a count of the nodes the lists hold. Elsewhere nothing watches
// them and this does nothing. Watching changes nothing in the lists,
// allocates nothing and writes nothing.
void watch(const List& working, const List& second);

#include "Watch.h"
#include "Watched.h"

// The web page draws the working list, and the second list's nodes as they
// join it.
void watch(const List& working, const List& second) {
    watched::watch(watched::nodesOf<Node>(), watched::listOf(working), watched::listOf(second));
}

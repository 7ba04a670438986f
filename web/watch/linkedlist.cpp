// What the web page sees of linkedlist's lists: it draws the working list,
// and the second list's nodes as they join it.
#include "Watch.h"
#include "Watched.h"

void watch(const List& working, const List& second) {
    watched::watch(watched::nodesOf<Node>(), watched::listOf(working), watched::listOf(second));
}

#include "Watch.h"
#include "Watched.h"

// The web page draws the case list.
void watch(const Job& cases) { watched::watch(watched::nodesOf<Node>(), watched::listOf(cases)); }

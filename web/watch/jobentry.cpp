// What the web page sees of jobentry's case list: it draws it.
#include "Watch.h"
#include "Watched.h"

void watch(const Job& cases) { watched::watch(watched::nodesOf<Node>(), watched::listOf(cases)); }

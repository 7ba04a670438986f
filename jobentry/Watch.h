#pragma once

#include "JobEntry.h"

// Hands the command loop's case list, which lives as long as the program,
// to whatever watches it in this build: on the web page, a picture of the
// list drawn each time the program waits for input; in the fuzz targets, a
// count of the nodes it holds. Elsewhere nothing watches it and this does
// nothing. Watching changes nothing in the list, allocates nothing and
// writes nothing.
void watch(const Job& cases);

// A program that reaches past the console's header into its seam. It must
// not compile: the console's internal headers are not on a program's path.
#include "Raw.h"

int main() { console::raw::end(0); }

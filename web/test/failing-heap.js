// Linked into a test-only copy of a program: the page's call that moves
// its free store is dropped, so its nodes lie elsewhere than in every
// other build of the program.
Module.preRun = [];

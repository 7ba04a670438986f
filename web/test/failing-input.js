// Linked into a test-only copy of a program: the page's reads fail, as if
// its input broke, so that the program ends with exit status 3.
Module.pageRead = () => Promise.reject(new Error("the input is broken"));

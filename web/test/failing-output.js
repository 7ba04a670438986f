// Linked into a test-only copy of a program: the page cannot write what
// the program writes to standard output, as if the terminal had gone, so
// that the program ends with exit status 3; its line on standard error
// still gets through.
{
  const write = Module.pageWrite;
  Module.pageWrite = (bytes, error) => {
    if (!error) throw new Error("the output is broken");
    write(bytes, error);
  };
}

// Linked into a test-only copy of a program: its module cannot be
// instantiated, as if the page had been given another program's code.
{
  const instantiate = Module.instantiateWasm;
  Module.instantiateWasm = (imports, receive) => instantiate({}, receive);
}

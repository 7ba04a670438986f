// Runs a WASI module on Node's built-in WASI, as a native program runs:
// the three standard streams passed through, the environment too, and the
// module's exit status passed on.
// usage: node --no-warnings wasi-run.mjs MODULE.wasm [ARG...]
import { readFile } from "node:fs/promises";
import { WASI } from "node:wasi";

const [path, ...args] = process.argv.slice(2);
const wasi = new WASI({
  version: "preview1",
  args: [path, ...args],
  env: process.env,
  returnOnExit: true,
});
const module = await WebAssembly.compile(await readFile(path));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
process.exitCode = wasi.start(instance);

// The hooks that made.mjs registers: an import of a file of the page's
// folder (web/) that is not there, such as memory.js's of contract.js, is
// resolved to the file of that name in the build's folder given, as a
// module.
import { existsSync } from "node:fs";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const page = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
let made = null;

export function initialize(data) {
  made = data.made;
}

export async function resolve(specifier, context, nextResolve) {
  try {
    return await nextResolve(specifier, context);
  } catch (error) {
    const relative = /^\.\.?\//.test(specifier) && context.parentURL?.startsWith("file:");
    const wanted = relative ? fileURLToPath(new URL(specifier, context.parentURL)) : null;
    const file = wanted && path.join(made, path.basename(wanted));
    if (
      error.code !== "ERR_MODULE_NOT_FOUND" ||
      !wanted ||
      path.dirname(wanted) !== page ||
      !existsSync(file)
    )
      throw error;
    return { url: pathToFileURL(file).href, format: "module", shortCircuit: true };
  }
}

// The page's modules on Node, from the source tree: what they import from
// beside them that the build makes (contract.js, which memory.js imports)
// is taken from the build's folder of such files, named by the environment
// variable PAGE_MADE. The unit tests run with node --import of this file.
import { register } from "node:module";

if (!process.env.PAGE_MADE)
  throw new Error("PAGE_MADE names no folder of the files the build makes for the page");
register("./made-hooks.mjs", import.meta.url, { data: { made: process.env.PAGE_MADE } });

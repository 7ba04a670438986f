// Makes the site, a folder of static files, from the list in site.json:
// the page's files, the terminal's from its npm packages, each program's
// module (its JavaScript made small with terser: a build with source lines
// keeps emscripten from doing it) and the sources of its list. The page is
// given the list, with each file's size, in a data block of index.html,
// and the Content-Security-Policy of index.html the hash of its one inline
// script.
// usage: node site.mjs SITE_JSON NODE_MODULES PROGRAMS_DIR SOURCE_DIR OUT_DIR
import { createHash } from "node:crypto";
import { copyFileSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";

const [listed, modules, programs, tree, out] = process.argv.slice(2);
const source = path.dirname(listed);
const site = JSON.parse(readFileSync(listed, "utf8"));
const { minify } = createRequire(path.join(modules, "noop.js"))("terser");

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
const copy = (from, name) => {
  copyFileSync(from, path.join(out, name));
  return statSync(from).size;
};

const sizes = {};
for (const name of site.page.filter((file) => file !== "index.html")) sizes[name] = copy(path.join(source, name), name);
for (const [name, from] of Object.entries(site.terminal)) sizes[name] = copy(path.join(modules, from), name);
for (const program of site.programs) {
  for (const name of [`${program}.wasm`, `${program}.wasm.map`]) sizes[name] = copy(path.join(programs, name), name);
  const glue = await minify(readFileSync(path.join(programs, `${program}.js`), "utf8"), { module: true });
  writeFileSync(path.join(out, `${program}.js`), glue.code);
  sizes[`${program}.js`] = Buffer.byteLength(glue.code);
  for (const file of site.sources[program]) {
    mkdirSync(path.join(out, path.dirname(file)), { recursive: true });
    sizes[file] = copy(path.join(tree, file), file);
  }
}

// What the page reads of the list, as JSON in index.html.
const given = {
  programs: site.programs,
  programName: site["program name"],
  modules: site.modules,
  terminal: Object.keys(site.terminal),
  sources: site.sources,
  sizes,
};
let page = readFileSync(path.join(source, "index.html"), "utf8");
const data = JSON.stringify(given).replaceAll("<", "\\u003c");
page = page.replace("<!-- the site's files -->", data);
const inline = /<script>([^]*?)<\/script>/.exec(page);
if (!inline) throw new Error("index.html has no inline script");
const hash = createHash("sha256").update(inline[1], "utf8").digest("base64");
page = page.replace("'inline-script-hash'", `'sha256-${hash}'`);
writeFileSync(path.join(out, "index.html"), page);

// Makes the site, a folder of static files, from the list in site.json
// and the programs of programs.json at the top of the source tree: the
// page's files, the terminal's from its npm packages, each program's
// module and the sources of its list, and the app's icons as PNG. All the
// JavaScript is made small with terser, since on a slow network the first
// prompt waits for its bytes (a program's module is left whole by
// emscripten in a build with source lines); the licences it carries stay.
// The page is given the list, with each file's size, in a data block of
// index.html, and its boot script (boot.js) inline, made small, where
// index.html's <script src="boot.js"> stands, with the hash of that one
// inline script in its Content-Security-Policy; the files of the page
// listed as inline (its style sheet) go inside index.html where it links to
// them, so that the first words on the screen come with the page alone,
// and the modules the first prompt needs are preloaded from its head;
// index.html's program menu is written from programs.json. page.js comes
// with most of the first prompt's modules inside it (bundled(), which
// uses acorn, terser's parser). The service worker is given every file,
// and a version that changes with any of them. A file of the page that is
// not beside site.json is one the build makes, in MADE_DIR (the page's
// side of the contract, contract.js).
// usage: node site.mjs SITE_JSON NODE_MODULES PROGRAMS_DIR SOURCE_DIR OUT_DIR MADE_DIR
import { createHash } from "node:crypto";
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  rmSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { deflateSync } from "node:zlib";

const [listed, modules, programs, tree, out, made] = process.argv.slice(2);
const source = path.dirname(listed);
const pageFile = (name) =>
  existsSync(path.join(source, name)) ? path.join(source, name) : path.join(made, name);
const site = JSON.parse(readFileSync(listed, "utf8"));
const { programs: table } = JSON.parse(readFileSync(path.join(tree, "programs.json"), "utf8"));
for (const { name } of table) {
  if (!new RegExp(site["program name"]).test(name))
    throw new Error(`programs.json: "${name}" is no name for a program`);
}
// The page's modules that come first (for the first prompt) or later, and
// the worker's.
const coming = (when) => Object.keys(site.page).filter((file) => site.page[file] === when);
const { minify } = createRequire(path.join(modules, "noop.js"))("terser");

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
const copy = (from, name) => {
  copyFileSync(from, path.join(out, name));
  return statSync(from).size;
};

const small = async (code, module = true) => (await minify(code, { module, compress: { passes: 2 } })).code;
// A style sheet made small: its comments and the spaces that mean nothing
// taken out, outside its quoted strings. A space before a colon stays (in
// a selector it is a descendant's pseudo-class), as do those around + and
// - (calc() needs them).
const smallStyle = (css) =>
  css
    .split(/("(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*')/)
    .map((part, i) =>
      i % 2
        ? part
        : part
            .replace(/\/\*[\s\S]*?\*\//g, "")
            .replace(/\s+/g, " ")
            .replace(/ ?([{};,>]) ?/g, "$1")
            .replace(/: /g, ":")
    )
    .join("")
    .replace(/;}/g, "}")
    .trim();
// Copies a file, its JavaScript and style made small; the service worker
// is filled in below, and comes whole.
const write = async (from, name) => {
  if (name.endsWith(".css")) {
    const style = smallStyle(readFileSync(from, "utf8"));
    writeFileSync(path.join(out, name), style);
    return Buffer.byteLength(style);
  }
  if (!/\.m?js$/.test(name) || name === "sw.js") return copy(from, name);
  const code = await small(readFileSync(from, "utf8"));
  writeFileSync(path.join(out, name), code);
  return Buffer.byteLength(code);
};

const sizes = {};
const bundle = bundled("page.js");
const inside = new Set(bundle.inside);
await Promise.all([
  ...Object.keys(site.page)
    .filter((file) => file !== "index.html" && site.page[file] !== "inline" && !inside.has(file))
    .map(async (name) => {
      if (name !== "page.js") {
        sizes[name] = await write(pageFile(name), name);
        return;
      }
      const code = await small(bundle.code);
      writeFileSync(path.join(out, name), code);
      sizes[name] = Buffer.byteLength(code);
    }),
  ...Object.entries(site.terminal).map(async ([name, from]) => {
    sizes[name] = await write(path.join(modules, from), name);
  }),
]);
// Copies a module without its names of functions and locals (its custom
// section "name", which only a debugger's stack shows and which lies after
// the code, so that no offset of the code moves). A section is its kind
// (0: custom), its size as LEB128, and for a custom one its name.
function unnamed(from, name) {
  const bytes = readFileSync(from);
  const leb = (at) => {
    let value = 0;
    for (let shift = 0; ; shift += 7) {
      const byte = bytes[at++];
      value += (byte & 0x7f) * 2 ** shift;
      if (byte < 0x80) return { value, at };
    }
  };
  const kept = [bytes.subarray(0, 8)];
  for (let at = 8; at < bytes.length;) {
    const size = leb(at + 1);
    const end = size.at + size.value;
    const title = bytes[at] === 0 ? leb(size.at) : null;
    const custom = title && bytes.subarray(title.at, title.at + title.value).toString("latin1");
    if (custom !== "name") kept.push(bytes.subarray(at, end));
    at = end;
  }
  const module = Buffer.concat(kept);
  writeFileSync(path.join(out, name), module);
  return module.length;
}
// Fails unless the two modules import and export the same functions.
function sameFunctions(one, other) {
  const functions = (file) => {
    const module = new WebAssembly.Module(readFileSync(file));
    const named = (entries) => entries.map(({ module: from, name, kind }) => `${from ?? ""}.${name} ${kind}`);
    return JSON.stringify([
      named(WebAssembly.Module.imports(module)),
      named(WebAssembly.Module.exports(module)),
    ]);
  };
  if (functions(one) !== functions(other))
    throw new Error(
      `${other} takes or gives other functions than ${one}, so it needs a JavaScript of its own`
    );
}
const named = (name, files) => (files ?? []).map((file) => `${name}/${file}`);
const shown = table.map(({ name, sources }) => named(name, sources));
const nodeShown = table.map(({ name, nodeSources }) => named(name, nodeSources));
for (const [i, { name: program }] of table.entries()) {
  // The module the page runs, and the traced one that a worker runs beside
  // it for the line trace, with its table. Both are made by the one
  // PROGRAM.js: emscripten writes the same for each, apart from the file's
  // name and the names terser gives, so long as the two modules take and
  // give the same functions.
  const traced = `${program}_traced`;
  for (const name of [`${program}.wasm`, `${traced}.wasm`])
    sizes[name] = unnamed(path.join(programs, name), name);
  for (const name of [`${program}.wasm.map`, `${traced}.lines.json`])
    sizes[name] = copy(path.join(programs, name), name);
  sameFunctions(path.join(programs, `${program}.wasm`), path.join(programs, `${traced}.wasm`));
  sizes[`${program}.js`] = await write(path.join(programs, `${program}.js`), `${program}.js`);
  for (const file of [...shown[i], ...nodeShown[i]]) {
    mkdirSync(path.join(out, path.dirname(file)), { recursive: true });
    sizes[file] = copy(path.join(tree, file), file);
  }
}

// What the page reads of the list, as JSON in index.html: each program
// with whether a guess asks for the cursor, the names of its lists and
// the sources of its list and of its node.
const given = {
  programs: table.map(({ name, cursor, lists }, i) => ({
    name,
    cursor,
    lists: lists ?? [],
    sources: shown[i],
    nodeSources: nodeShown[i],
  })),
  programName: site["program name"],
  modules: coming("first").filter((file) => !inside.has(file)),
  later: coming("later"),
  terminal: Object.keys(site.terminal),
  sizes,
};
for (const size of [192, 512]) writeFileSync(path.join(out, `icon-${size}.png`), icon(size));

let html = readFileSync(path.join(source, "index.html"), "utf8");
const data = JSON.stringify(given).replaceAll("<", "\\u003c");
html = html.replace("<!-- the site's files -->", data);
const marker = /^( *)<!-- the programs -->$/m;
if (!marker.test(html)) throw new Error("index.html has no place for the program menu");
html = html.replace(marker, (_, indent) => menu(indent));
for (const file of coming("inline")) {
  const link = `<link rel="stylesheet" href="${file}">`;
  if (!html.includes(link)) throw new Error(`index.html has no ${link}`);
  const style = smallStyle(readFileSync(path.join(source, file), "utf8")).replaceAll("</", "<\\/");
  html = html.replace(link, () => `<style>\n${style}</style>`);
}
// The modules the first prompt needs are asked for as the page's first
// bytes are read, before its boot script runs.
const preloads = given.modules.map((file) => `<link rel="modulepreload" href="${file}">`).join("\n");
html = html.replace(
  '<script type="application/json" id="site">',
  () => `${preloads}\n<script type="application/json" id="site">`
);
const booting = '<script src="boot.js"></script>';
if (!html.includes(booting)) throw new Error(`index.html has no ${booting}`);
const first = await small(readFileSync(path.join(source, "boot.js"), "utf8"), false);
html = html.replace(booting, () => `<script>${first}</script>`);
const hash = createHash("sha256").update(first, "utf8").digest("base64");
html = html.replace("'inline-script-hash'", `'sha256-${hash}'`);
writeFileSync(path.join(out, "index.html"), html);

// The service worker, with every file of the site and a version made of
// their contents.
const files = (folder) =>
  readdirSync(folder, { withFileTypes: true })
    .flatMap((entry) =>
      entry.isDirectory()
        ? files(path.join(folder, entry.name))
        : [path.relative(out, path.join(folder, entry.name))]
    )
    .sort();
const kept = files(out).filter((file) => file !== "sw.js");
const version = createHash("sha256");
for (const file of kept) version.update(file).update(readFileSync(path.join(out, file)));
const worker = readFileSync(path.join(out, "sw.js"), "utf8")
  .replace('"version of the site"', JSON.stringify(version.digest("hex").slice(0, 16)))
  .replace('["files of the site"]', JSON.stringify(["./", ...kept]));
writeFileSync(path.join(out, "sw.js"), worker);

// page.js as the site serves it: with the modules of the first prompt that
// no module coming later imports (nor one they import) put inside it, each
// in a function of its own, so that on a slow network the first menu
// waits for a handful of files, not two dozen, each a round trip. The
// modules the later ones import too stay files of their own, imported by
// page.js as by them, so that each is made once. Gives the code and the
// modules put inside it.
function bundled(entry) {
  const { parse } = createRequire(path.join(modules, "noop.js"))("acorn");
  const first = new Set(coming("first"));
  const parsed = new Map();
  const read = (file) => {
    if (!parsed.has(file)) {
      const code = readFileSync(pageFile(file), "utf8");
      parsed.set(file, { code, tree: parse(code, { ecmaVersion: "latest", sourceType: "module" }) });
    }
    return parsed.get(file);
  };
  const importsOf = (file) =>
    read(file)
      .tree.body.filter((node) => node.type === "ImportDeclaration")
      .map((node) => node.source.value.replace(/^\.\//, ""));
  // What the later modules and the worker's import, and all that imports
  // in turn.
  const shared = new Set();
  const share = (file) => {
    if (shared.has(file) || !first.has(file)) return;
    shared.add(file);
    importsOf(file).forEach(share);
  };
  for (const file of [...coming("later"), ...coming("worker")]) importsOf(file).forEach(share);
  // The modules put inside, those they need first.
  const inside = [];
  const visiting = new Set();
  const visit = (file) => {
    if (inside.includes(file) || shared.has(file) || !first.has(file)) return;
    if (visiting.has(file)) throw new Error(`${file} imports itself, through others`);
    visiting.add(file);
    importsOf(file).forEach(visit);
    visiting.delete(file);
    if (file !== entry) inside.push(file);
  };
  visit(entry);
  for (const file of [...coming("later"), ...coming("worker"), ...shared]) {
    const twice = importsOf(file).find((needed) => inside.includes(needed));
    if (twice) throw new Error(`${twice} would be made twice: put inside page.js, and imported by ${file}`);
  }
  const name = (file) => `$${file.replace(/\W/g, "_")}`;
  const top = [];
  const imported = new Set();
  // A module's code with its imports taken from where they are, its exports
  // made plain declarations; and the names it exports.
  const unmade = (file) => {
    const { code, tree } = read(file);
    const edits = [];
    const exported = [];
    const taken = [];
    for (const node of tree.body) {
      if (node.type === "ImportDeclaration") {
        const from = node.source.value.replace(/^\.\//, "");
        const names = node.specifiers.map((specifier) => {
          if (specifier.type !== "ImportSpecifier")
            throw new Error(`${file}: only named imports can be put inside page.js`);
          const {
            imported: { name: outer },
            local: { name: local },
          } = specifier;
          return outer === local ? local : `${outer}: ${local}`;
        });
        if (!inside.includes(from) && !imported.has(from)) {
          imported.add(from);
          top.push(`import * as ${name(from)} from "./${from}";`);
        }
        if (names.length > 0) taken.push(`const { ${names.join(", ")} } = ${name(from)};`);
        edits.push([node.start, node.end, ""]);
      } else if (node.type === "ExportNamedDeclaration" && node.source === null) {
        if (node.declaration) {
          const declaration = node.declaration;
          if (declaration.type === "VariableDeclaration") {
            for (const { id } of declaration.declarations) {
              if (id.type !== "Identifier") throw new Error(`${file}: an export that is not a plain name`);
              exported.push(id.name);
            }
          } else exported.push(declaration.id.name);
          edits.push([node.start, declaration.start, ""]);
        } else {
          for (const { local, exported: outer } of node.specifiers)
            exported.push(local.name === outer.name ? local.name : `${outer.name}: ${local.name}`);
          edits.push([node.start, node.end, ""]);
        }
      } else if (/^Export/.test(node.type)) {
        throw new Error(`${file}: ${node.type} cannot be put inside page.js`);
      }
    }
    let body = code;
    for (const [start, end, text] of edits.reverse()) body = body.slice(0, start) + text + body.slice(end);
    return { body: `${taken.join("\n")}\n${body}`, exported };
  };
  const wrapped = inside.map((file) => {
    const { body, exported } = unmade(file);
    return `const ${name(file)} = (() => {\n${body}\nreturn { ${exported.join(", ")} };\n})();`;
  });
  const { body } = unmade(entry);
  return { code: [...top, ...wrapped, body].join("\n"), inside };
}

// The program menu, each line indented so: a link to each program and its
// sentence, where a word in backquotes is a key to type.
function menu(indent) {
  const escaped = (text) => text.replace(/[&<>"]/g, (character) => `&#${character.charCodeAt(0)};`);
  return table
    .map(
      ({ name, sentence }) =>
        `${indent}<li><a href="?program=${name}" data-program="${name}">${name}</a>\n` +
        `${indent}  <span class="about">${escaped(sentence).replace(/`([^`]+)`/g, "<kbd>$1</kbd>")}</span></li>`
    )
    .join("\n");
}

// The app's icon as a PNG of size x size: the head node and two nodes
// linked, on the page's dark ground.
function icon(size) {
  const pixels = Buffer.alloc(size * (size * 4 + 1));
  const paint = (x0, y0, x1, y1, [r, g, b]) => {
    for (let y = Math.round(y0 * size); y < Math.round(y1 * size); y += 1) {
      for (let x = Math.round(x0 * size); x < Math.round(x1 * size); x += 1) {
        pixels.set([r, g, b, 255], y * (size * 4 + 1) + 1 + x * 4);
      }
    }
  };
  paint(0, 0, 1, 1, [0x11, 0x14, 0x17]);
  for (const [x, colour] of [
    [5, [0xb8, 0xc2, 0xcc]],
    [25, [0x7c, 0xc4, 0xff]],
    [45, [0x7c, 0xc4, 0xff]],
  ]) {
    paint(x / 64, 24 / 64, (x + 14) / 64, 40 / 64, colour);
    paint((x + 2.5) / 64, 26.5 / 64, (x + 11.5) / 64, 37.5 / 64, [0x1b, 0x20, 0x26]);
  }
  paint(19 / 64, 31 / 64, 25 / 64, 33 / 64, [0xe6, 0xe6, 0xe6]);
  paint(39 / 64, 31 / 64, 45 / 64, 33 / 64, [0xe6, 0xe6, 0xe6]);
  const crc = (bytes) => {
    let c = ~0;
    for (const byte of bytes) {
      c ^= byte;
      for (let k = 0; k < 8; k += 1) c = c & 1 ? (c >>> 1) ^ 0xedb88320 : c >>> 1;
    }
    return ~c >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const check = Buffer.alloc(4);
    check.writeUInt32BE(crc(body));
    return Buffer.concat([length, body, check]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8); // 8 bits, RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(pixels)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

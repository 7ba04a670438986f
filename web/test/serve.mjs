// What the browser test and the page's benchmark share: the site served
// from 127.0.0.1, and Debian's Chromium started headless on this closed
// network.
import { accessSync, constants, existsSync, readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import path from "node:path";
import { gzipSync } from "node:zlib";
import { chromium } from "playwright-core";

const TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".mjs": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
  ".map": "application/json",
  ".webmanifest": "application/manifest+json",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".cpp": "text/plain; charset=utf-8",
  ".h": "text/plain; charset=utf-8",
};

// The site as hosts get it wrong, each under a folder of its own:
// /wrong-type/ sends .js and .mjs as application/octet-stream,
// /without-xterm/ lacks xterm.mjs, /without-css/ xterm.css,
// /without-wasm/ linkedlist.wasm, /without-picture/ picture.js (the
// picture's code, which comes once the program's has), /without-source/
// linkedlist/LinkedList.cpp (the source shown beside the steps), and /hosted/site is
// the page at a folder's address without its slash. And hosts that are
// slow: /slow-wasm/ holds back the program's .wasm until /slow-wasm/release
// is asked for, /slow-picture/ picture.js until /slow-picture/release, and
// /slow-terminal/ xterm.mjs until /slow-terminal/release.
const HOSTS = {
  "wrong-type": { types: { ".js": "application/octet-stream", ".mjs": "application/octet-stream" } },
  "without-xterm": { missing: "xterm.mjs" },
  "without-css": { missing: "xterm.css" },
  "without-wasm": { missing: "linkedlist.wasm" },
  "without-picture": { missing: "picture.js" },
  "without-source": { missing: "linkedlist/LinkedList.cpp" },
  "hosted": { folder: "site" },
  "slow-wasm": { hold: /\.wasm$/ },
  "slow-picture": { hold: /^picture\.js$/ },
  "slow-terminal": { hold: /^xterm\.mjs$/ },
};

// Serves the files of the folders, the first that has a name winning, on a
// free port of 127.0.0.1; resolves to the server and its address. With
// compress, as most hosts do, a file goes gzipped to a browser that takes it.
export function serve(folders, { compress = false } = {}) {
  const held = {};
  const server = createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname).slice(1);
    const [first, ...rest] = name.split("/");
    const host = HOSTS[first] ?? {};
    if (host.hold && rest.join("/") === "release") {
      for (const release of (held[first] ?? []).splice(0)) release();
      response.writeHead(204).end();
      return;
    }
    if (HOSTS[first]) name = rest.join("/");
    if (host.folder) {
      if (name === host.folder) name = "";
      else name = name.startsWith(`${host.folder}/`) ? name.slice(host.folder.length + 1) : null;
    }
    const relative = name === null ? ".." : path.normalize(name === "" ? "index.html" : name);
    const file =
      relative.startsWith("..") || path.isAbsolute(relative) || relative === host.missing
        ? undefined
        : folders
            .map((folder) => path.join(folder, relative))
            .find((candidate) => existsSync(candidate) && statSync(candidate).isFile());
    if (!file) {
      response.writeHead(404).end();
      return;
    }
    const extension = path.extname(file);
    // Kept a minute, as a static host would let it be: the page fetches
    // the terminal's code to follow its bytes, then imports it from the cache.
    const headers = {
      "Content-Type": host.types?.[extension] ?? TYPES[extension] ?? "application/octet-stream",
      "Cache-Control": "max-age=60",
    };
    let body = readFileSync(file);
    if (compress && /\bgzip\b/.test(request.headers["accept-encoding"] ?? "")) {
      body = gzipSync(body);
      headers["Content-Encoding"] = "gzip";
    }
    const send = () => response.writeHead(200, headers).end(body);
    if (host.hold?.test(relative)) (held[first] ??= []).push(send);
    else send();
  });
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () =>
      resolve({ server, address: `http://127.0.0.1:${server.address().port}/` })
    )
  );
}

// Chromium from the setting CHROMIUM, else from the path.
function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const folder of (process.env.PATH ?? "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(folder, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error("no chromium on the path; set CHROMIUM to the browser");
}

// Headless, and without the background connections that a closed network
// refuses.
export function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    args: [
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

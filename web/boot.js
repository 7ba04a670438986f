// The page's boot script: site.mjs makes it small and puts it in
// index.html where its <script src="boot.js"> stands, the page's one
// inline script, whose hash the Content-Security-Policy names. It runs in
// the head, before anything else loads: names the program being loaded
// and shows the bytes loaded so far; fetches the terminal's code at once,
// and the program's and the page's once the page's style sheet has come;
// and says in words why the page cannot start where it cannot: opened
// from a file, or one of its files missing or served with the wrong type.
//
// What it leaves page.js, as window.boot:
//   site: the site's files (index.html's data block, which the build
//     fills from site.json), with their sizes, and the programs (from
//     programs.json), each with its name, whether a guess asks for the
//     cursor (cursor) and the sources of its list;
//   program: the program named by the address (?program=NAME, its case
//     and any spaces let go, else the first);
//   embedded: whether the page is asked to fit a frame (?embed), and origin,
//     the origin of the page around it that may hear of the run (?origin=);
//   fetched(file): a promise of a file's bytes, for the files it fetches
//     itself (the terminal's code and the program's);
//   styled(): a promise that the terminal's style sheet has loaded;
//   loaded(): that the page is up, so the bar can go;
//   whyNot(files): a promise of why the first of the files that cannot be
//     used fails, or of null if they all can;
//   cannotStart(files, failure): says that, or what failed if they all can
//     be used, and offers Retry;
//   unknown(): says that there is no program of the name asked for, and
//     names those there are. It says so itself, at once, where the name
//     cannot be a program's.
"use strict";
/** @import { Boot, Fetched, Site } from "./types.js" */
(() => {
  /** @type {Site} */
  const site = JSON.parse(/** @type {HTMLElement} */ (document.getElementById("site")).textContent);
  const query = new URLSearchParams(location.search);
  const asked = query.get("program")?.trim() || null;
  const program = asked?.replace(/\s+/g, "").toLowerCase() ?? site.programs[0].name;
  const named = new RegExp(site.programName).test(program);
  const embedded = query.has("embed");
  if (embedded) document.documentElement.classList.add("embed");
  // The body, once it is parsed: this script runs in the head, so that its
  // fetches start before the page's style sheet has come.
  /** @type {HTMLProgressElement | null} */
  let bar = null;
  /** @type {Promise<{ status: HTMLElement, loading: HTMLProgressElement }>} */
  const parsed = new Promise((resolve) =>
    document.addEventListener(
      "DOMContentLoaded",
      () => {
        const status = /** @type {HTMLElement} */ (document.getElementById("status"));
        const loading = /** @type {HTMLProgressElement} */ (document.getElementById("loading"));
        bar = loading;
        if (named) status.textContent = `Loading ${program}…`;
        if (embedded) /** @type {HTMLElement} */ (document.querySelector(".embed-hint")).hidden = false;
        resolve({ status, loading });
      },
      { once: true }
    )
  );

  const say = (sentence) =>
    parsed.then(({ status, loading }) => {
      status.textContent = sentence;
      loading.hidden = true;
      document.body.classList.add("failed");
      /** @type {HTMLElement} */ (document.getElementById("retry")).hidden = location.protocol === "file:";
    });
  const javascript = /^(text|application)\/(javascript|ecmascript)\b/i;

  // Why a file of the site cannot be used, or null if it can.
  async function why(file) {
    let response;
    try {
      response = await fetch(file, { cache: "no-store" });
    } catch {
      return `${file} could not be fetched: the server may have stopped, or the network gone.`;
    }
    if (response.status === 404) {
      const folder =
        location.pathname.endsWith("/") || /\.html?$/.test(location.pathname)
          ? ""
          : ` The address should end with a slash: open ${location.pathname}/ instead.`;
      return `${file} is missing from the site.${folder}`;
    }
    if (!response.ok) return `The server answered ${response.status} ${response.statusText} for ${file}.`;
    const type = response.headers.get("Content-Type") || "no type";
    if (/\.m?js$/.test(file) && !javascript.test(type)) {
      return (
        `The server sends ${file} as ${type}: it must send .mjs and .js files as JavaScript ` +
        "(text/javascript), and .wasm files as application/wasm."
      );
    }
    return null;
  }

  async function whyNot(files) {
    for (const file of files) {
      const reason = await why(file);
      if (reason) return reason;
    }
    return null;
  }

  function unknown() {
    return parsed.then(({ status, loading }) => {
      const names = site.programs.map(({ name }) => name).join(" or ");
      status.textContent = `There is no program named “${asked}” here: pick ${names} above.`;
      loading.hidden = true;
      /** @type {HTMLElement} */ (document.querySelector(".embed-hint")).hidden = true;
      document.body.classList.add("failed");
    });
  }

  async function cannotStart(files, failure) {
    if (location.protocol === "file:") {
      say(
        "This page was opened from a file, and browsers run its programs only from a web server: " +
          "serve its folder over HTTP, for example with python3 -m http.server in it, and open the address that prints."
      );
      return;
    }
    say(
      (await whyNot(files)) ?? `The program could not be started: ${failure}. Reloading the page may help.`
    );
  }

  // The bytes loaded of all the page needs to start: the files fetched
  // here as they arrive, the others as each comes.
  const needed = [...site.modules, ...site.terminal, `${program}.js`, `${program}.wasm`, "style.css"].filter(
    (file) => site.sizes[file] !== undefined && file !== "addon-unicode11.mjs"
  );
  const total = needed.reduce((sum, file) => sum + site.sizes[file], 0);
  let streamed = 0;
  /** @type {Set<string>} */
  const arrived = new Set();
  const show = () => {
    if (bar === null) return;
    let done = streamed;
    for (const file of arrived) done += site.sizes[file];
    bar.value = Math.min(1, done / total);
    bar.setAttribute("aria-valuetext", `${Math.round(done / 1000)} of ${Math.round(total / 1000)} KB`);
  };
  /** @type {Record<string, Promise<Fetched>>} */
  const streams = {};
  /** @type {(file: string) => Promise<Fetched>} */
  const fetched = (file) => {
    streams[file] ??= fetch(file).then(async (response) => {
      if (!response.ok) throw new Error(`${file}: ${response.status} ${response.statusText}`);
      const parts = [];
      let size = 0;
      for (const reader = /** @type {ReadableStream<Uint8Array>} */ (response.body).getReader(); ;) {
        const { done, value } = await reader.read();
        if (done) break;
        parts.push(value);
        size += value.length;
        streamed += value.length;
        show();
      }
      const bytes = new Uint8Array(size);
      let at = 0;
      for (const part of parts) {
        bytes.set(part, at);
        at += part.length;
      }
      return { bytes, type: response.headers.get("Content-Type") ?? "" };
    });
    return streams[file];
  };
  let up = false;
  /** @type {Promise<unknown>} */
  let styled = Promise.resolve();
  /** @type {Boot} */
  const boot = {
    site,
    program,
    embedded,
    origin: query.get("origin"),
    fetched,
    whyNot,
    cannotStart,
    unknown,
    styled: () => styled,
    loaded() {
      up = true;
      if (bar !== null) bar.hidden = true;
    },
  };
  window.boot = Object.freeze(boot);
  if (location.protocol === "file:") {
    cannotStart([]);
    return;
  }
  if (!named) {
    unknown();
    return;
  }

  new PerformanceObserver((entries) => {
    for (const entry of entries.getEntries()) {
      const file = (entry.name.split("/").pop() ?? "").split("?")[0];
      if (needed.includes(file) && !streams[file]) arrived.add(file);
    }
    if (!up) show();
  }).observe({ type: "resource", buffered: true });
  // The terminal's code and the program's, fetched here so that the bar
  // follows them: they are most of the bytes. The terminal's, the largest,
  // starts at once; the rest waits for the page's style sheet, which shows
  // the first words and would come later with more beside it on a slow
  // network: then the program's code, the page's own modules, the
  // terminal's style sheet and the page's code.
  fetched("xterm.mjs").catch(() => {});
  parsed
    .then(
      () =>
        new Promise((/** @type {(value?: unknown) => void} */ resolve) => {
          const style = /** @type {HTMLLinkElement} */ (
            document.querySelector('link[rel="stylesheet"][href="style.css"]')
          );
          if (style.sheet) resolve();
          style.addEventListener("load", resolve);
          style.addEventListener("error", resolve);
        })
    )
    .then(() => {
      show();
      fetched(`${program}.wasm`).catch(() => {});
      for (const file of [...site.modules, "addon-fit.mjs", `${program}.js`]) {
        document.head.append(
          Object.assign(document.createElement("link"), { rel: "modulepreload", href: file })
        );
      }
      const terminalStyle = Object.assign(document.createElement("link"), {
        rel: "stylesheet",
        href: "xterm.css",
      });
      styled = new Promise((resolve, reject) => {
        terminalStyle.addEventListener("load", resolve);
        terminalStyle.addEventListener("error", () => reject(new Error("the terminal's style did not load")));
      });
      styled.catch(() => {}); // page.js takes the failure when it asks
      document.head.append(terminalStyle);
      const page = document.createElement("script");
      page.type = "module";
      page.src = "page.js";
      page.addEventListener("error", () => cannotStart(site.modules, "its page did not load"));
      document.head.append(page);
    });
})();

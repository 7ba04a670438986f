// The page's boot script: site.mjs makes it small and puts it in
// index.html where its <script src="boot.js"> stands, the page's one
// inline script, whose hash the Content-Security-Policy names. It runs in
// the head, before anything else loads: names the program being loaded
// and shows the bytes loaded so far; asks at once for the program's code,
// which it compiles as it streams in, and the page's, and leaves the
// terminal's for the page to ask for; and says in words why the page cannot start where it cannot: opened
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
//   compiled(file): a promise of a program's WebAssembly, compiled, with
//     its bytes (each file fetched once);
//   preload(file): fetches a module ahead of its import, once the frame
//     being made is drawn;
//   styled(): asks for the terminal's style sheet, the first time (once
//     the frame being made is drawn), and gives a promise that it has
//     loaded;
//   loaded(): that the page is up, so the bar can go (and the step
//     controls come, if the first menu has not brought them);
//   whyNot(files): a promise of why the first of the files that cannot be
//     used fails, or of null if they all can;
//   cannotStart(files, failure): says that, or what failed if they all can
//     be used, and offers Retry;
//   unknown(): says that there is no program of the name asked for, and
//     names those there are. It says so itself, at once, where the name
//     cannot be a program's.
"use strict";
/** @import { Boot, Compiled, Site } from "./types.js" */
(() => {
  /** @type {Site} */
  const site = JSON.parse(/** @type {HTMLElement} */ (document.getElementById("site")).textContent);
  const query = new URLSearchParams(location.search);
  const asked = query.get("program")?.trim() || null;
  const program = asked?.replace(/\s+/g, "").toLowerCase() ?? site.programs[0].name;
  const named = new RegExp(site.programName).test(program);
  const embedded = query.has("embed");
  if (embedded) document.documentElement.classList.add("embed");
  // While the page opens, the picture's step controls and what is below
  // the picture (style.css's .opening) are left out of its style and
  // layout: they are disabled, with nothing to step through, until the
  // program has started, and their first layout would hold up the first
  // menu. They come in the frame after the one that shows the program's
  // first words on the stand-in, or once the page is up or cannot start.
  const root = document.documentElement;
  root.classList.add("opening");
  const opened = () => root.classList.remove("opening");
  // Work that should not hold up the frame being made: once it is drawn,
  // or after a tenth of a second where the page makes no frames (a frame
  // out of sight, a tab in the background).
  const afterFrame = (/** @type {() => void} */ work) => {
    let done = false;
    const once = () => {
      if (done) return;
      done = true;
      work();
    };
    requestAnimationFrame(() => setTimeout(once));
    setTimeout(once, 100);
  };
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
        // The step controls come after the frame of the stand-in's first
        // words.
        const output = /** @type {HTMLElement} */ (document.getElementById("standin-output"));
        const written = new MutationObserver(() => {
          written.disconnect();
          afterFrame(opened);
        });
        written.observe(output, { childList: true, characterData: true, subtree: true });
        // What is typed goes to the terminal's stand-in at once, as it will
        // to the terminal; in a frame, only where the frame has the focus.
        if (named && (!embedded || document.hasFocus()))
          /** @type {HTMLElement} */ (document.getElementById("standin-typed")).focus({
            preventScroll: true,
          });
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
      opened();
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
      opened();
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

  // The bytes loaded of all the page needs to start: the program's code as
  // it streams in, the other files as each comes.
  const needed = [...site.modules, ...site.terminal, `${program}.js`, `${program}.wasm`].filter(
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
  // The bytes of a stream, once it has ended.
  const whole = async (/** @type {ReadableStream<Uint8Array>} */ stream) => {
    const parts = [];
    let size = 0;
    for (const reader = stream.getReader(); ;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      size += value.length;
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes;
  };
  /** @type {Record<string, Promise<Compiled>>} */
  const compiles = {};
  // A program's WebAssembly, fetched once and compiled as it streams in
  // (whatever type the server gives it), with its bytes.
  /** @type {(file: string) => Promise<Compiled>} */
  const compiled = (file) => {
    compiles[file] ??= fetch(file).then(async (response) => {
      if (!response.ok) throw new Error(`${file}: ${response.status} ${response.statusText}`);
      const counted = /** @type {ReadableStream<Uint8Array>} */ (response.body).pipeThrough(
        new TransformStream({
          transform(chunk, stream) {
            streamed += chunk.length;
            show();
            stream.enqueue(chunk);
          },
        })
      );
      if (typeof WebAssembly.compileStreaming !== "function") {
        const bytes = await whole(counted);
        return { bytes, module: await WebAssembly.compile(bytes) };
      }
      const [compiling, kept] = counted.tee();
      const [module, bytes] = await Promise.all([
        WebAssembly.compileStreaming(
          new Response(compiling, { headers: { "Content-Type": "application/wasm" } })
        ),
        whole(kept),
      ]);
      return { bytes, module };
    });
    return compiles[file];
  };
  const preload = (/** @type {string} */ file) =>
    document.head.append(Object.assign(document.createElement("link"), { rel: "modulepreload", href: file }));
  /** @type {Promise<unknown> | null} */
  let styled = null;
  // The terminal's style sheet, asked for the first time the page needs it,
  // once the frame being made is drawn: the page asks for it as the
  // program starts, and a new style sheet restyles the whole page, which
  // would hold up the frame of the first menu.
  const terminalStyle = () => {
    styled ??= new Promise((resolve, reject) => {
      const sheet = Object.assign(document.createElement("link"), { rel: "stylesheet", href: "xterm.css" });
      sheet.addEventListener("load", resolve);
      sheet.addEventListener("error", () => reject(new Error("the terminal's style did not load")));
      afterFrame(() => document.head.append(sheet));
    });
    return styled;
  };
  let up = false;
  /** @type {Boot} */
  const boot = {
    site,
    program,
    embedded,
    origin: query.get("origin"),
    compiled,
    // The page's modules for later are asked for as the program starts:
    // each link added takes the page's time, and the program's first menu
    // should not wait for it.
    preload: (file) => afterFrame(() => preload(file)),
    whyNot,
    cannotStart,
    unknown,
    styled: terminalStyle,
    loaded() {
      up = true;
      opened();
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
      if (needed.includes(file) && !file.endsWith(".wasm")) arrived.add(file);
    }
    if (!up) show();
  }).observe({ type: "resource", buffered: true });
  // What the first menu needs, asked for at once, from here in the head:
  // the program's code, compiled as it comes (the page's modules are asked
  // for by index.html itself, ahead of this script); the page's code runs
  // once the page is parsed. The terminal's code (xterm.js, most of the
  // bytes) is the page's to ask for once these have come: on a slow network
  // it would share it with them, and until it comes a stand-in shows the
  // program's menu and keeps what is typed.
  compiled(`${program}.wasm`).catch(() => {});
  preload(`${program}.js`);
  parsed.then(() => {
    show();
    const page = document.createElement("script");
    page.type = "module";
    page.src = "page.js";
    page.addEventListener("error", () => cannotStart(site.modules, "its page did not load"));
    document.head.append(page);
  });
})();

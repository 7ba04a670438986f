// What the page loads, apart from what index.html's inline script fetches
// itself (boot, its window.boot, hands over what it compiled): whether
// there is a program of the name asked for, the terminal's code, the
// program's module (its JavaScript, and its WebAssembly compiled), the
// terminal's addon for wide characters, and the picture's code, which
// comes once the program's has: on a slow network the first prompt does
// not wait for it, and what needs the picture waits in a queue meanwhile.
// And, once the program first waits, the service worker that keeps the
// site for use without a network.

/** @import { Boot, ModuleFactory } from "./types.js" */

// Whether there is a program of the name boot was asked for: the site's,
// or a module that the server has beside them (the tests' copies).
/** @param {Boot} boot */
export async function programExists({ site, program }) {
  if (site.programs.some(({ name }) => name === program)) return true;
  if (!new RegExp(site.programName).test(program)) return false;
  try {
    return (await fetch(`./${program}.js`, { method: "HEAD" })).ok;
  } catch {
    return true; // let loading it say what is wrong
  }
}

// xterm.js's Terminal and FitAddon, once the terminal's style has come.
// The page asks for them once the program's code is here: until then they
// would share a slow network with what the first menu needs.
/** @param {Boot} boot */
export async function terminalCode(boot) {
  const [{ Terminal }, { FitAddon }] = await Promise.all([
    import("./xterm.mjs"),
    import("./addon-fit.mjs"),
    boot.styled(),
  ]);
  return { Terminal, FitAddon };
}

// The program's module: factory, the function that makes it, and its
// code, compiled (module), with its bytes, where the source of its writes
// is looked up. The inline script has asked for the site's programs'
// code at once; the tests' copies are asked for here.
/**
 * @param {Boot} boot
 * @returns {Promise<{ factory: ModuleFactory, bytes: Uint8Array, module: WebAssembly.Module }>}
 */
export async function programCode({ program, compiled }) {
  const [{ default: factory }, { bytes, module }] = await Promise.all([
    import(`./${program}.js`),
    compiled(`${program}.wasm`),
  ]);
  return { factory, bytes, module };
}

// The traced module NAME of a program, which a worker runs beside the
// page's run for its line trace (shadowing.js): the address of the
// JavaScript that makes it, MAKER.js (the program's own serves its
// PROGRAM_traced, which takes and gives the same functions), and its
// WebAssembly compiled. Asked for only once the first menu is up.
/**
 * @param {string} maker
 * @param {string} name
 * @returns {Promise<{ factory: string, module: WebAssembly.Module }>}
 */
export async function tracedCode(maker, name) {
  const factory = new URL(`./${maker}.js`, location.href).href;
  const module = await WebAssembly.compileStreaming(fetch(`./${name}.wasm`));
  return { factory, module };
}

// Wide characters (emoji, CJK) laid out as Unicode 11 has them, once the
// addon has come; without it, as xterm.js does by default.
export function wideCharacters(terminal) {
  import("./addon-unicode11.mjs").then(
    ({ Unicode11Addon }) => {
      terminal.loadAddon(new Unicode11Addon());
      terminal.unicode.activeVersion = "11";
    },
    () => {}
  );
}

// The picture's code (picture.js, guess.js, following.js), brought in
// once the program's has come. Until it is here, or known not to come, what is
// handed to after(go) waits, in order, so that every command is drawn as
// it ends; then it goes on, in order, and what is handed on meanwhile is
// queued behind.
export class PictureCode {
  #boot;
  /** @type {(() => void)[] | null} */
  #waiting = []; // null once the picture's code is here or cannot come

  /** @param {Boot} boot */
  constructor(boot) {
    this.#boot = boot;
  }

  after(go) {
    if (this.#waiting === null) go();
    else this.#waiting.push(go);
  }

  // Brings the code in: arrived({ Picture }, { Guess }, { Following })
  // makes the picture with it; where it cannot come, failed(sentence) is
  // told why.
  async bring(arrived, failed) {
    /** @type {[typeof import("./picture.js"), typeof import("./guess.js"), typeof import("./following.js")] | null} */
    let code = null;
    try {
      code = await Promise.all([import("./picture.js"), import("./guess.js"), import("./following.js")]);
    } catch (error) {
      this.#boot
        .whyNot(this.#boot.site.later)
        .then((reason) =>
          failed(
            `The picture of the list cannot be drawn: ${reason ?? `${error.message}.`} The program runs without it.`
          )
        );
    }
    try {
      if (code !== null) arrived(...code);
    } catch (error) {
      console.error(`the picture of the list failed: ${error.stack}`);
    }
    const waiting = /** @type {(() => void)[]} */ (this.#waiting); // null only once this is over
    while (waiting.length > 0) /** @type {() => void} */ (waiting.shift())();
    this.#waiting = null;
  }
}

let kept = false;

// The site, kept for use without a network once it has been visited. The
// service worker is registered once the program first waits (call this
// then, as often as it waits): fetching the whole site for the cache
// earlier would share a slow network with what the first prompt needs.
export function keepForOffline({ navigator, location }) {
  if (kept || !("serviceWorker" in navigator) || !/^https?:$/.test(location.protocol)) return;
  kept = true;
  navigator.serviceWorker
    .register("sw.js")
    .catch((error) => console.warn(`offline use is not available: ${error.message}`));
}

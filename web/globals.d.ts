// What the page's modules find around them that no module of the page
// declares, for the type check (tsc): what the boot script and the run
// leave on window, the terminal's modules that the site serves beside the
// page (xterm.js and its addons, typed by their npm packages), and V8's
// limit on a stack's frames, which source.js reads stacks with.

interface Window {
  boot: Readonly<import("./types.js").Boot>;
  run?: import("./types.js").RunRecord;
}

interface ErrorConstructor {
  stackTraceLimit: number;
}

declare module "*/xterm.mjs" {
  export * from "@xterm/xterm";
}

declare module "*/addon-fit.mjs" {
  export * from "@xterm/addon-fit";
}

declare module "*/addon-unicode11.mjs" {
  export * from "@xterm/addon-unicode11";
}

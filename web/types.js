// The records that cross the page's modules, named once for the type
// check (tsc, with globals.d.ts): what the boot script leaves the page,
// a command's step, the snapshot of the program's memory, the scene the
// picture shows, the run's record, and the program's module, typed
// loosely. It holds no code: the modules name these types in their
// comments (@import), and no module imports it at run time.

// ---- What the boot script (boot.js) leaves the page, as window.boot.

/**
 * A program of the site, as programs.json lists it.
 * @typedef {object} Program
 * @property {string} name
 * @property {boolean} cursor whether a guess asks where the cursor will be
 * @property {string[]} lists the names of the lists its watch unit hands the page, in that order
 * @property {string[]} sources the sources of its list, as the site keeps them (NAME/FILE)
 * @property {string[]} [nodeSources] the sources of its node, shown beside the node's lines as they run
 */

/**
 * The site's files, as site.mjs gives them in index.html's data block.
 * @typedef {object} Site
 * @property {Program[]} programs
 * @property {string} programName the pattern of a program's name
 * @property {string[]} modules the page's modules that the first prompt needs
 * @property {string[]} later those that come once the program has (the picture's)
 * @property {string[]} terminal the terminal's files
 * @property {Record<string, number>} sizes each file's size in bytes
 */

/**
 * A program's WebAssembly as the boot script has it: its bytes, and compiled.
 * @typedef {{ bytes: Uint8Array, module: WebAssembly.Module }} Compiled
 */

/**
 * What the boot script leaves the page.
 * @typedef {object} Boot
 * @property {Site} site
 * @property {string} program the program named by the address
 * @property {boolean} embedded whether the page is asked to fit a frame
 * @property {string | null} origin the origin of the page around it that may hear of the run
 * @property {(file: string) => Promise<Compiled>} compiled a program's WebAssembly, compiled as it streams in
 * @property {(file: string) => void} preload fetches a module ahead of its import, once the frame being made is drawn
 * @property {() => Promise<void>} unknown says that no program has the name asked for, and names those there are
 * @property {() => Promise<unknown>} styled asks for the terminal's style sheet, and that it has loaded
 * @property {() => void} loaded that the page is up
 * @property {(files: string[]) => Promise<string | null>} whyNot why the first of the files that cannot be used fails
 * @property {(files: string[], failure?: string) => Promise<void>} cannotStart
 */

// ---- A run of the program, its trace and its memory.

/**
 * A command's step (history.js): its number (from 1, the start), its
 * label, the writes it made (from, up to to), the events of its line trace
 * (linesFrom, up to linesTo), the nodes after the cursor
 * once it was over (null where not known), and the lists' heads. The
 * command in progress is a step that is not over (unfinished).
 * @typedef {object} Step
 * @property {number} number
 * @property {string} label
 * @property {boolean} start whether it is the program's start
 * @property {number} from
 * @property {number} to
 * @property {number} linesFrom the first event of its line trace (events.js)
 * @property {number} linesTo
 * @property {number} [linesDropped] the events of its line trace past those kept, not kept
 * @property {number | null} after
 * @property {number} head
 * @property {number} second
 * @property {true} [unfinished]
 */

/**
 * A write to a node, as the store keeps it (store.js): its kind (WRITE),
 * the node's address, the value written, what it replaced, and its site.
 * @typedef {{ kind: number, node: number, value: number, before: number, site: number }} Write
 */

/**
 * Where in the program's source a write was made (source.js).
 * @typedef {object} SourceSite
 * @property {string} file
 * @property {number} line
 * @property {string} text the line's text
 * @property {{ name: string, start: number, end: number }} function the function that holds the line
 * @property {string[]} callers the functions of the list that called it, innermost first
 * @property {{ name: string, line: number }[]} calls from the outermost caller to the line: each function, and the line it is at
 */

/**
 * A node of the working list as a snapshot took it (memory.js).
 * @typedef {{ position: number, address: number, number: number, character: number, next: number }} SnapshotNode
 */

/**
 * A snapshot of the program's working list (memory.js): its count, the
 * cursor's position (0 for none), the heads, whether the nodes hold
 * characters, and the nodes taken.
 * @typedef {object} Snapshot
 * @property {number} count
 * @property {number} cursor
 * @property {number} head
 * @property {number} second
 * @property {boolean} characters
 * @property {SnapshotNode[]} nodes
 */

/**
 * A write as the tests read it from the run's record: with the line that
 * made it, once the sources are there, and its call stack.
 * @typedef {{ kind: number, node: number, value: number, site: SourceSite | null, stack: number[] }} RecordedWrite
 */

/**
 * What a run shows those who look (run.js; window.run, for the tests and
 * the benchmark).
 * @typedef {object} RunRecord
 * @property {string} program
 * @property {Uint8Array[]} output what the program wrote to its output
 * @property {Uint8Array[]} errors and to its errors
 * @property {number | null} status its exit status, once it ended
 * @property {boolean} waiting whether it waits for input
 * @property {boolean} typed whether the terminal was typed at while it ran
 * @property {{ end: number, snapshot: Snapshot }[]} snapshots the last two, each with the writes told before it
 * @property {(from: number, to: number) => RecordedWrite[] | null} writes
 * @property {(number: number) => Promise<{ step: Step, lines: import("./lines.js").LineSteps } | null>} lineSteps
 *   the step numbered so (less than 0: counted back from the last; -1 the command in progress, if the list's code has run in it) and its line steps, if kept
 * @property {(address: number) => number} word a 32-bit word of the module's memory, as it is now
 * @property {() => { kept: number, bytes: number, dropped: number }} lineEvents the line trace's events kept, the bytes that hold them, and those not kept (the shadow's, as it last answered, where it has the trace)
 * @property {number} [handedAt] when a line was last handed over (performance.now())
 * @property {number} [pictureTime] how long the picture last took to draw, in ms
 * @property {number} [drawnAt] and when
 */

// ---- The list's own code, line by line (lines.js).

/**
 * A value of the list's code at a line: a member of a list, or a
 * parameter or a local of a function, by the name the code gives it. A
 * pointer's value is a node's address or 0 (none); an int's is signed; a
 * char's is 0 to 255. null: not seen yet in the command (a copy made
 * outside the list's code, before the list's code read it). address: where
 * it lives in the module's memory.
 * @typedef {{ name: string, type: "pointer" | "int" | "char", value: number | null, address: number }} LineValue
 */

/**
 * A line of the list's code that ran (lines.js): where (its file and line,
 * and the calls that led there, outermost first, each at the line it
 * stands on), the list objects then reachable with their members, each
 * function of the list's code on the stack (outer first) with its
 * parameters and locals in scope, and the nodes' fields the line read and
 * wrote (before: what a write replaced, null if not known). Values are as
 * they stand once the line has run.
 * @typedef {object} LineStep
 * @property {string} file
 * @property {number} line
 * @property {{ name: string, file: string, line: number }[]} calls
 * @property {{ name: string, address: number, frame: string | null, members: LineValue[] }[]} lists
 *   each list object: the program's own (frame null), or one a function's frame holds
 * @property {{ name: string, variables: LineValue[] }[]} frames
 * @property {{ node: number, field: string }[]} reads
 * @property {{ node: number, field: string, value: number, before: number | null }[]} writes
 * @property {number} written how many of the command's writes to nodes (its step's, history.js) are made by the end of the line
 */

// ---- The scene the picture shows (scene.js).

/**
 * A node drawn, with what the step or the write did to it: its position
 * in the chain, where it is in it.
 * @typedef {object} NodeDrawn
 * @property {number} [position]
 * @property {number} address
 * @property {number} number
 * @property {number} character
 * @property {"added" | "changed"} [mark]
 * @property {{ number: number, character: number }} [was] what a changed node held
 */

/**
 * A node of the chain drawn.
 * @typedef {NodeDrawn & { position: number }} SceneNode
 */

/**
 * A chain of nodes apart from the list (each with the list's head it is,
 * if it is one, and how many of the run before it are not drawn), how many
 * after the last drawn are not, and where the run's last one links.
 * @typedef {{ nodes: (NodeDrawn & { head: string | null, skipped: number })[], more: number, linksTo: string }} Apart
 */

/**
 * What every scene has, which drawing.js draws: the chain's nodes drawn
 * (of count), the cursor's position (null where not known), the nodes
 * apart and released, the link just set and the write just made, whether
 * it is a step's result, and its words.
 * @typedef {object} DrawnScene
 * @property {string} program
 * @property {number} [head]
 * @property {number} count
 * @property {number | null} cursor
 * @property {boolean} moved
 * @property {SceneNode[]} nodes
 * @property {Apart[]} apart
 * @property {NodeDrawn[]} released
 * @property {number} releasedMore
 * @property {number} changedHidden
 * @property {{ from: number, to: number } | null} link
 * @property {(Write & { number: number, of: number }) | null} write
 * @property {boolean} ended
 * @property {string} words
 */

/**
 * The scene of a step, or of a write within it.
 * @typedef {DrawnScene & {
 *   head: number,
 *   characters: boolean,
 *   values: number[],
 *   changedList: boolean,
 *   site: SourceSite | null,
 *   at: number,
 *   position: number | null,
 *   seconds: Set<number>,
 *   step: Step & { index: number, writes: number },
 *   said: string,
 * }} Scene
 */

/**
 * A snapshot drawn as it is, in a build without the trace.
 * @typedef {DrawnScene & { step?: undefined }} SnapshotScene
 */

// ---- The program's module (emscripten's), typed loosely.

/**
 * What the page hands the module's factory: the functions the module
 * calls (contract.json's calls), and emscripten's hooks.
 * @typedef {object} ModuleHooks
 * @property {(size: number) => Promise<Uint8Array>} pageRead
 * @property {(bytes: Uint8Array, error: boolean) => void} pageWrite
 * @property {(status: number) => void} pageEnd
 * @property {(notes: number, count: number) => void} traceWrites
 * @property {(site: number) => void} traceSite
 * @property {(taken: number, after: number, head: number, second: number) => void} traceCommand
 * @property {(events: number, count: number) => void} traceLines
 * @property {(() => void)[]} preRun
 * @property {() => void} onRuntimeInitialized
 * @property {(imports: WebAssembly.Imports, receive: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void) => object} instantiateWasm
 */

/**
 * The module once made: the hooks, its memory's views, and its exports
 * (_NAME), which are not typed here.
 * @typedef {ModuleHooks & { HEAP32: Int32Array, HEAPU32: Uint32Array, traced?: boolean, [name: string]: any }} Module
 */

/**
 * The function that makes the module (the default export of PROGRAM.js).
 * @typedef {(hooks: ModuleHooks) => Promise<Module>} ModuleFactory
 */

export {};

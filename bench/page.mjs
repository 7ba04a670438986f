// W7: in headless Chromium, the milliseconds from opening the page (the
// start of its navigation) to the first menu on the screen (in the
// terminal's place, drawn by the stand-in or by xterm.js), round by round
// beside the same for an empty page from the same server; and on a slow
// network (400 kbit/s, 400 ms latency) the milliseconds to the first words
// on the screen, the line that says what loads, and to the first menu from
// a server that compresses as most hosts do ("slow") and from the README's
// own serving command, tools/serve.py ("served"). Each is read by the
// page's own clock at the first frame that shows it.
// W8: the milliseconds that the picture of the list takes after a command
// (the snapshot of the program's nodes, and its drawing), as the page
// times it, for a command a round on lists of 10, 100,000 and 1,000,000.
// W9: the milliseconds from Enter to the picture with the command's steps,
// as the page times them (from handing the line over to the end of the
// drawing), with the trace, beside the same build without it (the
// snapshots alone: linkedlist_untraced, a test-only copy served from
// TEST/modules), round by round: e on a 10-node list, i on 1,000 and on
// 100,000 nodes.
// W10: the milliseconds from a key pressed on the picture (its event's
// time stamp) to the next animation frame after the picture it draws is
// in the page (a message posted from that frame's callback, which comes
// once the frame is painted): each step control's key, pressed on the
// steps of e 1 to e 10 on their own (a 10-node list, some forty events
// kept), and on the same steps with about 100,000 events kept after them
// (e 11 to e 21, then c 950 times on the 21 nodes); and, beside them, on
// the step of i on a list of 100,000 nodes.
// Prints {"menu": [...], "empty": [...], "words": [...], "slow": [...],
// "served": [...], "picture": {"10": [...], "100000": [...], "1000000": [...]},
// "steps": {"e on 10": {"traced": [...], "untraced": [...]}, ...},
// "presses": {"10 nodes": {"frame": {"ArrowUp": [...], ...}, "handled":
// {...}}, "100,000 events": {...}, "i on 100,000 nodes": {...}}}; handled
// is the press's own work, to the end of the picture's handler.
// W11: the milliseconds from the Enter key's event to the next animation
// frame once the picture after the command is in the page, read by the
// page's own clock, with the line trace, beside linkedlist_untraced, a
// round of one and a round of the other: every command on a list of 1,000
// nodes, and i on 100,000; then, on the page with the trace, the
// milliseconds from handing the line over to the command's line steps
// made (from the shadow run, in its worker), which the next round waits
// for; and, after each, the events the line trace keeps, the bytes it
// holds them in, and the events it did not keep:
// "frames": {"e on 1,000": {"traced": [...], "untraced": [...]}, ...},
// "lines": {"e on 1,000": [...], ...},
// "events": {"1,000": {"kept": N, "bytes": N, "dropped": N}, "100,000": {...}}.
// usage: node bench/page.mjs SITE TEST ROUNDS PROMPT [FIGURES]
//   TEST is the web build's folder of the browser test, whose serve.mjs
//   serves the site and starts Chromium; PROMPT is linkedlist's command
//   prompt, which shows the first menu is on the screen; FIGURES, such as
//   W10 or W7,W9, measures those alone (all of them by default)
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";

const [site, test, rounds, prompt] = [
  process.argv[2],
  process.argv[3],
  Number(process.argv[4] ?? 9),
  process.argv[5],
];
const only = (figure) => !process.argv[6] || process.argv[6].split(",").includes(figure);
const { launch, serve } = await import(pathToFileURL(path.join(test, "serve.mjs")));
const scratch = mkdtempSync(path.join(tmpdir(), "page-"));
writeFileSync(path.join(scratch, "empty.html"), "<!doctype html><title>empty</title><p>empty</p>");
const { server, address } = await serve([site, scratch, path.join(test, "modules")]);
const compressing = await serve([site], { compress: true });
// The README's serving command, on a free port.
const served = spawn(
  "python3",
  [new URL("../tools/serve.py", import.meta.url).pathname, site, "--port", "0"],
  {
    stdio: ["ignore", "pipe", "ignore"],
  }
);
const servedAddress = await new Promise((resolve, reject) => {
  served.stdout.on("data", (data) => {
    const found = /http:\/\/\S+\//.exec(String(data));
    if (found) resolve(found[0]);
  });
  served.on("exit", () => reject(new Error("tools/serve.py did not start")));
});
const browser = await launch();
const SLOW = { offline: false, latency: 400, downloadThroughput: 50_000, uploadThroughput: 50_000 };
const times = only("W7") ? { menu: [], empty: [], words: [], slow: [], served: [] } : {};
// The first menu, where the terminal is.
const menuShown = (text) =>
  document.getElementById("terminal")?.textContent.includes(text) && performance.now();
try {
  for (let round = 0; round < (only("W7") ? rounds : 0); round += 1) {
    for (const [name, url, shown, network, arg] of [
      ["menu", `${address}?program=linkedlist`, menuShown, null, prompt],
      [
        "empty",
        `${address}empty.html`,
        () => document.body?.textContent.includes("empty") && performance.now(),
      ],
      [
        "words",
        `${address}?program=linkedlist`,
        () => document.getElementById("status")?.textContent === "Loading linkedlist…" && performance.now(),
        SLOW,
      ],
      ["slow", `${compressing.address}?program=linkedlist`, menuShown, SLOW, prompt],
      ["served", `${servedAddress}?program=linkedlist`, menuShown, SLOW, prompt],
    ]) {
      const page = await browser.newPage();
      if (network) {
        const session = await page.context().newCDPSession(page);
        await session.send("Network.enable");
        await session.send("Network.emulateNetworkConditions", network);
      }
      await page.goto(url, { waitUntil: "commit" });
      const shownAt = await page.waitForFunction(shown, arg, { polling: "raf", timeout: 60_000 });
      times[name].push(await shownAt.jsonValue());
      await page.close();
    }
  }
  times.picture = {};
  for (const nodes of only("W8") ? [10, 100_000, 1_000_000] : []) {
    const page = await browser.newPage();
    await page.goto(`${address}?program=linkedlist`);
    const waiting = (count) =>
      page.waitForFunction(
        (n) => window.run?.waiting && document.querySelector("#picture svg")?.dataset.count === String(n),
        count,
        { timeout: 300_000 }
      );
    await waiting(0);
    await page.evaluate((n) => {
      const transfer = new DataTransfer();
      transfer.setData("text/plain", "e 1 ".repeat(n) + "\n");
      document
        .querySelector(".xterm-helper-textarea")
        .dispatchEvent(
          new ClipboardEvent("paste", { clipboardData: transfer, bubbles: true, cancelable: true })
        );
    }, nodes);
    await waiting(nodes);
    times.picture[nodes] = [];
    for (let round = 0; round < rounds; round += 1) {
      await page.keyboard.type("s 1");
      await page.keyboard.press("Enter");
      await waiting(nodes);
      times.picture[nodes].push(await page.evaluate(() => window.run.pictureTime));
    }
    await page.close();
  }

  // A page of the program with a list of n nodes; command(line) types the
  // line and gives the milliseconds from Enter to the picture drawn.
  const listOf = async (program, n) => {
    const page = await browser.newPage();
    await page.goto(`${address}?program=${program}`);
    const drawn = (count) =>
      page.waitForFunction(
        (at) =>
          window.run?.waiting &&
          window.run.drawnAt > (window.run.handedAt ?? 0) &&
          document.querySelector("#picture svg")?.dataset.count === String(at),
        count,
        { timeout: 600_000 }
      );
    await drawn(0);
    await page.evaluate((count) => {
      const transfer = new DataTransfer();
      transfer.setData("text/plain", Array.from({ length: count }, (_, i) => `e ${i}\n`).join(""));
      document
        .querySelector(".xterm-helper-textarea")
        .dispatchEvent(
          new ClipboardEvent("paste", { clipboardData: transfer, bubbles: true, cancelable: true })
        );
    }, n);
    await drawn(n);
    let count = n;
    return {
      page,
      async command(line) {
        await page.keyboard.type(line);
        await page.keyboard.press("Enter");
        if (line.startsWith("e")) count += 1;
        await drawn(count);
        return page.evaluate(() => window.run.drawnAt - window.run.handedAt);
      },
    };
  };
  times.steps = {};
  for (const [name, n, line] of only("W9")
    ? [
        ["e on 10", 10, "e 5"],
        ["i on 1,000", 1000, "i"],
        ["i on 100,000", 100_000, "i"],
      ]
    : []) {
    const pages = { traced: await listOf("linkedlist", n), untraced: await listOf("linkedlist_untraced", n) };
    times.steps[name] = { traced: [], untraced: [] };
    for (let round = 0; round < rounds; round += 1) {
      for (const [which, { command }] of Object.entries(pages))
        times.steps[name][which].push(await command(line));
    }
    for (const { page } of Object.values(pages)) await page.close();
  }

  // W10: a page with the lines pasted; each step control's key pressed on
  // the picture, from the same step (reached by the keys of `from`, taken
  // again, unmeasured, after each press), round by round.
  const KEYS = [
    "ArrowUp",
    "ArrowDown",
    "ArrowLeft",
    "ArrowRight",
    "Shift+ArrowLeft",
    "Shift+ArrowRight",
    "Shift+Home",
    "Shift+End",
  ];
  const pressed = async (lines, from) => {
    const page = await browser.newPage();
    await page.goto(`${address}?program=linkedlist`);
    const settled = (steps) =>
      page.waitForFunction(
        (n) => window.run?.waiting && document.getElementById("step")?.textContent.startsWith(`Step ${n} of`),
        steps.toLocaleString("en"),
        { timeout: 600_000 }
      );
    await settled(1);
    await page.evaluate(
      (text) => {
        const transfer = new DataTransfer();
        transfer.setData("text/plain", text);
        document
          .querySelector(".xterm-helper-textarea")
          .dispatchEvent(
            new ClipboardEvent("paste", { clipboardData: transfer, bubbles: true, cancelable: true })
          );
      },
      lines.map((line) => `${line}\n`).join("")
    );
    await settled(lines.length + 1);
    await page.evaluate(() => {
      window.pressTimes = [];
      document.addEventListener(
        "keydown",
        (event) => {
          const start = event.timeStamp;
          requestAnimationFrame(() => {
            const channel = new MessageChannel();
            channel.port1.onmessage = () => window.pressTimes.push(performance.now() - start);
            channel.port2.postMessage(null);
          });
        },
        true
      );
      // And the work of the press alone: to the end of the picture's own
      // handler, which the window hears after.
      window.handledTimes = [];
      addEventListener("keydown", (event) => window.handledTimes.push(performance.now() - event.timeStamp));
    });
    await page.focus("#figure");
    const press = async (key) => {
      const before = await page.evaluate(() => window.pressTimes.length);
      await page.keyboard.press(key);
      await page.waitForFunction((n) => window.pressTimes.length > n, before, { polling: "raf" });
      return page.evaluate(() => [window.pressTimes.at(-1), window.handledTimes.at(-1)]);
    };
    const back = async () => {
      for (const key of from) await press(key);
    };
    const times = { frame: {}, handled: {} };
    for (const key of KEYS) {
      times.frame[key] = [];
      times.handled[key] = [];
    }
    for (let round = 0; round < rounds; round += 1) {
      for (const key of KEYS) {
        await back();
        const [frame, handled] = await press(key);
        times.frame[key].push(frame);
        times.handled[key].push(handled);
      }
    }
    await page.close();
    return times;
  };
  times.presses = {};
  if (only("W10")) {
    const ten = Array.from({ length: 10 }, (_, i) => `e ${i + 1}`);
    const eighth = ["Home", ...Array(8).fill("ArrowDown")]; // the step of e 8
    times.presses["10 nodes"] = await pressed(ten, eighth);
    times.presses["100,000 events"] = await pressed(
      [...ten, ...Array.from({ length: 11 }, (_, i) => `e ${i + 11}`), ...Array(950).fill("c")],
      eighth
    );
    // And on a list of 100,000 nodes: the presses on the step of i, whose
    // 100,000 writes are kept, one back from the newest.
    times.presses["i on 100,000 nodes"] = await pressed(
      [...Array(100_000).fill("e 1"), "i", "t"],
      ["End", "ArrowUp"]
    );
  }

  // W11: from the Enter key's event to the next animation frame once the
  // picture is drawn after the command, as the page's clock reads it.
  const framed = async ({ page }, line) => {
    await page.evaluate(() => {
      window.framed = new Promise((resolve) => {
        let start = null;
        const down = (event) => {
          if (event.key !== "Enter") return;
          start = performance.now();
          removeEventListener("keydown", down, true);
        };
        addEventListener("keydown", down, true);
        const look = () => {
          if (start !== null && window.run.waiting && (window.run.drawnAt ?? 0) > start)
            resolve(performance.now() - start);
          else requestAnimationFrame(look);
        };
        requestAnimationFrame(look);
      });
    });
    await page.keyboard.type(line);
    await page.keyboard.press("Enter");
    const frame = await page.evaluate(() => window.framed);
    // And to the command's line steps made, where the page makes them (from
    // the shadow run, in its worker), so that no round overlaps the one
    // before it.
    const lines = await page.evaluate(async () => {
      await window.run.lineSteps(-1);
      return performance.now() - window.run.handedAt;
    });
    return { frame, lines };
  };
  times.frames = {};
  times.lines = {};
  times.events = {};
  const commands = (round) => ["e 5", "i", "c", "a", "r 7 500", `s ${900 + round}`, `d ${round}`, "t"];
  for (const [n, lines] of only("W11")
    ? [
        [1000, commands],
        [100_000, () => ["i"]],
      ]
    : []) {
    const pages = { traced: await listOf("linkedlist", n), untraced: await listOf("linkedlist_untraced", n) };
    for (let round = 0; round < rounds; round += 1) {
      for (const line of lines(round)) {
        const name = `${line.replace(/ .*/, "")} on ${n.toLocaleString("en")}`;
        times.frames[name] ??= { traced: [], untraced: [] };
        times.lines[name] ??= [];
        for (const [which, page] of Object.entries(pages)) {
          const { frame, lines } = await framed(page, line);
          times.frames[name][which].push(frame);
          if (which === "traced") times.lines[name].push(lines);
        }
      }
    }
    times.events[n.toLocaleString("en")] = await pages.traced.page.evaluate(() => window.run.lineEvents());
    for (const { page } of Object.values(pages)) await page.close();
  }
} finally {
  await browser.close();
  server.close();
  compressing.server.close();
  served.kill();
  rmSync(scratch, { recursive: true });
}
console.log(JSON.stringify(times));

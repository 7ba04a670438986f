// The page while it loads and where it cannot start: the words it says,
// and what it offers.
import { spawn } from "node:child_process";
import { readFileSync, statSync } from "node:fs";
import http from "node:http";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { TABLE } from "../contract.mjs";
import { ended, runOf, settled, until } from "../harness.mjs";

// A file as a browser that takes gzip gets it: its headers, and its size
// as it came.
function got(url) {
  return new Promise((resolve, reject) => {
    http
      .get(url, { headers: { "Accept-Encoding": "gzip, deflate, br" } }, (response) => {
        let size = 0;
        response.on("data", (chunk) => {
          size += chunk.length;
        });
        response.on("end", () => resolve({ headers: response.headers, size }));
      })
      .on("error", reject);
  });
}

export default async function loading(t) {
  await t.check(
    "loading-words-and-bar",
    async (faults, open) => {
      // On a slow network (400 kbit/s, 400 ms, a server that does not
      // compress) the page says what it loads before the terminal is there,
      // shows the bytes loaded in a bar that moves, keeps what cannot work yet
      // disabled, and says that it runs once the menu is on the screen.
      const page = await open();
      await page.addInitScript(() => {
        window.seen = [];
        const look = () => {
          const bar = document.getElementById("loading");
          if (bar && !bar.hidden && bar.value !== window.seen.at(-1)) window.seen.push(bar.value);
          if (!window.run?.waiting) requestAnimationFrame(look);
        };
        requestAnimationFrame(look);
      });
      const network = await page.context().newCDPSession(page);
      await network.send("Network.enable");
      await network.send("Network.emulateNetworkConditions", {
        offline: false,
        latency: 400,
        downloadThroughput: 50_000,
        uploadThroughput: 50_000,
      });
      await page.goto(`${t.address}?program=jobentry`, { waitUntil: "commit" });
      await until(
        page,
        () => document.getElementById("status")?.textContent === "Loading jobentry…",
        null,
        "the page should say what it loads"
      );
      const early = await page.evaluate(() => ({
        terminal: document.querySelector(".xterm") !== null,
        bar: document.querySelector("progress[aria-label]")?.hidden === false,
        enabled: ["copy", "save-session", "save-input", "share", "save-svg", "save-png"].filter(
          (id) => !document.getElementById(id).disabled
        ),
      }));
      if (early.terminal) faults.push("the terminal was there before the words");
      if (!early.bar) faults.push("a bar should show the bytes loaded");
      if (early.enabled.length > 0)
        faults.push(`what cannot work yet should be disabled: ${early.enabled.join(", ")}`);
      await settled(page, 120_000);
      await until(
        page,
        () => document.getElementById("status").textContent === "jobentry is running.",
        null,
        "the page should say that the program runs"
      );
      const seen = await page.evaluate(() => window.seen);
      const rising = seen.every((value, i) => i === 0 || value >= seen[i - 1]);
      if (seen.length < 6 || !rising || seen.at(-1) < 0.9)
        faults.push(`the bar should move up as the bytes come: ${seen.map((v) => v.toFixed(2)).join(" ")}`);
      if (await page.isVisible("#loading")) faults.push("the bar should go once the program runs");
    },
    180_000
  );

  await t.check("program-menu", async (faults, open) => {
    // The menu names each program of programs.json, in order, with its
    // sentence, the words in backquotes there shown as keys; the program
    // open is the current one.
    for (const { name: program } of t.programs) {
      const page = await open({ program });
      const menu = await page.evaluate(() =>
        [...document.querySelectorAll("nav li")].map((item) => ({
          name: item.querySelector("a").textContent,
          href: item.querySelector("a").getAttribute("href"),
          current: item.querySelector("a").getAttribute("aria-current"),
          sentence: item.querySelector(".about").textContent,
          keys: [...item.querySelectorAll(".about kbd")].map((key) => key.textContent),
        }))
      );
      const expected = t.programs.map(({ name, sentence }) => ({
        name,
        href: `?program=${name}`,
        current: name === program ? "page" : null,
        sentence: sentence.replaceAll("`", ""),
        keys: [...sentence.matchAll(/`([^`]+)`/g)].map((match) => match[1]),
      }));
      if (JSON.stringify(menu) !== JSON.stringify(expected)) {
        faults.push(
          `with ${program} open, the menu should be ${JSON.stringify(expected)}`,
          `  it is ${JSON.stringify(menu)}`
        );
      }
    }
  });

  await t.check("program-names", async (faults, open) => {
    // A program's name is taken whatever its case and stray spaces; a name
    // that is no program's is said so at once, with the programs there are.
    const programs = t.programs.map(({ name }) => name).join(" or ");
    const cases = [
      ["LinkedList", "linkedlist"],
      ["linkedlist%20", "linkedlist"],
      ["%20JobEntry%20", "jobentry"],
      ["JOB%20ENTRY", "jobentry"],
      ["linked-list", null, "linked-list"],
      ["Linked-List%20", null, "Linked-List"],
      ["%3Cb%3Eno%3C/b%3E", null, "<b>no</b>"],
    ];
    for (const [name, program, shown] of cases) {
      const page = await open({ failing: program === null });
      await page.goto(`${t.address}?program=${name}`);
      if (program !== null) {
        if (!(await settled(page, 10_000).catch(() => false))) {
          faults.push(`?program=${name} should run ${program}: "${await page.textContent("#status")}"`);
          continue;
        }
        const seen = await page.evaluate(() => ({
          status: document.getElementById("status").textContent,
          current: document.querySelector("nav a[aria-current=page]")?.dataset.program,
        }));
        if (seen.status !== `${program} is running.` || seen.current !== program)
          faults.push(`?program=${name} should run ${program}: ${JSON.stringify(seen)}`);
        continue;
      }
      // Said by the time the page's own content is parsed, before any of
      // its modules: within a second.
      const seen = await page.evaluate(() => ({
        status: document.getElementById("status").textContent,
        bar: document.getElementById("loading").hidden,
        retry: document.getElementById("retry").hidden,
        failed: document.body.classList.contains("failed"),
        parsed: Math.round(performance.getEntriesByType("navigation")[0].domContentLoadedEventEnd),
      }));
      const words = `There is no program named “${shown}” here: pick ${programs} above.`;
      if (seen.status !== words || !seen.bar || !seen.retry || !seen.failed) {
        faults.push(
          `?program=${name}: the page should say "${words}", and offer nothing: ${JSON.stringify(seen)}`
        );
      }
      if (seen.parsed > 1000)
        faults.push(
          `?program=${name}: said ${seen.parsed} ms after the page was asked for, not within a second`
        );
    }
  });

  await t.check("lines-typed-before-the-terminal-is-here", async (faults, open) => {
    // Until xterm.js is here a stand-in takes what is typed: before the
    // program's code has come, and after, with the program's menu on it.
    // Once the terminal is up, the lines typed there are handed over in
    // order, and the line not yet ended is left to finish in the terminal,
    // which has the focus.
    const prompt = t.model("linkedlist", "").output.toString("latin1").trim().split("\n").at(-1).trim();
    const cases = [
      ["slow-wasm", "before the program's code", () => document.getElementById("standin-typed") !== null],
      [
        "slow-terminal",
        "with the menu on it",
        (menu) => document.getElementById("standin-output")?.textContent.includes(menu),
      ],
    ];
    for (const [host, when, ready] of cases) {
      const page = await open();
      await page.goto(`${t.address}${host}/?program=linkedlist`);
      await until(page, ready, prompt, `the stand-in, ${when}`);
      for (const line of ["e 5", "t"]) {
        await page.keyboard.type(line);
        await page.keyboard.press("Enter");
      }
      await page.keyboard.type("s 7");
      const early = await page.evaluate(() => ({
        terminal: document.querySelector(".xterm") !== null,
        typed: document.getElementById("standin-typed").value,
      }));
      if (early.terminal) faults.push(`${when}: the terminal should not be up yet`);
      if (early.typed !== "e 5\nt\ns 7")
        faults.push(`${when}: the stand-in should show what was typed: ${JSON.stringify(early.typed)}`);
      await page.evaluate((held) => fetch(`/${held}/release`), host);
      await settled(page);
      await until(
        page,
        () => document.querySelector(".xterm-rows")?.textContent.includes("s 7"),
        null,
        `${when}: the line not ended, in the terminal`
      );
      await page.keyboard.type("0");
      await page.keyboard.press("Enter");
      await page.keyboard.press("Control+D");
      await ended(page);
      for (const fault of t.asModelSays(await runOf(page), "linkedlist", "e 5\nt\ns 70\n"))
        faults.push(`${when}: ${fault}`);
    }
  });

  await t.check("step-controls-come-after-the-first-menu", async (faults, open) => {
    // The picture's step controls, and what is below the picture, are left
    // out of the page's layout while the program's code is held back, and
    // are in it once the menu is on the stand-in, with the terminal held
    // back still; and once the page is up, whatever held them.
    const prompt = t.model("linkedlist", "").output.toString("latin1").trim().split("\n").at(-1).trim();
    const controls = ["earlier", "play", "step-slider", "picture-words", "save-svg"];
    const laidOut = (ids) => ids.filter((id) => document.getElementById(id)?.getClientRects().length > 0);
    const cases = [
      [
        "slow-wasm",
        "before the program's code",
        () => document.readyState === "complete" && document.getElementById("standin-typed") !== null,
        [],
      ],
      [
        "slow-terminal",
        "with the menu on the stand-in",
        (menu) => document.getElementById("standin-output")?.textContent.includes(menu),
        controls,
      ],
    ];
    for (const [host, when, ready, expected] of cases) {
      const page = await open();
      await page.goto(`${t.address}${host}/?program=linkedlist`);
      await until(page, ready, prompt, `the stand-in, ${when}`);
      const all = (ids) => ids.every((id) => document.getElementById(id)?.getClientRects().length > 0);
      if (expected.length > 0) await until(page, all, controls, `${when}: the controls`).catch(() => {});
      const shown = await page.evaluate(laidOut, controls);
      if (JSON.stringify(shown) !== JSON.stringify(expected))
        faults.push(
          `${when}: the controls laid out should be ${JSON.stringify(expected)}: ${JSON.stringify(shown)}`
        );
      if (await page.evaluate(() => document.querySelector(".xterm") !== null))
        faults.push(`${when}: the terminal should not be up yet`);
      await page.evaluate((held) => fetch(`/${held}/release`), host);
      await settled(page);
      await until(page, all, controls, `${when}: the controls, once the page is up`).catch(() => {});
      const after = await page.evaluate(laidOut, controls);
      if (after.length !== controls.length)
        faults.push(
          `${when}: once the page is up, the controls laid out should be all: ${JSON.stringify(after)}`
        );
    }
  });

  await t.check("the-stand-in-runs-the-program", async (faults, open) => {
    // With the menu on the stand-in, the status line says the program
    // runs; Ctrl-C there ends it at once, as at the terminal, and Ctrl-D
    // hands over what was typed, then ends the input.
    const prompt = t.model("linkedlist", "").output.toString("latin1").trim().split("\n").at(-1).trim();
    const menuShown = async (page) => {
      await page.goto(`${t.address}slow-terminal/?program=linkedlist`);
      await until(
        page,
        (menu) => document.getElementById("standin-output")?.textContent.includes(menu),
        prompt,
        "the menu on the stand-in"
      );
    };
    const seen = (page) =>
      page.evaluate(() => ({
        status: document.getElementById("status").textContent,
        terminal: document.querySelector(".xterm") !== null,
        shown: document.getElementById("standin-output")?.textContent ?? "",
        typed: document.getElementById("standin-typed")?.value ?? "",
        exit: window.run.status,
      }));
    // Ctrl-C from the keyboard, and from the touch screen's button for it.
    for (const [how, touch, press] of [
      ["from the keyboard", false, (page) => page.keyboard.press("Control+C")],
      ["from its button", true, (page) => page.tap(".keys [data-key=ctrl-c]")],
    ]) {
      const interrupted = await open({ touch });
      await menuShown(interrupted);
      const running = await seen(interrupted);
      if (running.status !== "linkedlist is running." || running.terminal)
        faults.push(
          `with the menu on the stand-in, the program should be said to run: ${JSON.stringify(running)}`
        );
      await interrupted.keyboard.type("e 5");
      await press(interrupted);
      await until(
        interrupted,
        () => window.run.status !== null,
        null,
        `Ctrl-C ${how} on the stand-in should end the program`
      );
      const ended = await seen(interrupted);
      if (
        ended.exit !== 130 ||
        ended.status !== "linkedlist was ended by Ctrl-C." ||
        ended.terminal ||
        !ended.shown.endsWith("e 5^C\n") ||
        ended.typed !== ""
      )
        faults.push(
          `Ctrl-C ${how} on the stand-in should end the program, as the terminal does: ${JSON.stringify(ended)}`
        );
    }

    const page = await open();
    await menuShown(page);
    await page.keyboard.type("e 5");
    await page.keyboard.press("Enter");
    await page.keyboard.type("t");
    await page.keyboard.press("Control+D");
    await page.keyboard.press("Control+D");
    const handed = await seen(page);
    if (handed.typed !== "" || handed.terminal)
      faults.push(`Ctrl-D on the stand-in should hand over what was typed: ${JSON.stringify(handed)}`);
    await page.evaluate(() => fetch("/slow-terminal/release"));
    await until(page, () => window.run.status !== null, null, "Ctrl-D twice should end the input");
    for (const fault of t.asModelSays(await runOf(page), "linkedlist", "e 5\nt"))
      faults.push(`Ctrl-D: ${fault}`);
  });

  await t.check("each-file-fetched-once", async (faults, open) => {
    // With the browser's cache off, the page asks for each file once, from
    // its opening to the program's first wait with the picture drawn, the
    // source beside the writes and the service worker up.
    const page = await open();
    const session = await page.context().newCDPSession(page);
    await session.send("Network.enable");
    await session.send("Network.setCacheDisabled", { cacheDisabled: true });
    const asked = [];
    session.on("Network.requestWillBeSent", ({ request }) => asked.push(new URL(request.url).pathname));
    await page.goto(`${t.address}?program=linkedlist`);
    await settled(page);
    await until(
      page,
      async () =>
        document.querySelector("#picture svg") !== null &&
        performance.getEntriesByType("resource").some(({ name }) => name.endsWith(".cpp")) &&
        Boolean((await navigator.serviceWorker.getRegistration())?.active),
      null,
      "the picture, the source and the service worker"
    );
    const twice = [...new Set(asked.filter((file, i) => asked.indexOf(file) !== i))];
    if (twice.length > 0)
      faults.push(`each file should be fetched once: ${twice.join(", ")} came more than once`);
    for (const file of ["/xterm.mjs", "/linkedlist.wasm", "/page.js", "/picture.js"])
      if (!asked.includes(file)) faults.push(`${file} should have been fetched: ${asked.join(" ")}`);
  });

  await t.check("later-files-asked-for-after-the-first-menu", async (faults, open) => {
    // The page asks for its modules for later and the terminal's style
    // sheet only after the program's first words are on the stand-in
    // (each would hold up the frame that shows them); once the page is up
    // it has asked for every one of them.
    const page = await open();
    await page.addInitScript(() => {
      const seen = new MutationObserver(() => {
        if (!document.getElementById("standin-output")?.textContent) return;
        seen.disconnect();
        window.firstWordsAt = performance.now();
      });
      seen.observe(document, { childList: true, characterData: true, subtree: true });
    });
    await page.goto(`${t.address}?program=linkedlist`);
    await settled(page);
    const { wordsAt, asked, later } = await page.evaluate(() => ({
      wordsAt: window.firstWordsAt ?? null,
      asked: Object.fromEntries(
        performance
          .getEntriesByType("resource")
          .map(({ name, startTime }) => [new URL(name).pathname.slice(1), startTime])
      ),
      later: [...window.boot.site.later, "xterm.css"],
    }));
    if (wordsAt === null) faults.push("the program's first words never came on the stand-in");
    const cases = [
      ["asked for before the program's first words", later.filter((file) => asked[file] < (wordsAt ?? 0))],
      ["never asked for", later.filter((file) => asked[file] === undefined)],
    ];
    for (const [what, files] of cases)
      if (files.length > 0) faults.push(`of the files for later, these were ${what}: ${files.join(" ")}`);
    if (!later.includes("picture.js"))
      faults.push(`picture.js should be among the files for later: ${later}`);
  });

  await t.check("the-readmes-serving-command", async (faults, open) => {
    // The README's command that serves the site (in "In a browser") serves
    // it as a host should: each file gzipped to a browser that takes it, with
    // its type; and the page runs from it.
    const readme = readFileSync(path.join(t.source, "README.md"), "utf8");
    const command = /^## In a browser\n+```sh\n([^\n]+)\n```/m.exec(readme)?.[1].split("&&").at(-1).trim();
    if (!command?.includes(" build/web/site")) {
      faults.push(`the README should give a command that serves build/web/site: ${command}`);
      return;
    }
    const server = spawn(
      "sh",
      ["-c", `exec ${command.replace(" build/web/site", ` '${t.site}'`)} --port 0`],
      {
        cwd: t.source,
        stdio: ["ignore", "pipe", "ignore"],
      }
    );
    let page;
    try {
      const address = await new Promise((resolve, reject) => {
        let said = "";
        server.stdout.on("data", (data) => {
          said += data;
          const found = /http:\/\/\S+?\//.exec(said);
          if (found) resolve(found[0]);
        });
        server.on("exit", (code) => reject(new Error(`${command} ended (${code}): ${said}`)));
      });
      const files = [
        ["", /^text\/html\b/],
        ["xterm.mjs", /^text\/javascript\b/],
        ["page.js", /^text\/javascript\b/],
        ["linkedlist.wasm", /^application\/wasm$/],
        ["xterm.css", /^text\/css\b/],
        ["manifest.webmanifest", /^application\/manifest\+json\b/],
      ];
      for (const [file, type] of files) {
        const { headers, size } = await got(`${address}${file}`);
        const whole = statSync(path.join(t.site, file || "index.html")).size;
        if (headers["content-encoding"] !== "gzip" || size >= whole)
          faults.push(
            `${file || "the page"} should come gzipped: ${headers["content-encoding"]}, ${size} B of ${whole}`
          );
        if (!type.test(headers["content-type"] ?? ""))
          faults.push(`${file || "the page"} should come as ${type.source}, not ${headers["content-type"]}`);
      }
      page = await open();
      await page.goto(`${address}?program=linkedlist`);
      if (!(await settled(page))) faults.push("the page served so should run the program");
    } finally {
      // The page goes first: it may still fetch what it makes once idle
      // (a command's lines), which a server gone would refuse.
      await page?.close();
      server.kill();
    }
  });

  await t.check("a-line-typed-before-the-picture-is-here", async (faults, open) => {
    // The program's code has come and its menu is on the screen, the
    // picture's code not yet: a line typed waits for it, so that the
    // picture draws the command as it ends.
    const page = await open();
    await page.goto(`${t.address}slow-picture/?program=linkedlist`);
    await until(page, () => window.run?.output.length > 0, null, "the program's menu");
    await page.focus(".xterm-helper-textarea");
    await page.keyboard.type("e 5");
    await page.keyboard.press("Enter");
    await until(
      page,
      () => document.querySelector(".xterm-rows").textContent.includes("e 5"),
      null,
      "the line typed, echoed"
    );
    if (await page.evaluate(() => window.run.handedAt !== undefined))
      faults.push("the line should wait for the picture");
    await page.evaluate(() => fetch("/slow-picture/release"));
    await settled(page);
    await until(
      page,
      () => document.getElementById("step").textContent.startsWith("Step 2 of 2: e 5"),
      null,
      "the picture should draw the command"
    );
    await page.keyboard.press("Control+D");
    await ended(page);
    faults.push(...t.asModelSays(await runOf(page), "linkedlist", "e 5\n"));
  });

  await t.check("runs-without-the-picture", async (faults, open) => {
    // The picture's code comes once the program's has: where it cannot, the
    // program runs on without it, and the page says why and offers Retry.
    const page = await open({ failing: true });
    await page.goto(`${t.address}without-picture/?program=linkedlist`);
    await settled(page);
    await until(
      page,
      () => document.getElementById("note").textContent.startsWith("The picture of the list cannot be drawn"),
      null,
      "the page should say that the picture cannot be drawn"
    );
    const note = await page.textContent("#note");
    if (!note.includes("picture.js is missing from the site."))
      faults.push(`the page should name the file missing: "${note}"`);
    if (!(await page.isVisible("#note button:text-is('Retry')"))) faults.push("the page should offer Retry");
    if ((await page.isEnabled("#save-svg")) || (await page.isEnabled("#save-png")))
      faults.push("Save SVG and Save PNG should stay disabled");
    await page.focus(".xterm-helper-textarea");
    for (const line of ["e 5", "t"]) {
      await page.keyboard.type(line);
      await page.keyboard.press("Enter");
    }
    await page.keyboard.press("Control+D");
    await ended(page);
    faults.push(...t.asModelSays(await runOf(page), "linkedlist", "e 5\nt\n"));
  });

  await t.check("runs-without-the-source", async (faults, open) => {
    // Where the program's source cannot be had, the note says so, and the
    // steps go on without their lines.
    const page = await open({ failing: true });
    await page.goto(`${t.address}without-source/?program=linkedlist`);
    await settled(page);
    await until(
      page,
      () => document.getElementById("note").textContent !== "",
      null,
      "the page should say that the source is missing"
    );
    const note = await page.textContent("#note");
    if (
      note !==
      "The program's source could not be had, so the steps show no lines of it: linkedlist/LinkedList.cpp is missing from the site."
    ) {
      faults.push(`the note should say that the source could not be had: "${note}"`);
    }
    await page.focus(".xterm-helper-textarea");
    await page.keyboard.type("e 5");
    await page.keyboard.press("Enter");
    await settled(page);
    await until(
      page,
      () => document.getElementById("step").textContent.startsWith("Step 2 of 2: e 5"),
      null,
      "the picture of e 5"
    );
    await page.click("#previous-write");
    const shown = await page.evaluate(() => ({
      write: document.getElementById("write").textContent,
      line: document.querySelector("#source-code .current")?.textContent ?? null,
    }));
    if (!/^Write \d+ of \d+$/.test(shown.write) || shown.line !== null)
      faults.push(`the steps should go on, without lines: ${JSON.stringify(shown)}`);
  });

  // Where the page cannot start: what it must say, and what it offers:
  // Retry where the site failed it, Start again where the program did,
  // nothing where there is nothing to try again.
  const failures = [
    [
      "opened from a file",
      () => pathToFileURL(path.join(t.site, "index.html")).href,
      /served? .*over HTTP, for example with python3 -m http\.server/,
      null,
    ],
    [
      "served with the wrong type",
      () => `${t.address}wrong-type/`,
      /sends page\.js as application\/octet-stream: it must send \.mjs and \.js files as JavaScript/,
      "#retry",
    ],
    ["a file missing", () => `${t.address}without-xterm/`, /xterm\.mjs is missing from the site\./, "#retry"],
    [
      "the terminal's style missing",
      () => `${t.address}without-css/`,
      /xterm\.css is missing from the site\./,
      "#retry",
    ],
    [
      "the program's code missing",
      () => `${t.address}without-wasm/`,
      /linkedlist\.wasm is missing from the site\./,
      "#retry",
    ],
    [
      "the folder without its slash",
      () => `${t.address}hosted/site`,
      /page\.js is missing from the site\. The address should end with a slash: open \/hosted\/site\/ instead\./,
      "#retry",
    ],
    [
      "an unknown program",
      () => `${t.address}?program=foo`,
      new RegExp(
        `There is no program named “foo” here: pick ${t.programs.map(({ name }) => name).join(" or ")} above\\.`
      ),
      null,
    ],
    [
      "a module that cannot be started",
      () => `${t.address}?program=linkedlist_failing_start`,
      /linkedlist_failing_start could not be started: /,
      "#again",
    ],
    [
      "a module built for another contract",
      () => `${t.address}?program=linkedlist_other_contract`,
      /^The program could not be started: its module was not built for this page's contract: the checksum of its contract is 0x[0-9a-f]{8}, of the page's 0x[0-9a-f]{8}\. Reloading the page may help\.$/,
      "#retry",
    ],
  ];
  for (const [what, url, words, offered] of failures) {
    await t.check(`cannot-start.${what.replaceAll(" ", "-").replaceAll("'", "")}`, async (faults, open) => {
      const page = await open({ failing: true });
      await page.goto(url());
      try {
        await page.waitForFunction(
          (source) => new RegExp(source).test(document.getElementById("status").textContent),
          words.source,
          { timeout: 30_000 }
        );
      } catch {
        faults.push(`the page should say why: ${words}, it says "${await page.textContent("#status")}"`);
      }
      for (const button of ["#retry", "#again"]) {
        if ((await page.isVisible(button)) !== (button === offered)) {
          faults.push(
            button === offered
              ? `the page should offer ${button.slice(1)}`
              : `the page should not offer ${button.slice(1)}`
          );
        }
      }
      if (offered !== "#again" && (await page.isVisible("#terminal")))
        faults.push("the page should show no terminal");
      if (await page.isVisible("#loading")) faults.push("the bar of bytes loaded should go");
      if (await page.$("#picture svg")) faults.push("the page should draw no picture");
    });
  }
  await t.check("cannot-start.another-contract-is-not-run", async (faults, open) => {
    // The module that speaks another contract is stopped before its main:
    // none of its writes reaches the page.
    const page = await open({ failing: true });
    await page.goto(`${t.address}?program=linkedlist_other_contract`);
    await until(
      page,
      () => document.body.classList.contains("failed"),
      null,
      "the page should say it cannot start"
    );
    const writes = await page.evaluate(() => window.run.writes(0, 100));
    if (writes?.length !== 0)
      faults.push(
        `the program should not have run: ${writes?.length ?? "some"} of its writes reached the page`
      );
  });

  // The module's contract() against the page's, on modules made here: the
  // words of the page's table, one changed, or a function left out.
  const entry = (name) => TABLE.findIndex((word) => word.name === name);
  const changed = (name, by) => TABLE.map(({ value }, i) => (i === entry(name) ? value + by : value));
  const said = (name, by) =>
    `${name} is ${TABLE[entry(name)].value + by} there, ${TABLE[entry(name)].value} here`;
  const contracts = [
    ["the page's own", {}, []],
    [
      "another checksum",
      { words: changed("the checksum", 1) },
      [/^the checksum of its contract is 0x[0-9a-f]{8}, of the page's 0x[0-9a-f]{8}$/],
    ],
    ["a longer note", { words: changed("the size of a note", 4) }, [said("the size of a note", 4)]],
    [
      "a record's link moved",
      { words: changed("the offset of record.next", -4) },
      [said("the offset of record.next", -4)],
    ],
    ["no traceFlush", { without: ["_traceFlush"] }, ["the module has no traceFlush"]],
    ["no contract", { without: ["_contract"] }, ["the module has no contract"]],
    ["no traceSite on the page", { without: ["traceSite"] }, ["the page has no traceSite"]],
  ];
  await t.check("contract-faults", async (faults, open) => {
    const page = await open({ program: "linkedlist" });
    for (const [what, made, expected] of contracts) {
      const got = await page.evaluate(async ({ words, without = [] }) => {
        const { contractFaults } = await import("./memory.js");
        const { CALLS, EXPORTS, TABLE: table } = await import("./contract.js");
        const module = { HEAPU32: Uint32Array.from(words ?? table.map(({ value }) => value)) };
        for (const name of Object.keys(CALLS)) module[name] = () => {};
        for (const name of Object.keys(EXPORTS)) module[`_${name}`] = () => 0; // contract() at address 0
        for (const name of without) delete module[name];
        return contractFaults(module);
      }, made);
      const matches =
        got.length === expected.length &&
        expected.every((fault, i) => (fault instanceof RegExp ? fault.test(got[i]) : fault === got[i]));
      if (!matches)
        faults.push(
          `${what}: the faults should be ${expected.join("; ") || "none"}, not ${got.join("; ") || "none"}`
        );
    }
  });
  await t.check("cannot-start.retry-loads-again", async (faults, open) => {
    const page = await open({ failing: true });
    await page.goto(`${t.address}without-wasm/`);
    await until(page, () => !document.getElementById("retry").hidden, null, "Retry");
    await Promise.all([page.waitForNavigation({ timeout: 30_000 }), page.click("#retry")]);
    await until(
      page,
      () => /missing/.test(document.getElementById("status").textContent),
      null,
      "after Retry the page should try again"
    );
  });
}

// The session as a whole: copied and saved from the run's own record, its
// input saved, shared by a link and opened from a file, each run again
// one line at a time; and a link's lines are only ever text.
import { readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { deflateRawSync } from "node:zlib";
import { ended, enter, fromSession, paste, runOf, settled, until } from "../harness.mjs";

// What the page downloads when a button of the Session menu is clicked.
async function saved(page, button) {
  const [download] = await Promise.all([
    page.waitForEvent("download", { timeout: 30_000 }),
    fromSession(page, button),
  ]);
  return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
}

// The session as the page should keep it when lines are pasted at the
// first prompt: the first menu, the lines, then what the program wrote for
// them, as a terminal that echoes shows it.
function pastedSession(t, program, lines) {
  const menu = t.model(program, "").output.subarray(0, -1).toString("utf8");
  const output = t.model(program, lines).output.subarray(0, -1).toString("utf8"); // the program still waits
  return menu + lines + output.slice(menu.length);
}

// Waits until a shared session has been run to its end, one line at a
// time, and the program waits for more.
async function replayed(page, lines) {
  await until(
    page,
    (count) =>
      document.getElementById("replay-words").textContent.startsWith(`Line ${count} of ${count}`) &&
      window.run.waiting,
    lines,
    "the shared session should be run to its end"
  );
}

export default async function session(t) {
  await t.check(
    "session.copy-and-save-the-whole-session",
    async (faults, open) => {
      // After 3,000 nodes and t, more than the terminal keeps: all of it.
      const page = await open({ program: "linkedlist" });
      const lines = [...Array.from({ length: 3000 }, (_, i) => `e ${i}\n`), "t\n"];
      await paste(page, lines.join(""));
      await until(
        page,
        () => window.run.waiting && document.getElementById("step").textContent.startsWith("Step 3,002"),
        null,
        "3,000 nodes and t",
        120_000
      );
      const expected = pastedSession(t, "linkedlist", lines.join(""));
      await page.evaluate(() => navigator.clipboard.writeText(""));
      await fromSession(page, "#copy");
      await until(
        page,
        () => navigator.clipboard.readText().then((text) => text !== ""),
        null,
        "Copy session should copy"
      );
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      if (copied !== expected) {
        faults.push(
          `Copy session should copy the whole session: ${copied.length} characters, not ${expected.length}; ` +
            `it begins ${JSON.stringify(copied.slice(0, 40))}, ends ${JSON.stringify(copied.slice(-40))}`
        );
      }
      const text = await saved(page, "#save-session");
      if (text.name !== "linkedlist-session.txt" || text.bytes.toString("utf8") !== expected) {
        faults.push(
          `Save session should download the whole session as text: ${text.name}, ${text.bytes.length} bytes`
        );
      }
      // The lines typed, byte for byte: given to the program, they run the same way.
      const input = await saved(page, "#save-input");
      if (input.bytes.toString("utf8") !== lines.join(""))
        faults.push(`Save input should download the lines typed: ${input.bytes.length} bytes`);
    },
    240_000
  );

  await t.check("session.shared-by-a-link", async (faults, open) => {
    const page = await open({ program: "linkedlist" });
    const lines = ["e 1\n", "e 2\n", "i\n", "t\n"];
    for (const line of lines) await enter(page, line.trim());
    await fromSession(page, "#share");
    await until(
      page,
      () => document.getElementById("share-link").value !== "",
      null,
      "Share should show a link"
    );
    const link = await page.inputValue("#share-link");
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    if (copied !== link || !/#lines=[A-Za-z0-9_-]+$/.test(link))
      faults.push(`the link should be copied and end with its lines: ${link}`);
    const picture = await page.textContent("#picture-words");
    // Opened elsewhere: the program runs on the lines, one at a time with
    // Next, then the rest with Run to end; then the learner types on.
    const other = await open();
    await other.goto(link);
    await settled(other);
    await until(
      other,
      () => !document.getElementById("replay").hidden,
      null,
      "the shared session should be offered line by line"
    );
    await other.focus("#replay-next");
    await other.keyboard.press("Enter");
    await until(
      other,
      () =>
        document.getElementById("replay-words").textContent.startsWith("Line 1 of 4") && window.run.waiting,
      null,
      "Next should hand over the first line"
    );
    await until(
      other,
      () => document.activeElement?.id === "replay-next" && !document.activeElement.disabled,
      null,
      "with lines left, Next should keep the focus"
    );
    const first = await runOf(other);
    faults.push(
      ...t.compare(
        { ...first, status: null },
        t.model("linkedlist", "e 1\n").output.subarray(0, -1),
        null,
        "after Next"
      )
    );
    await other.click("#replay-all");
    await replayed(other, 4);
    await until(
      other,
      () => document.activeElement?.classList.contains("xterm-helper-textarea"),
      null,
      "once Run to end has handed the last line, the terminal should have the focus"
    );
    if ((await other.textContent("#picture-words")) !== picture)
      faults.push(
        `the shared session should draw the same picture: "${await other.textContent("#picture-words")}"`
      );
    await other.focus(".xterm-helper-textarea");
    await enter(other, "e 3");
    await other.keyboard.press("Control+D");
    await ended(other);
    faults.push(...t.asModelSays(await runOf(other), "linkedlist", `${lines.join("")}e 3\n`));
    const screen = await other.evaluate(() => document.querySelector(".xterm-rows").textContent);
    if (!screen.includes(t.prompted("linkedlist", "t")))
      faults.push("the terminal should show each line of the shared session as typed");
  });

  await t.check("session.links-damaged-or-too-long", async (faults, open) => {
    // A fragment that does not unpack, or that would unpack to more than a
    // session may hold: said, and the program starts plainly.
    const fragment = (text) => deflateRawSync(text).toString("base64url");
    const damaged = "The link is damaged: its session could not be unpacked. The program starts without it.";
    const tooLong = (most) =>
      `The link's session is too long to run: it holds more than ${most}, the most the page runs. ` +
      "The program starts without it.";
    const cases = [
      ["not*base64", damaged],
      ["abcd", damaged],
      [fragment("e 1\n").slice(0, -2), damaged],
      [fragment("t\n".repeat(5_000_000)), tooLong("100,000 lines")], // some 10 KB
      [fragment("x".repeat(2_000_000)), tooLong("1 MB")],
    ];
    for (const [lines, said] of cases) {
      const page = await open({ failing: true });
      await page.goto(`${t.address}?program=linkedlist#lines=${lines}`);
      await settled(page);
      await until(
        page,
        () => document.getElementById("note").textContent !== "",
        null,
        "the page should say what is wrong with the link"
      );
      const note = await page.textContent("#note");
      if (note !== said)
        faults.push(
          `a link of ${lines.length.toLocaleString("en")} characters: "${said}"`,
          `  it says "${note}"`
        );
      if (!(await page.isHidden("#replay")))
        faults.push("a link that cannot be run should start the program plainly");
    }
    // A long one that can: its count with its thousands marked.
    const page = await open();
    await page.goto(`${t.address}?program=linkedlist#lines=${fragment("t\n".repeat(1500))}`);
    await settled(page);
    await until(
      page,
      () => !document.getElementById("replay").hidden,
      null,
      "the shared session should be offered"
    );
    const words = await page.textContent("#replay-words");
    if (words !== "A shared session: 1,500 lines to run, one at a time.")
      faults.push(`the lines to run should be counted: "${words}"`);
    // A file is held to the same.
    const file = path.join(tmpdir(), "long.in");
    writeFileSync(file, "t\n".repeat(100_001));
    await page.setInputFiles("#open", file);
    await until(
      page,
      () => document.getElementById("note").textContent !== "",
      null,
      "the page should say the file is too long"
    );
    const note = await page.textContent("#note");
    if (
      note !==
      "The file long.in is too long to run: it holds more than 100,000 lines, the most the page runs."
    ) {
      faults.push(`a file too long should be said so: "${note}"`);
    }
    if ((await page.textContent("#replay-words")) !== words)
      faults.push("a file too long should not be opened");
  });

  await t.check("session.start-again-stops-the-replay", async (faults, open) => {
    // A shared session whose third line ends the program: Start again
    // runs the program afresh, and none of the lines left goes to it.
    const page = await open();
    const lines = "e 1\ne 2\nq\ni\nt\ne 3\ne 4\ne 5\ne 6\nt\n";
    await page.goto(`${t.address}?program=linkedlist#lines=${deflateRawSync(lines).toString("base64url")}`);
    await settled(page);
    await page.click("#replay-all");
    await ended(page);
    await until(
      page,
      () => document.getElementById("replay-words").textContent === "Line 3 of 10 handed over.",
      null,
      "the replay should stop where the program ended"
    );
    await page.click("#again");
    await until(
      page,
      () => window.run.status === null && window.run.waiting,
      null,
      "Start again should start the program"
    );
    const replay = await page.evaluate(() => ({
      words: document.getElementById("replay-words").textContent,
      next: document.getElementById("replay-next").disabled,
      all: document.getElementById("replay-all").disabled,
    }));
    if (
      replay.words !== "The replay of a shared session stopped at line 3 of 10: the program started again." ||
      !replay.next ||
      !replay.all
    ) {
      faults.push(`Start again should stop the replay, and say so: ${JSON.stringify(replay)}`);
    }
    faults.push(
      ...t.compare(
        { ...(await runOf(page)), status: null },
        t.model("linkedlist", "").output.subarray(0, -1),
        null,
        "after Start again"
      )
    );
  });

  await t.check("session.too-long-to-share", async (faults, open) => {
    // Many lines that do not compress well: no link, and Save input offered.
    const page = await open({ program: "linkedlist" });
    const lines = Array.from({ length: 2500 }, (_, i) => `e ${(i * 7919) % 100003}\n`).join("");
    await paste(page, lines);
    await until(
      page,
      () => window.run.waiting && document.getElementById("step").textContent.startsWith("Step 2,501"),
      null,
      "2,500 lines"
    );
    await fromSession(page, "#share");
    await until(
      page,
      () => document.getElementById("note").textContent.includes("more than 8,000"),
      null,
      "Share should say the link would be too long"
    );
    if (await page.isVisible("#shared")) faults.push("no link should be shown");
    const [download] = await Promise.all([
      page.waitForEvent("download", { timeout: 30_000 }),
      page.click("#note button"),
    ]);
    if (readFileSync(await download.path(), "utf8") !== lines)
      faults.push("the note's Save input should save the lines typed");
  });

  await t.check("session.opened-from-a-file", async (faults, open) => {
    const file = path.join(tmpdir(), "lines-typed.in");
    writeFileSync(file, "e 5\ne 6\nt\n");
    const page = await open({ program: "linkedlist" });
    await page.setInputFiles("#open", file);
    await until(
      page,
      () => !document.getElementById("replay").hidden,
      null,
      "the file should be offered line by line"
    );
    await page.click("#replay-all");
    await replayed(page, 3);
    faults.push(
      ...t.compare(
        { ...(await runOf(page)), status: null },
        t.model("linkedlist", "e 5\ne 6\nt\n").output.subarray(0, -1),
        null,
        "after the file"
      )
    );
    // Dropped on the page, dragged there as the browser drags a file: the same.
    const dropped = path.join(tmpdir(), "dropped.in");
    writeFileSync(dropped, "e 9\n");
    const mouse = await page.context().newCDPSession(page);
    for (const type of ["dragEnter", "dragOver", "drop"]) {
      await mouse.send("Input.dispatchDragEvent", {
        type,
        x: 300,
        y: 300,
        data: { items: [], files: [dropped], dragOperationsMask: 1 },
      });
    }
    await until(
      page,
      () => document.getElementById("replay-words").textContent.startsWith("The file dropped.in"),
      null,
      "a file dropped on the page should be offered line by line"
    );
    await page.click("#replay-next");
    await replayed(page, 1);
    faults.push(
      ...t.compare(
        { ...(await runOf(page)), status: null },
        t.model("linkedlist", "e 9\n").output.subarray(0, -1),
        null,
        "after the file dropped"
      )
    );
  });

  await t.check("session.lines-are-only-text", async (faults, open) => {
    // A link whose lines hold markup and a script: typed, and nothing runs.
    const page = await open({ program: "linkedlist" });
    const lines = [
      "<img src=x onerror=window.hacked=1>\n",
      "</script><script>window.hacked=2</script>\n",
      "javascript:window.hacked=3\n",
      "e 1\n",
    ];
    for (const line of lines) await enter(page, line.trim());
    await fromSession(page, "#share");
    await until(
      page,
      () => document.getElementById("share-link").value !== "",
      null,
      "Share should show a link"
    );
    const link = await page.inputValue("#share-link");
    const other = await open();
    let dialogs = 0;
    other.on("dialog", (dialog) => {
      dialogs += 1;
      dialog.dismiss();
    });
    await other.goto(link);
    await settled(other);
    await until(
      other,
      () => !document.getElementById("replay").hidden,
      null,
      "the shared session should be offered"
    );
    await other.click("#replay-all");
    await replayed(other, 4);
    // xterm.js draws the lines a little after the program waits, and the
    // log shows them at the next frame: both are waited for.
    try {
      await until(
        other,
        ({ logged, screened }) => {
          const log = [...document.querySelectorAll("#said p")].map((line) => line.textContent).join("\n");
          const screen = document.querySelector(".xterm-rows").textContent;
          return logged.every((line) => log.includes(line)) && screen.includes(screened);
        },
        {
          logged: ["<img src=x onerror=window.hacked=1>", "</script><script>window.hacked=2</script>"],
          screened: "</script><script>",
        },
        "the lines should be shown as typed text, in the terminal and the log"
      );
    } catch (error) {
      faults.push(error.message);
    }
    const found = await other.evaluate(() => ({
      hacked: window.hacked ?? null,
      images: document.querySelectorAll("img").length,
      policy: document.querySelector("meta[http-equiv=Content-Security-Policy]")?.content ?? "",
    }));
    if (found.hacked !== null || found.images !== 0 || dialogs !== 0)
      faults.push(
        `nothing of the lines should run: ${JSON.stringify(found.hacked)}, ${found.images} images, ${dialogs} dialogs`
      );
    // Should markup get in, no script of it may run: scripts come only from the site's files and its one inline script.
    const scripts = /(?:^|;)\s*script-src ([^;]*)/.exec(found.policy)?.[1].trim().split(/\s+/) ?? [];
    if (
      scripts.length === 0 ||
      scripts.some(
        (source) =>
          !["'self'", "'wasm-unsafe-eval'"].includes(source) && !/^'sha256-[A-Za-z0-9+/=]+'$/.test(source)
      )
    ) {
      faults.push(`the page's policy should let no other script run: ${found.policy}`);
    }
    faults.push(
      ...t.compare(
        { ...(await runOf(other)), status: null },
        t.model("linkedlist", lines.join("")).output.subarray(0, -1),
        null,
        "after the shared lines"
      )
    );
  });
}

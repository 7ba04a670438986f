// What a screen reader is given: each line typed after the prompt it
// answers, then what the program wrote, a menu that comes again named in
// a few words; a short sentence of what a command did, with the whole list
// in the figure's description; the status as a live region; a name for
// every stop of the Tab key; and, where the picture's panel is short, its
// switch: every view's button, the one shown pressed, and what it shows.
import { enter, paste, until } from "../harness.mjs";

// The entries of the log in the accessibility tree.
function logOf(tree) {
  const lines = tree.split("\n");
  const start = lines.findIndex(
    (line) => line.trim() === '- log "What was typed and what the program wrote":'
  );
  const indent = (line) => line.length - line.trimStart().length;
  const log = [];
  for (let i = start + 1; start >= 0 && i < lines.length && indent(lines[i]) > indent(lines[start]); i += 1) {
    log.push(
      lines[i]
        .trim()
        .replace(/^- paragraph: /, "")
        .replace(/^"(.*)"$/, "$1")
    );
  }
  return log;
}

export default async function reader(t) {
  await t.check("screen-reader.the-log", async (faults, open) => {
    const page = await open({ program: "linkedlist" });
    await enter(page, "e 5");
    await enter(page, "t");
    const prompt = t.prompted("linkedlist").trim();
    // The page fills the log as the program's lines come: once they are
    // there, the tree holds them.
    await until(
      page,
      (last) => {
        const lines = [...document.querySelectorAll("#said p")].map((line) => line.textContent.trim());
        return lines.includes("Element 1   5") && lines.at(-1) === last;
      },
      prompt,
      "the log should hold the listing and end with the prompt"
    );
    const log = logOf(await page.locator("body").ariaSnapshot());
    const menu = t.texts.linkedlist.menu
      .split("\n")
      .map((line) => line.trim().replace(/\s+/g, " "))
      .filter((line) => line !== "");
    const number = t.texts.linkedlist.prompts.number.trim();
    const expected = [
      ...menu.slice(0, -1),
      `${prompt} e 5`,
      number,
      "(the menu again)",
      `${prompt} t`,
      "Element 1 5",
      "(the menu again)",
      prompt,
    ];
    if (log.join(" | ") !== expected.join(" | ")) {
      faults.push(`the log should read ${expected.join(" | ")}`, `  it reads ${log.join(" | ")}`);
    }
    const tree = await page.locator("body").ariaSnapshot();
    if (!/- status: linkedlist is running\./.test(tree))
      faults.push("the status line should be a live region that says the program runs");
  });

  await t.check("screen-reader.sentences-stay-short", async (faults, open) => {
    const page = await open({ program: "linkedlist" });
    // Numbers of ten digits, then a reversal, whose sentence of the values
    // it changed would run long.
    for (const [n, then] of [
      [200, ""],
      [1000, "i\n"],
    ]) {
      await paste(page, Array.from({ length: n }, (_, i) => `e ${2147483647 - i}\n`).join("") + then);
      await until(
        page,
        (count) =>
          window.run.waiting &&
          document.getElementById("step").textContent.includes(` of ${count.toLocaleString("en")}`),
        n === 200 ? 201 : 1202,
        `the picture after ${n} lines`
      );
      const said = await page.textContent("#picture-said");
      const described = await page.textContent("#picture-words");
      if (said.length > 210)
        faults.push(`after ${n} lines the live sentence should be short: ${said.length} characters`);
      const total = n === 200 ? "200" : "1,200";
      if (!described.includes(`The list holds ${total} nodes`))
        faults.push(`the figure's description should hold the list: "${described.slice(0, 80)}"`);
    }
    const live = await page.evaluate(() =>
      [...document.querySelectorAll("[role=status], [role=log], [aria-live]")].map((region) => region.id)
    );
    if (!live.includes("picture-said") || live.includes("picture-words"))
      faults.push(`the sentence is live, the description is read on request: ${live}`);
  });

  await t.check("screen-reader.every-tab-stop-named", async (faults, open) => {
    const page = await open({ program: "linkedlist" });
    await enter(page, "e 1");
    await page.evaluate(() => {
      // from the top of the page
      const top = document.querySelector(".app");
      top.tabIndex = -1;
      top.focus();
    });
    // Each stop's name as the browser gives it to a screen reader.
    const tree = await page.context().newCDPSession(page);
    const names = [];
    for (let i = 0; i < 40; i += 1) {
      await page.keyboard.press("Tab");
      const stop = await page.evaluate(() => {
        const element = document.activeElement;
        if (!element || element === document.body) return null;
        return {
          tag: element.tagName,
          id: element.id || element.className,
          terminal: document.getElementById("terminal").contains(element),
        };
      });
      if (stop === null) break;
      const { result } = await tree.send("Runtime.evaluate", { expression: "document.activeElement" });
      const { node } = await tree.send("DOM.describeNode", { objectId: result.objectId });
      const { nodes } = await tree.send("Accessibility.getPartialAXTree", {
        backendNodeId: node.backendNodeId,
        fetchRelatives: false,
      });
      stop.name = (nodes[0]?.name?.value ?? "").trim();
      names.push(stop);
      if (stop.terminal) {
        await page.keyboard.press("Escape"); // and Tab leaves it
      }
    }
    const unnamed = names.filter((stop) => stop.name === "");
    if (names.length < 8)
      faults.push(`Tab should reach the page's controls: ${names.map((stop) => stop.id).join(", ")}`);
    if (unnamed.length > 0)
      faults.push(`every stop of the Tab key should have a name: ${JSON.stringify(unnamed)}`);
  });

  await t.check("screen-reader.the-switch-says-what-it-shows", async (faults, open) => {
    // A window too short for the picture and the code at once (1280 x 800
    // at 200%): stepping a command, each view of the switch in turn.
    const page = await open({ program: "linkedlist", viewport: { width: 640, height: 400 } });
    for (const line of ["e 10", "e 20", "e 30"]) await enter(page, line);
    await page.click("#previous-write");
    await until(page, () => /^Write \d/.test(document.getElementById("write").textContent), null, "a write");
    // Each case: the button pressed (none at first), the view's name, what
    // the tree then holds of the panel, and what it does not.
    const FIGURE = '- figure "The list in memory"';
    const STEPS = `- group "The command's steps"`;
    // The last write of e 30 is made in the node's setNext, whose file the
    // panel shows.
    const CODE = '- region "linkedlist/Node.cpp:';
    const cases = [
      [null, "Picture", [FIGURE, '- button "Previous write"'], [STEPS, CODE]],
      ["#show-code", "Code", [CODE, '- button "Next write"'], [FIGURE, STEPS]],
      [
        "#show-controls",
        "Controls",
        [STEPS, '- button "Next step"', '- slider "Step of the command"'],
        [FIGURE, CODE],
      ],
      ["#show-picture", "Picture", [FIGURE], [STEPS, CODE]],
    ];
    for (const [button, view, holds, lacks] of cases) {
      if (button) await page.click(button);
      await until(
        page,
        (pressed) => document.querySelector(".views [aria-pressed=true]")?.textContent === pressed,
        view,
        `${view} pressed`
      );
      const tree = (await page.locator("#list").ariaSnapshot())
        .split("\n")
        .map((line) => line.trim().replace(/^- '/, "- ")); // YAML quotes a name with a colon
      const at = tree.indexOf('- group "Shown beside the buttons":');
      const buttons = tree.slice(at + 1, at + 4);
      const expected = ["Picture", "Code", "Controls"].map(
        (name) => `- button "${name}"${name === view ? " [pressed]" : ""}`
      );
      if (JSON.stringify(buttons) !== JSON.stringify(expected))
        faults.push(
          `with ${view} shown, the switch should read ${expected.join(", ")}: ${buttons.join(", ")}`
        );
      const missing = holds.filter((part) => !tree.some((line) => line.startsWith(part)));
      const extra = lacks.filter((part) => tree.some((line) => line.startsWith(part)));
      if (missing.length > 0 || extra.length > 0)
        faults.push(
          `with ${view} shown, a screen reader should have what it shows, and not the rest: ` +
            `missing ${JSON.stringify(missing)}, given ${JSON.stringify(extra)}`
        );
      // The button of what is shown, heard but not seen, is no stop of Tab:
      // the panel's stops, from its first.
      const stops = await page.evaluate(() => {
        const list = document.getElementById("list");
        const first = [...list.querySelectorAll("button, [tabindex], input, select")].find(
          (element) => element.getClientRects().length > 0 && element.tabIndex >= 0 && !element.disabled
        );
        first?.focus();
        return first?.id ?? "";
      });
      const seen = [stops];
      for (let i = 0; i < 20; i += 1) {
        await page.keyboard.press("Tab");
        const id = await page.evaluate(() =>
          document.getElementById("list").contains(document.activeElement) ? document.activeElement.id : null
        );
        if (id === null) break;
        seen.push(id);
      }
      const pressed = await page.evaluate(() => document.querySelector(".views [aria-pressed=true]").id);
      if (seen.includes(pressed) || seen.length < 3)
        faults.push(`with ${view} shown, Tab should stop on the panel's controls, not #${pressed}: ${seen}`);
    }
  });
}

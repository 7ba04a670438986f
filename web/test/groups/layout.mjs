// The terminal and the picture in view together, at the sizes people use
// (phones either way up, windows zoomed to 200%), and the line being typed
// whole on the screen as the window changes; and at every size from a
// small phone to a projector, while one steps through a command's writes,
// what changed, the step buttons and the line of code in view together
// (or the code one press of the panel's switch away), nothing over
// anything, and a focus ring that shows whole; where the window is too
// short for the terminal as well (zoomed to 400%), the terminal one press
// of the Terminal button away.
import { enter, until } from "../harness.mjs";

const SIZES = [
  ["a phone upright", 390, 844, true],
  ["a phone on its side", 844, 390, true],
  ["1280 x 800 at 200%", 640, 400, false],
  ["1920 x 1080 at 200%", 960, 540, false],
];

// Where the prompt's row and the picture stand in the viewport, and
// whether the page has scrolled at all.
export function inView(page, prompt) {
  return page.evaluate((text) => {
    const rows = [...document.querySelectorAll(".xterm-rows > div")];
    const screen = document.querySelector(".xterm-screen").getBoundingClientRect();
    const row = rows.findLastIndex((div) => div.textContent.replace(/\u00a0/g, " ").includes(text));
    const height = screen.height / rows.length;
    const top = screen.top + row * height;
    const picture = document.querySelector("#picture svg")?.getBoundingClientRect();
    const shown = picture ? Math.min(picture.bottom, innerHeight) - Math.max(picture.top, 0) : 0;
    return {
      prompt: row >= 0 && top >= 0 && top + height <= innerHeight,
      picture: Math.round(shown),
      focused: document.getElementById("terminal").contains(document.activeElement),
      scrolled:
        window.scrollY + document.querySelector(".app").scrollTop + document.scrollingElement.scrollTop,
    };
  }, prompt);
}

// The typed line as the screen shows it: the rows from the one where it
// starts, joined.
function typedLine(page, prompt) {
  return page.evaluate((text) => {
    const rows = [...document.querySelectorAll(".xterm-rows > div")].map((div) =>
      div.textContent.replace(/\u00a0/g, " ")
    );
    const start = rows.findLastIndex((row) => row.startsWith(text));
    return start < 0 ? null : rows.slice(start).join("").trimEnd().slice(text.length);
  }, prompt);
}

// The sizes stepped at, as CSS pixels: a zoomed window is a smaller
// viewport at a greater scale; an on-screen keyboard up, a shorter one.
const STEPPING = [
  { what: "a small phone", width: 320, height: 480, touch: true, scale: 2 },
  { what: "a 4-inch phone", width: 320, height: 568, touch: true, scale: 2 },
  { what: "a phone of 360 x 740", width: 360, height: 740, touch: true, scale: 3 },
  { what: "a phone upright", width: 390, height: 844, touch: true, scale: 3 },
  { what: "a phone with its keyboard up", width: 390, height: 470, touch: true, scale: 3 },
  { what: "a phone on its side", width: 844, height: 390, touch: true, scale: 3 },
  { what: "a phone of 640 x 320 on its side", width: 640, height: 320, touch: true, scale: 2 },
  { what: "a 4-inch phone on its side", width: 568, height: 320, touch: true, scale: 2 },
  { what: "a small phone on its side at 200%", width: 342, height: 192, touch: true, scale: 4 },
  { what: "a tablet upright", width: 768, height: 1024, touch: true, scale: 2 },
  { what: "1366 x 768 at 200%", width: 683, height: 384, scale: 2 },
  { what: "1280 x 800 at 200%", width: 640, height: 400, scale: 2 },
  { what: "1920 x 1080 at 200%", width: 960, height: 540, scale: 2 },
  { what: "1920 x 1080 at 400%", width: 480, height: 270, scale: 4 },
  { what: "1280 x 800 at 400%", width: 320, height: 200, scale: 4 },
  { what: "a laptop", width: 1366, height: 768 },
  { what: "a projector", width: 1920, height: 1080 },
  { what: "a large projector", width: 2560, height: 1440 },
];

// What the page shows of each part that stepping needs, within the
// visual viewport and every box that clips it: for the step buttons, the
// write count, the change the picture marks (the first of those it
// marks), the line of code marked, the figure, the terminal, the buttons'
// row and the source panel, the box as seen (null where nothing of it is),
// and whether all of it is seen; whether the panel's switch is shown, the
// command's step controls and the switch's Controls as seen, the
// Terminal button as seen, the cursor's label where it runs past the
// picture's edge, and what the page has scrolled.
function seenWhileStepping(page) {
  return page.evaluate(() => {
    const viewport = visualViewport;
    const seen = (element) => {
      if (!element || element.getClientRects().length === 0) return null;
      const box = element.getBoundingClientRect();
      let [left, top, right, bottom] = [box.left, box.top, box.right, box.bottom];
      const clip = (l, t, r, b) => {
        [left, top, right, bottom] = [
          Math.max(left, l),
          Math.max(top, t),
          Math.min(right, r),
          Math.min(bottom, b),
        ];
      };
      clip(
        viewport.offsetLeft,
        viewport.offsetTop,
        viewport.offsetLeft + viewport.width,
        viewport.offsetTop + viewport.height
      );
      for (let up = element.parentElement; up; up = up.parentElement) {
        // An SVG within an SVG (a line's chain inside its pointers) has no
        // box of its own to clip by: it is drawn as wide as the one around it.
        if (up instanceof SVGElement && up.ownerSVGElement) continue;
        if (getComputedStyle(up).overflow === "visible") continue;
        const outer = up.getBoundingClientRect();
        clip(
          outer.left + up.clientLeft,
          outer.top + up.clientTop,
          outer.left + up.clientLeft + up.clientWidth,
          outer.top + up.clientTop + up.clientHeight
        );
      }
      if (right <= left || bottom <= top) return null;
      const whole =
        left <= box.left + 0.5 &&
        top <= box.top + 0.5 &&
        right >= box.right - 0.5 &&
        bottom >= box.bottom - 0.5;
      return {
        left: Math.round(left),
        top: Math.round(top),
        right: Math.round(right),
        bottom: Math.round(bottom),
        whole,
      };
    };
    const marks = ["[data-written]", ".link.set", "[data-change]", ".removed", ".cursor.moved"];
    const change = marks.map((mark) => document.querySelector(`#picture svg ${mark}`)).find(Boolean);
    return {
      buttons: Object.fromEntries(
        ["previous-write", "next-write", "earlier", "later", "write"].map((id) => [
          id,
          seen(document.getElementById(id)),
        ])
      ),
      change: seen(change),
      line: seen(document.querySelector("#source-code .current")),
      parts: {
        figure: seen(document.getElementById("figure")),
        terminal: seen(document.getElementById("terminal")),
        buttons: seen(document.querySelector(".moves")),
        source: seen(document.querySelector(".source")),
      },
      switch: document.getElementById("show-code").getClientRects().length > 0,
      controls: Object.fromEntries(
        ["first-step", "previous-step", "next-step", "last-step", "play"].map((id) => [
          id,
          seen(document.getElementById(id)),
        ])
      ),
      toControls: seen(document.getElementById("show-controls")),
      back: seen(document.getElementById("to-terminal")),
      cut: [...document.querySelectorAll("#picture svg .cursor text")]
        .filter((text) => {
          const box = text.getBBox();
          return box.x < 0 || box.x + box.width > text.ownerSVGElement.width.baseVal.value;
        })
        .map((text) => text.textContent),
      scrolled: window.scrollY + document.querySelector(".app").scrollTop,
    };
  });
}

// The faults in what is seen: a part not whole in view, two parts over
// each other.
function stepFaults(seen, { line = true, change = true } = {}) {
  const faults = [];
  for (const [id, box] of Object.entries(seen.buttons))
    if (!box?.whole) faults.push(`#${id} is not in view whole`);
  if (change && !seen.change?.whole) faults.push("what the write changed is not in view");
  if (line && !seen.line) faults.push("the line of code marked is not in view");
  const parts = Object.entries(seen.parts).filter(([, box]) => box);
  for (const [i, [one, a]] of parts.entries()) {
    for (const [other, b] of parts.slice(i + 1)) {
      if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
        faults.push(`the ${one} and the ${other} overlap`);
    }
  }
  if (seen.scrolled !== 0) faults.push(`the page has scrolled ${seen.scrolled} px`);
  return faults;
}

// Whether the focused element's ring (its outline) is drawn, and whole in
// view: not cut off by the viewport or a box that clips it.
function ringOf(page) {
  return page.evaluate(() => {
    const element = document.activeElement;
    const style = getComputedStyle(element);
    const out = parseFloat(style.outlineOffset) + parseFloat(style.outlineWidth);
    const box = element.getBoundingClientRect();
    const ring = {
      left: box.left - out,
      top: box.top - out,
      right: box.right + out,
      bottom: box.bottom + out,
    };
    const cut = [];
    if (ring.left < 0 || ring.top < 0 || ring.right > innerWidth || ring.bottom > innerHeight)
      cut.push("the viewport");
    for (let up = element.parentElement; up; up = up.parentElement) {
      if (getComputedStyle(up).overflow === "visible") continue;
      const outer = up.getBoundingClientRect();
      const [left, top] = [outer.left + up.clientLeft, outer.top + up.clientTop];
      if (
        ring.left < left - 0.5 ||
        ring.top < top - 0.5 ||
        ring.right > left + up.clientWidth + 0.5 ||
        ring.bottom > top + up.clientHeight + 0.5
      )
        cut.push(up.id || up.className);
    }
    return {
      id: element.id,
      drawn: style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2,
      cut,
    };
  });
}

export default async function layout(t) {
  for (const { what, width, height, touch, scale } of STEPPING) {
    await t.check(`layout.stepping.${what.replaceAll(" ", "-")}`, async (faults, open) => {
      const page = await open({
        program: "linkedlist",
        viewport: { width, height },
        touch,
        deviceScaleFactor: scale,
      });
      const press = (selector) => (touch ? page.tap(selector) : page.click(selector));
      for (const line of ["e 10", "e 20", "e 30", "e 40", "e 50", "e 60"]) await enter(page, line);
      // Typing: the prompt's row, and the node just added, in view.
      await page.keyboard.type("e 7");
      await until(
        page,
        () => document.querySelector(".xterm-rows").textContent.includes("e 7"),
        null,
        "the line typed"
      );
      const typing = await inView(page, t.prompted("linkedlist", "e 7"));
      const typed = await seenWhileStepping(page);
      const added = typed.change;
      for (const words of typed.cut)
        faults.push(`while typing, the picture's words ${JSON.stringify(words)} are cut off at its edge`);
      if (!typing.prompt || !typing.focused)
        faults.push(`while typing the prompt should be in view: ${JSON.stringify(typing)}`);
      if (!added?.whole)
        faults.push(`while typing the node just added should be in view: ${JSON.stringify(added)}`);
      // Stepping: back into the last command's writes.
      await press("#previous-write");
      await press("#previous-write");
      await until(
        page,
        () => /^Write \d/.test(document.getElementById("write").textContent),
        null,
        "a write shown"
      );
      // What is read next stands where the picture and the code scroll to:
      // the panel's boxes and their scrolling the same two frames apart.
      await until(
        page,
        () =>
          new Promise((done) => {
            const where = () =>
              JSON.stringify(
                [...document.querySelectorAll(".stage, .stage figure, .stage .source pre")].map((box) => {
                  const { top, height } = box.getBoundingClientRect();
                  return [box.scrollLeft, box.scrollTop, top, height];
                })
              );
            const before = where();
            requestAnimationFrame(() => requestAnimationFrame(() => done(where() === before)));
          }),
        null,
        "the picture and the code settled"
      );
      let seen = await seenWhileStepping(page);
      for (const words of seen.cut)
        faults.push(`the picture's words ${JSON.stringify(words)} are cut off at its edge`);
      if (seen.switch && !seen.line) {
        // The panel is too short for both: the code is one press away,
        // the step buttons still in view.
        faults.push(...stepFaults(seen, { line: false }).map((fault) => `${fault}, with the picture shown`));
        await press("#show-code");
        await until(
          page,
          () => document.querySelector("#source-code .current")?.getClientRects().length > 0,
          null,
          "the code shown"
        );
        // The picture is what the switch hides, until it is pressed again.
        seen = await seenWhileStepping(page);
        faults.push(...stepFaults(seen, { change: false }).map((fault) => `${fault}, with the code shown`));
        await press("#show-picture");
      } else {
        faults.push(...stepFaults(seen));
      }
      // A focus ring, whole: on the next step button and on the figure.
      await page.keyboard.press("Tab");
      for (let i = 0; i < 8 && (await page.evaluate(() => document.activeElement.id)) !== "figure"; i++) {
        const ring = await ringOf(page);
        if (ring.id.endsWith("-write") || ring.id === "earlier" || ring.id === "to-terminal") {
          if (!ring.drawn || ring.cut.length > 0)
            faults.push(`the focus ring of #${ring.id} should show whole: ${JSON.stringify(ring)}`);
        }
        await page.keyboard.press("Shift+Tab");
      }
      const ring = await ringOf(page);
      if (ring.id !== "figure" || !ring.drawn || ring.cut.length > 0)
        faults.push(`the focused figure should show its ring whole: ${JSON.stringify(ring)}`);
      // Every control of the command's steps in view, or the switch's
      // Controls in view and they in view once it is pressed, the step
      // shown still in view and the focus on the switch, which offers the
      // Picture in its place; and Next step, pressed there, moves a step.
      let steps = await seenWhileStepping(page);
      let switched = false;
      const unseen = (controls) =>
        Object.entries(controls)
          .filter(([, box]) => !box?.whole)
          .map(([id]) => `#${id}`);
      if (unseen(steps.controls).length > 0) {
        if (!steps.toControls?.whole) {
          faults.push(`${unseen(steps.controls).join(", ")} not in view, and no Controls switch in view`);
        } else {
          await press("#show-controls");
          switched = true;
          await until(
            page,
            () => document.getElementById("next-step").getClientRects().length > 0,
            null,
            "the controls shown"
          ).catch((error) => faults.push(error.message.split("\n")[0]));
          const focused = await page.evaluate(() => {
            const element = document.activeElement;
            return element !== document.body && element.getClientRects().length > 0 ? element.id : null;
          });
          if (focused !== "show-picture")
            faults.push(`with Controls shown, the focus should be on the switch's Picture: ${focused}`);
          steps = await seenWhileStepping(page);
          if (unseen(steps.controls).length > 0)
            faults.push(`with Controls shown, ${unseen(steps.controls).join(", ")} not in view whole`);
          if (!steps.buttons.write?.whole) faults.push("with Controls shown, #write is not in view whole");
          if (steps.scrolled !== 0)
            faults.push(`with Controls shown, the page has scrolled ${steps.scrolled} px`);
        }
      }
      if (steps.controls["next-step"]?.whole) {
        const before = await page.evaluate(() => document.querySelector(".where").textContent);
        await press("#next-step");
        await until(
          page,
          (was) => document.querySelector(".where").textContent !== was,
          before,
          "a step on, by Next step"
        ).catch((error) => faults.push(error.message.split("\n")[0]));
      }
      if (switched) await press("#show-picture");
      // Where the terminal gave way to the picture, the Terminal button
      // brings it back, the prompt in view and the keys going to it.
      if (!seen.parts.terminal) {
        if (!seen.back?.whole) {
          faults.push(
            `with the terminal hidden, the Terminal button should be in view: ${JSON.stringify(seen.back)}`
          );
        } else {
          await press("#to-terminal");
          await until(
            page,
            () => document.getElementById("terminal").contains(document.activeElement),
            null,
            "the terminal focused by the Terminal button"
          ).catch((error) => faults.push(error.message.split("\n")[0]));
          const back = await inView(page, t.prompted("linkedlist", "e 7"));
          if (!back.prompt || back.scrolled !== 0)
            faults.push(`back at the terminal, the prompt should be in view: ${JSON.stringify(back)}`);
          const bar = await page.evaluate(() => document.querySelector(".bar").getClientRects().length > 0);
          if (!bar) faults.push("back at the terminal, the bar should be shown again");
        }
      }
      if (faults.length > 0) faults.unshift(`at ${width} x ${height}:`);
    });
  }

  // The cursor's label stands over its node, but never past the picture's
  // edges: on narrow pictures, with the cursor on each node of a row in
  // turn, the last of a row included.
  await t.check("layout.the-cursor's-label-whole", async (faults, open) => {
    for (const width of [320, 360, 390]) {
      const page = await open({ program: "linkedlist", viewport: { width, height: 844 }, touch: true });
      for (let n = 1; n <= 9; n++) {
        await enter(page, `e ${n}`);
        await until(
          page,
          (count) => document.querySelector("#picture svg")?.dataset.count === String(count),
          n,
          `node ${n} drawn`
        );
        const label = await page.evaluate(() => {
          const text = document.querySelector("#picture svg .cursor text");
          const box = text.getBBox();
          return { left: box.x, right: box.x + box.width, width: text.ownerSVGElement.width.baseVal.value };
        });
        if (label.left < 0 || label.right > label.width)
          faults.push(
            `at ${width} px, with the cursor on node ${n}, its label runs from ${Math.round(label.left)} to ${Math.round(label.right)} in a picture ${label.width} wide`
          );
      }
    }
  });

  const prompt = t.texts.linkedlist.menu.split("\n").at(-1); // as written, its blanks included
  for (const [what, width, height, touch] of SIZES) {
    await t.check(`layout.${what.replaceAll(" ", "-")}`, async (faults, open) => {
      const page = await open({ program: "linkedlist", viewport: { width, height }, touch });
      const opened = await inView(page, prompt);
      if (opened.scrolled !== 0)
        faults.push(`the page should open at its top, not ${opened.scrolled} px down`);
      for (const line of ["e 1", "e 2", "e 3"]) await enter(page, line);
      await page.keyboard.type("e 4");
      await until(
        page,
        () => document.querySelector(".xterm-rows").textContent.includes("e 4"),
        null,
        "the line typed on the screen"
      );
      const seen = await inView(page, `${prompt}e 4`.trim());
      if (!seen.prompt || seen.picture < 60 || !seen.focused) {
        faults.push(
          `at ${width} x ${height} the prompt's row and 60 px of the picture should be in view while typing: ${JSON.stringify(seen)}`
        );
      }
      if (seen.scrolled !== 0) faults.push(`nothing should scroll the page: ${seen.scrolled} px`);
    });
  }

  await t.check("layout.a-resize-and-a-rotation", async (faults, open) => {
    // A line longer than the screen is wide, narrowed under it, and a
    // phone turned upright with one: the line whole, as typed, and all of
    // it handed over.
    for (const { what, from, to, touch, items, wide } of [
      {
        what: "narrowed to 700 px",
        from: { width: 1280, height: 800 },
        to: { width: 700, height: 800 },
        items: 20,
      },
      {
        what: "turned upright",
        from: { width: 844, height: 390 },
        to: { width: 390, height: 844 },
        touch: true,
        items: 30,
      },
      {
        what: "narrowed with wide characters",
        from: { width: 1280, height: 800 },
        to: { width: 700, height: 800 },
        items: 25,
        wide: true,
      },
    ]) {
      const page = await open({ program: "linkedlist", viewport: from, touch });
      const line = Array.from({ length: items }, (_, i) => `e ${i + 1}${wide ? " 漢字" : ""}`).join(" ");
      await page.keyboard.type(line);
      await until(
        page,
        (text) =>
          document
            .querySelector(".xterm-rows")
            .textContent.replace(/\u00a0/g, " ")
            .includes(text.slice(-10)),
        line,
        `the long line on the screen before it is ${what}`
      );
      const width = await page.evaluate(() => document.querySelector(".xterm").offsetWidth);
      await page.setViewportSize(to);
      try {
        await until(
          page,
          ([text, start, before]) => {
            if (document.querySelector(".xterm").offsetWidth === before) return false;
            // The caret, at the line's end, within the terminal's box: the
            // terminal's columns fit what it was given.
            const caret = document.querySelector(".xterm-cursor")?.getBoundingClientRect();
            const box = document.getElementById("terminal").getBoundingClientRect();
            if (!caret || caret.right > box.right || caret.bottom > box.bottom) return false;
            const rows = [...document.querySelectorAll(".xterm-rows > div")].map((div) =>
              div.textContent.replace(/\u00a0/g, " ")
            );
            const at = rows.findLastIndex((row) => row.startsWith(start));
            return at >= 0 && rows.slice(at).join("").trimEnd().slice(start.length) === text;
          },
          [line, prompt, width],
          `the line ${what}`
        );
      } catch {
        const outside = await page.evaluate(() => {
          const caret = document.querySelector(".xterm-cursor")?.getBoundingClientRect();
          const box = document.getElementById("terminal").getBoundingClientRect();
          return !caret || caret.right > box.right || caret.bottom > box.bottom;
        });
        faults.push(
          `${what}, the line should read ${JSON.stringify(line)} within the terminal: ` +
            `${JSON.stringify(await typedLine(page, prompt))}${outside ? ", its end outside the terminal's box" : ""}`
        );
      }
      await page.keyboard.press("Enter");
      await until(
        page,
        (n) => window.run.waiting && document.querySelector("#picture svg")?.dataset.count === String(n),
        items,
        `Enter, ${what}, should hand over the whole line`
      ).catch((error) => faults.push(error.message.split("\n")[0]));
    }
  });
}

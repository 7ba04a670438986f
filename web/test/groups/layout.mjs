// The terminal and the picture in view together, at the sizes people use
// (phones either way up, windows zoomed to 200%), and the line being typed
// whole on the screen as the window changes.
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

export default async function layout(t) {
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

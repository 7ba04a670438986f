// How the page looks where the reader's settings ask for something: light
// and dark, colours forced, motion reduced, and printed on paper.
import { readFileSync } from "node:fs";
import { enter, until } from "../harness.mjs";

// The colour of a PNG's pixel near its top left corner (or its bottom
// right), and its size.
function pixelOf(page, bytes, corner = "top left") {
  return page.evaluate(
    async ([data, corner]) => {
      const image = await createImageBitmap(new Blob([new Uint8Array(data)], { type: "image/png" }));
      const canvas = Object.assign(document.createElement("canvas"), {
        width: image.width,
        height: image.height,
      });
      const context = canvas.getContext("2d");
      context.drawImage(image, 0, 0);
      const [x, y] = corner === "top left" ? [1, 1] : [image.width - 2, image.height - 2];
      const [r, g, b] = context.getImageData(x, y, 1, 1).data;
      return { width: image.width, height: image.height, colour: `rgb(${r}, ${g}, ${b})` };
    },
    [[...bytes], corner]
  );
}

export default async function look(t) {
  for (const scheme of ["light", "dark"]) {
    await t.check(`look.${scheme}`, async (faults, open) => {
      const page = await open({ program: "linkedlist", colorScheme: scheme });
      await enter(page, "e 1");
      const colours = await page.evaluate(() => ({
        page: getComputedStyle(document.body).backgroundColor,
        ground: getComputedStyle(document.querySelector("#picture svg .ground")).fill,
        text: getComputedStyle(document.body).color,
      }));
      // The terminal as it is seen: its empty corner, below the last line.
      colours.terminal = (
        await pixelOf(page, await page.locator("#terminal .xterm-screen").screenshot(), "bottom right")
      ).colour;
      for (const [what, colour] of Object.entries(colours)) {
        const expected = what === "text" ? scheme !== "light" : scheme === "light";
        if (light(colour) !== expected)
          faults.push(
            `in the ${scheme} scheme the ${what} should be ${expected ? "light" : "dark"}: ${colour}`
          );
      }
      // Save PNG: the picture drawn at twice its size, on the page's
      // background from corner to corner.
      const [download] = await Promise.all([
        page.waitForEvent("download", { timeout: 30_000 }),
        page.click("#save-png"),
      ]);
      const saved = readFileSync(await download.path());
      const png = await pixelOf(page, saved);
      png.far = (await pixelOf(page, saved, "bottom right")).colour;
      const svg = await page.evaluate(() => document.querySelector("#picture svg").getAttribute("width"));
      if (png.width !== 2 * Number(svg) || png.colour !== colours.page || png.far !== colours.page) {
        faults.push(
          `the PNG should be twice as wide as the picture (${2 * Number(svg)}) on the page's background ${colours.page}: ${JSON.stringify(png)}`
        );
      }
    });
  }

  await t.check("look.forced-colours", async (faults, open) => {
    const page = await open({ program: "linkedlist", forcedColors: "active" });
    await page.keyboard.type("e 5");
    await until(
      page,
      () => document.querySelector(".xterm-rows").textContent.includes("e 5"),
      null,
      "the line typed"
    );
    const seen = await page.evaluate(() => {
      const cursor = document.querySelector(".xterm-cursor");
      const style = cursor && getComputedStyle(cursor);
      const typed = [...document.querySelectorAll(".xterm-rows span")].find((span) =>
        span.textContent.includes("e 5")
      );
      return {
        cursor: style && {
          adjust: style.forcedColorAdjust,
          background: style.backgroundColor,
          outline: style.outlineStyle,
        },
        screen: getComputedStyle(document.querySelector(".xterm-rows")).backgroundColor,
        typed: typed && getComputedStyle(typed).textDecorationLine,
      };
    });
    if (
      !seen.cursor ||
      seen.cursor.adjust !== "none" ||
      seen.cursor.background === seen.screen ||
      seen.cursor.outline === "none"
    ) {
      faults.push(
        `under forced colours the cursor should be drawn in a colour of its own: ${JSON.stringify(seen)}`
      );
    }
    if (seen.typed !== "underline")
      faults.push(`under forced colours the typed text should stand out: ${JSON.stringify(seen.typed)}`);
  });

  await t.check("look.reduced-motion", async (faults, open) => {
    // The cursor blinks only where motion is welcome, and follows the
    // setting as it changes.
    const page = await open({ program: "linkedlist", reducedMotion: "reduce" });
    const blinking = () =>
      page.evaluate(() =>
        [...document.querySelectorAll(".xterm-cursor")].some(
          (cursor) =>
            cursor.classList.contains("xterm-cursor-blink") ||
            getComputedStyle(cursor).animationName !== "none"
        )
      );
    await page.keyboard.type("e");
    if (await blinking()) faults.push("with motion reduced, the cursor should not blink");
    await page.emulateMedia({ reducedMotion: "no-preference" });
    await until(
      page,
      () => document.querySelector(".xterm-cursor")?.classList.contains("xterm-cursor-blink"),
      null,
      "with motion welcome again, the cursor should blink"
    );
  });

  for (const scheme of ["light", "dark"]) {
    await t.check(`look.printed.${scheme}`, async (faults, open) => {
      // Whatever the screen's scheme, print is dark on light, the picture too.
      const page = await open({ program: "linkedlist", colorScheme: scheme });
      for (const line of ["e 1", "e 2", "t"]) await enter(page, line);
      await page.emulateMedia({ media: "print" });
      await until(
        page,
        () => document.getElementById("printed-session").textContent.includes("Element 2"),
        null,
        "the session to be written out for print"
      );
      const printed = await page.evaluate(() => {
        const shown = (element) =>
          element.offsetParent !== null || getComputedStyle(element).position === "fixed";
        return {
          buttons: [...document.querySelectorAll("button, summary, input, a")]
            .filter(shown)
            .map((element) => element.textContent.trim() || element.id),
          terminal: shown(document.getElementById("terminal")),
          session: document.getElementById("printed-session").textContent,
          sessionShown: shown(document.getElementById("printed-session")),
          picture: shown(document.querySelector("#picture svg")),
          background: getComputedStyle(document.body).backgroundColor,
          text: getComputedStyle(document.body).color,
          ground: getComputedStyle(document.querySelector("#picture svg .ground")).fill,
          value: getComputedStyle(document.querySelector("#picture svg .node text")).fill,
          unbroken: getComputedStyle(document.querySelector(".list")).breakInside,
        };
      });
      // The picture as it is seen: its ground, at its top left corner.
      printed.seen = (await pixelOf(page, await page.locator("#picture svg").screenshot())).colour;
      const session = t.model("linkedlist", "e 1\ne 2\nt\n").output.toString("latin1");
      if (printed.buttons.length > 0)
        faults.push(`nothing to click should be printed: ${printed.buttons.join(", ")}`);
      if (printed.terminal) faults.push("the terminal's screen should give way to the whole session as text");
      if (
        !printed.sessionShown ||
        !printed.session.includes(" Element 2   2") ||
        !printed.session.startsWith(session.slice(0, 40))
      ) {
        faults.push(
          `the whole session should be printed as text: ${JSON.stringify(printed.session.slice(0, 80))}`
        );
      }
      if (!printed.picture || printed.unbroken !== "avoid")
        faults.push("the picture should be printed, not split across a page break");
      if (printed.background !== "rgb(255, 255, 255)" || printed.text !== "rgb(0, 0, 0)")
        faults.push(`print should be dark on light: ${printed.text} on ${printed.background}`);
      if (!light(printed.ground) || !light(printed.seen) || light(printed.value)) {
        faults.push(
          `the picture should be printed dark on light: ${printed.value} on ${printed.ground}, seen ${printed.seen}`
        );
      }
      // Back on the screen, the picture is in the screen's colours again.
      await page.emulateMedia({ media: "screen" });
      const ground = await page.evaluate(
        () => getComputedStyle(document.querySelector("#picture svg .ground")).fill
      );
      if (light(ground) !== (scheme === "light"))
        faults.push(`after print the picture should be ${scheme} again: ${ground}`);
      const pdf = await page.pdf({ format: "A4" });
      if (!pdf.subarray(0, 5).equals(Buffer.from("%PDF-"))) faults.push("the page should print to a PDF");
    });
  }
}

// Whether a colour is light.
const light = (colour) =>
  colour
    .match(/\d+/g)
    .slice(0, 3)
    .reduce((sum, n) => sum + Number(n), 0) > 600;

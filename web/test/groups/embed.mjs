// The page embedded in a course page, as a teacher would paste it: an
// iframe from another origin, below the course's text.
import { createServer } from "node:http";
import { fromSession } from "../harness.mjs";

// A course page on an origin of its own: long text, then the frame, and
// every message it hears kept with its origin.
function course() {
  const server = createServer((request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    const frame = url.searchParams.get("frame");
    const attributes = url.searchParams.get("attributes") ?? "";
    const width = url.searchParams.get("width") ?? "900";
    const height = url.searchParams.get("height") ?? "600";
    response.writeHead(200, { "Content-Type": "text/html" });
    response.end(`<!doctype html><title>A course</title>
<script>window.events = []; addEventListener("message", (event) => window.events.push({ origin: event.origin, data: event.data }));</script>
<h1>Week 3: linked lists</h1>${"<p>Read this first: a list is a chain of nodes.</p>".repeat(40)}
<iframe src="${frame}" title="linkedlist, to try" width="${width}" height="${height}" ${attributes}></iframe>
<p>The end of the course page.</p>${"<p>More text.</p>".repeat(20)}`);
  });
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () =>
      resolve({ server, address: `http://localhost:${server.address().port}/` })
    )
  );
}

export default async function embed(t) {
  const { server, address } = await course();
  const site = new URL(t.address).origin;
  const courseOrigin = new URL(address).origin;
  // The course page with the frame: of the page at origin, from the site's
  // folder host (one of the hosts that get it wrong, or the site itself).
  const open = async (
    openPage,
    { origin = courseOrigin, attributes = "", width = 900, height = 600, host = "", failing } = {}
  ) => {
    const page = await openPage({ viewport: { width: 1000, height: 700 }, failing });
    const frame = `${t.address}${host}?program=linkedlist&embed${origin ? `&origin=${encodeURIComponent(origin)}` : ""}`;
    await page.goto(`${address}?${new URLSearchParams({ frame, attributes, width, height })}`);
    const inner = await (await page.waitForSelector("iframe", { timeout: 30_000 })).contentFrame();
    // The frame is below the course's text, out of view, where the browser
    // runs no animation frames: the wait asks again on a timer instead.
    await inner.waitForFunction(() => window.run?.waiting, null, { timeout: 30_000, polling: 100 });
    return { page, inner };
  };

  try {
    await t.check("embed.takes-no-focus", async (faults, openPage) => {
      const { page, inner } = await open(openPage);
      const focus = await page.evaluate(() => document.activeElement?.tagName);
      if (focus === "IFRAME" || (await inner.evaluate(() => document.hasFocus())))
        faults.push("the frame should take no focus on load");
      const compact = await inner.evaluate(() => ({
        heading: document.querySelector("h1").offsetParent !== null,
        hint: document.querySelector(".embed-hint").offsetParent !== null,
        link: document.getElementById("full-page").href,
      }));
      if (compact.heading || !compact.hint || compact.link.includes("embed"))
        faults.push(
          `the frame should be compact, with a hint and a link to the full page: ${JSON.stringify(compact)}`
        );
      await page.keyboard.press("Space");
      await page
        .waitForFunction(() => window.scrollY > 0, null, { timeout: 10_000 })
        .catch(() => faults.push("Space should scroll the course page"));
      if (await inner.evaluate(() => window.run.typed))
        faults.push("Space on the course page should not be typed into the terminal");
    });

    await t.check("embed.side-by-side-and-stacked", async (faults, openPage) => {
      for (const [width, height, side] of [
        [900, 600, true],
        [400, 700, false],
      ]) {
        const { inner } = await open(openPage, { width, height });
        const boxes = await inner.evaluate(() => {
          const box = (selector) => document.querySelector(selector).getBoundingClientRect().toJSON();
          return { terminal: box("#terminal"), picture: box("#picture svg"), height: innerHeight };
        });
        const beside = boxes.picture.left >= boxes.terminal.right - 1;
        const above = boxes.picture.bottom <= boxes.terminal.top + 1;
        const shown = boxes.terminal.bottom <= boxes.height + 1 && boxes.picture.top < boxes.height;
        if ((side ? !beside : !above) || !shown) {
          faults.push(
            `in a ${width} x ${height} frame the picture should stand ${side ? "beside" : "above"} the terminal, both in view: ${JSON.stringify(boxes)}`
          );
        }
      }
    });

    await t.check("embed.tells-the-course-page", async (faults, openPage) => {
      const { page, inner } = await open(openPage);
      // Asked by a window of another origin (the frame's own), the page says nothing.
      await inner.evaluate(() => window.postMessage({ source: "linkedlists", type: "ask" }, "*"));
      await inner.click("#terminal");
      await inner.waitForFunction(
        () => document.getElementById("terminal").contains(document.activeElement),
        null,
        { timeout: 10_000 }
      );
      await page.keyboard.type("e 5");
      await page.keyboard.press("Enter");
      await page
        .waitForFunction(
          () => window.events.some((event) => event.data?.type === "step" && event.data.command === "e 5"),
          null,
          { timeout: 30_000 }
        )
        .catch(() => {});
      const events = await page.evaluate(() => window.events);
      const step = events.find((event) => event.data?.type === "step" && event.data.command === "e 5");
      if (
        !step ||
        step.data.count !== 1 ||
        step.data.values.join() !== "5" ||
        step.data.program !== "linkedlist"
      ) {
        faults.push(
          `the course page should hear of the step e 5, with its count and values: ${JSON.stringify(events.slice(-3))}`
        );
      }
      // A command on two lines: the wait for its number is no new step.
      const handed = await inner.evaluate(() => window.run.handedAt);
      await page.keyboard.type("e");
      await page.keyboard.press("Enter");
      await inner.waitForFunction((before) => window.run.waiting && window.run.handedAt > before, handed, {
        timeout: 10_000,
      });
      await page.keyboard.type("6");
      await page.keyboard.press("Enter");
      await page
        .waitForFunction(
          () => window.events.some((event) => event.data?.type === "step" && event.data.command === "e 6"),
          null,
          { timeout: 30_000 }
        )
        .catch(() => faults.push("the course page should hear of the step e 6"));
      const told = (await page.evaluate(() => window.events))
        .filter((event) => event.data?.type === "step")
        .map((event) => event.data.command);
      if (told.filter((command) => command === "e 5").length !== 1)
        faults.push(`each step should be told once: ${told.join(", ")}`);
      if (!events.some((event) => event.data?.type === "status" && event.data.status === "running"))
        faults.push("the course page should hear that the program runs");
      if (events.some((event) => event.origin !== site))
        faults.push(
          `every message should come from the page's origin: ${JSON.stringify(events.map((event) => event.origin))}`
        );
      if (events.some((event) => event.data?.type === "state"))
        faults.push("asked from another origin, the page should not answer");
      // Asked, from the origin named, the page says how the run stands.
      await page.evaluate(() =>
        document
          .querySelector("iframe")
          .contentWindow.postMessage({ source: "linkedlists", type: "ask" }, "*")
      );
      await page
        .waitForFunction(() => window.events.some((event) => event.data?.type === "state"), null, {
          timeout: 10_000,
        })
        .catch(() => faults.push("asked by the course page, the page should say how the run stands"));

      // Without an origin, or with another one, the course page hears nothing.
      for (const origin of [null, "https://elsewhere.example"]) {
        const quiet = await open(openPage, { origin });
        const heard = await quiet.page.evaluate(
          () => window.events.filter((event) => event.data?.source === "linkedlists").length
        );
        if (heard !== 0)
          faults.push(`with the origin ${origin}, the course page should hear nothing: ${heard} messages`);
      }
    });

    await t.check("embed.origins-as-the-browser-forms-them", async (faults, openPage) => {
      // A course page's address, with its path or a trailing slash, names
      // its origin; an address that is not a web page's is refused, in words.
      const heard = (page) =>
        page.evaluate(() => window.events.filter((event) => event.data?.source === "linkedlists").length);
      for (const origin of [`${courseOrigin}/`, `${courseOrigin}/week3/lists.html`]) {
        const { page } = await open(openPage, { origin });
        await page
          .waitForFunction(() => window.events.some((event) => event.data?.type === "status"), null, {
            timeout: 10_000,
          })
          .catch(() => faults.push(`with the origin ${origin}, the course page should hear of the run`));
      }
      const refused = "ftp://course.example";
      const { page, inner } = await open(openPage, { origin: refused });
      const note = await inner.textContent("#note");
      if (
        note !==
        `The page around this one hears nothing of the run: origin=${refused} is not the address of a web page ` +
          "(it should begin with https:// or http://)."
      )
        faults.push(`an origin refused should be said so: "${note}"`);
      if ((await heard(page)) !== 0)
        faults.push("with an origin refused, the course page should hear nothing");
      // A link shared from the frame is to the page of its own.
      await inner.click("#terminal");
      await page.keyboard.type("e 5");
      await page.keyboard.press("Enter");
      await inner.waitForFunction(() => window.run.waiting && window.run.handedAt !== undefined, null, {
        timeout: 30_000,
        polling: 100,
      });
      await fromSession(inner, "#share");
      await inner.waitForFunction(() => document.getElementById("share-link").value !== "", null, {
        timeout: 10_000,
        polling: 100,
      });
      const link = new URL(await inner.inputValue("#share-link"));
      if (
        link.searchParams.has("embed") ||
        link.searchParams.has("origin") ||
        link.searchParams.get("program") !== "linkedlist"
      ) {
        faults.push(`a link shared from the frame should carry neither embed nor origin: ${link.href}`);
      }
    });

    await t.check("embed.focus-comes-back", async (faults, openPage) => {
      // Where the frame has the focus, the terminal takes it back once
      // what had it is gone: after Start again, and after Retry.
      const terminalFocused = (inner) =>
        inner.waitForFunction(
          () => document.hasFocus() && document.activeElement?.classList.contains("xterm-helper-textarea"),
          null,
          { timeout: 10_000, polling: 100 }
        );
      const { page, inner } = await open(openPage);
      await inner.click("#terminal");
      await page.keyboard.type("q");
      await page.keyboard.press("Enter");
      await inner.waitForFunction(
        () => window.run.status !== null && document.activeElement?.id === "again",
        null,
        { timeout: 30_000, polling: 100 }
      );
      await page.keyboard.press("Enter");
      await inner.waitForFunction(() => window.run.waiting, null, { timeout: 30_000, polling: 100 });
      await terminalFocused(inner).catch(() =>
        faults.push("after Start again, the frame's terminal should have the focus")
      );

      const failed = await open(openPage, { host: "without-picture/", failing: true });
      await failed.inner.waitForSelector("#note button", { timeout: 30_000 });
      await failed.inner.click("#note button");
      await failed.inner.waitForFunction(
        () => window.run?.waiting && document.querySelector("#note button"),
        null,
        { timeout: 30_000, polling: 100 }
      );
      await terminalFocused(failed.inner).catch(() =>
        faults.push("after Retry, the frame's terminal should have the focus")
      );
      // And where it does not have the focus, the page takes none.
      const quiet = await open(openPage, { host: "without-picture/", failing: true });
      if (await quiet.inner.evaluate(() => document.hasFocus()))
        faults.push("a frame not clicked into should take no focus");
    });

    await t.check("embed.sandboxed-frame-offers-copy", async (faults, openPage) => {
      const { page, inner } = await open(openPage, {
        attributes: 'sandbox="allow-scripts allow-same-origin"',
      });
      await inner.click("#terminal");
      await page.keyboard.type("e 7");
      await page.keyboard.press("Enter");
      await inner.waitForFunction(
        () => window.run.waiting && document.querySelector("#picture svg .added"),
        null,
        { timeout: 30_000 }
      );
      await inner.click("#save-svg");
      await inner
        .waitForFunction(
          () => document.getElementById("note").textContent.includes("does not let it save files"),
          null,
          { timeout: 10_000 }
        )
        .catch(() => faults.push("in a frame that may not save files, the page should say so"));
      const copy = inner.locator("#note button");
      if ((await copy.count()) !== 1) {
        faults.push("the page should offer to copy instead");
        return;
      }
      await copy.click();
      await inner
        .waitForFunction(() => document.getElementById("note").textContent.startsWith("Copied"), null, {
          timeout: 10_000,
        })
        .catch(async () => faults.push(`Copy instead should copy: "${await inner.textContent("#note")}"`));
    });
  } finally {
    server.close();
  }
}

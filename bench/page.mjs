// W7: in headless Chromium, the milliseconds from opening the page (the
// start of its navigation) to the first menu on the screen, round by round
// beside the same for an empty page from the same server, each read by the
// page's own clock at the first frame that shows it.
// Prints {"menu": [...], "empty": [...]}.
// usage: node bench/page.mjs SITE ROUNDS
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { launch, serve } from "../web/test/serve.mjs";

const [site, rounds] = [process.argv[2], Number(process.argv[3] ?? 9)];
const scratch = mkdtempSync(path.join(tmpdir(), "page-"));
writeFileSync(path.join(scratch, "empty.html"), "<!doctype html><title>empty</title><p>empty</p>");
const { server, address } = await serve([site, scratch]);
const browser = await launch();
const times = { menu: [], empty: [] };
try {
  for (let round = 0; round < rounds; round += 1) {
    for (const [name, url, shown] of [
      ["menu", `${address}?program=linkedlist`,
        () => document.querySelector(".xterm-rows")?.textContent.includes("cmd>") && performance.now()],
      ["empty", `${address}empty.html`,
        () => document.body?.textContent.includes("empty") && performance.now()],
    ]) {
      const page = await browser.newPage();
      await page.goto(url, { waitUntil: "commit" });
      const shownAt = await page.waitForFunction(shown, null, { polling: "raf" });
      times[name].push(await shownAt.jsonValue());
      await page.close();
    }
  }
} finally {
  await browser.close();
  server.close();
  rmSync(scratch, { recursive: true });
}
console.log(JSON.stringify(times));

// The page while it loads and where it cannot start: the words it says,
// and what it offers.
import path from "node:path";
import { pathToFileURL } from "node:url";
import { settled, until } from "../harness.mjs";

export default async function loading(t) {
  await t.check("loading-words", async (faults, open) => {
    // On a slow network the page says what it loads before the terminal is
    // there, and says that it runs once the menu is on the screen.
    const page = await open();
    const network = await page.context().newCDPSession(page);
    await network.send("Network.enable");
    await network.send("Network.emulateNetworkConditions",
      { offline: false, latency: 400, downloadThroughput: 50_000, uploadThroughput: 50_000 });
    await page.goto(`${t.address}?program=jobentry`, { waitUntil: "commit" });
    await until(page, () => document.getElementById("status")?.textContent === "Loading jobentry…", null,
      "the page should say what it loads");
    if (await page.evaluate(() => document.querySelector(".xterm") !== null)) faults.push("the terminal was there before the words");
    await network.send("Network.emulateNetworkConditions",
      { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await settled(page);
    await until(page, () => document.getElementById("status").textContent === "jobentry is running.", null,
      "the page should say that the program runs");
  });

  // Where the page cannot start: what it must say, and whether it offers
  // to start again (where the program's module failed, not the site).
  const failures = [
    ["opened from a file", () => pathToFileURL(path.join(t.site, "index.html")).href, /served? .*over HTTP, for example with python3 -m http\.server/],
    ["served with the wrong type", () => `${t.address}wrong-type/`, /sends page\.js as application\/octet-stream: it must send \.mjs and \.js files as JavaScript/],
    ["a file missing", () => `${t.address}without-xterm/`, /xterm\.mjs is missing from the site\./],
    ["the program's code missing", () => `${t.address}without-wasm/`, /linkedlist\.wasm is missing from the site\./],
    ["the folder without its slash", () => `${t.address}hosted/site`, /page\.js is missing from the site\. The address should end with a slash: open \/hosted\/site\/ instead\./],
    ["an unknown program", () => `${t.address}?program=foo`, /There is no program named “foo” here: pick linkedlist or jobentry above\./],
    ["a module that cannot be started", () => `${t.address}?program=linkedlist_failing_start`, /linkedlist_failing_start could not be started: /, true],
  ];
  for (const [what, url, words, again] of failures) {
    await t.check(`cannot-start.${what.replaceAll(" ", "-").replaceAll("'", "")}`, async (faults, open) => {
      const page = await open({ failing: true });
      await page.goto(url());
      try {
        await page.waitForFunction((source) => new RegExp(source).test(document.getElementById("status").textContent),
          words.source, { timeout: 30_000 });
      } catch {
        faults.push(`the page should say why: ${words}, it says "${await page.textContent("#status")}"`);
      }
      if (await page.isVisible("#again") !== Boolean(again)) {
        faults.push(again ? "the page should offer to start again" : "the page should not offer to start again");
      }
      if (!again && await page.isVisible("#terminal")) faults.push("the page should show no terminal");
    });
  }
}

// Without a network, after one visit: every program starts from what the
// service worker kept, and a new version of the site drops the old cache.
import { settled, until } from "../harness.mjs";

export default async function offline(t) {
  await t.check(
    "offline.after-one-visit",
    async (faults, open) => {
      // An old version's cache, there before this version's worker comes,
      // which it must drop: left from the page given a name no program has,
      // where it starts nothing.
      const page = await open();
      await page.goto(`${t.address}?program=-`);
      await page.evaluate(async () => {
        await (await caches.open("linkedlists-an-old-version")).put("./old", new Response("old"));
      });
      await page.goto(`${t.address}?program=linkedlist`);
      await settled(page);
      await until(
        page,
        () => navigator.serviceWorker.controller !== null,
        null,
        "the service worker should take the page",
        60_000
      );
      await until(
        page,
        () =>
          caches
            .keys()
            .then(
              (keys) =>
                keys.some((key) => key.startsWith("linkedlists-") && key !== "linkedlists-an-old-version") &&
                !keys.includes("linkedlists-an-old-version")
            ),
        null,
        "the site should be kept in a cache of its version, the old one gone"
      );
      const manifest = await page.evaluate(async () => {
        const link = document.querySelector("link[rel=manifest]");
        const made = await (await fetch(link.href)).json();
        return { name: made.name, icons: made.icons.map((icon) => icon.sizes) };
      });
      if (!manifest.name || !manifest.icons.includes("192x192") || !manifest.icons.includes("512x512")) {
        faults.push(
          `the web app manifest should name the site and give its icons: ${JSON.stringify(manifest)}`
        );
      }
      await page.context().setOffline(true);
      for (const { name: program, sources } of t.programs) {
        await page.goto(`${t.address}?program=${program}`);
        try {
          if (!(await settled(page))) faults.push(`offline, ${program} should wait for its first command`);
        } catch {
          faults.push(
            `offline, ${program} should start: "${await page.textContent("#status").catch(() => "no page")}"`
          );
          continue;
        }
        const menu = t.model(program, "").output.subarray(0, -1).toString("latin1");
        const written = await page.evaluate(() =>
          window.run.output.map((part) => String.fromCharCode(...part)).join("")
        );
        if (written !== menu) faults.push(`offline, ${program} should write its menu`);
        const source = await page.evaluate(() => window.run.writes(0, 1)[0]?.site?.file ?? null);
        if (sources.length > 0 && source === null) {
          await until(
            page,
            () => window.run.writes(0, 1)[0]?.site,
            null,
            "offline, the source beside the writes should come from the cache"
          );
        }
      }
    },
    180_000
  );
}

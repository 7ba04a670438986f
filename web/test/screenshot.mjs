// The picture of the page that the README shows: linkedlist after a few
// commands, the list drawn beside the terminal with the last command's
// work marked.
// usage: node build/web/web/test/screenshot.mjs build/web/site web/screenshot.png
//   (the copy in the web build, beside the npm packages that drive the browser)
import { launch, serve } from "./serve.mjs";

const [site, file] = process.argv.slice(2);
const { server, address } = await serve([site]);
const browser = await launch();
try {
  const page = await browser.newPage({ viewport: { width: 1120, height: 720 } });
  await page.goto(`${address}?program=linkedlist`);
  const waiting = () => page.waitForFunction(() => window.run?.waiting, null, { timeout: 30_000 });
  await waiting();
  for (const line of ["e 1", "e 2", "a", "e 3"]) {
    await page.keyboard.type(line);
    await page.keyboard.press("Enter");
    await waiting();
  }
  // The last line typed is on the screen, and so is the picture of its work.
  await page.waitForFunction(
    () =>
      [...document.querySelectorAll(".xterm-rows > div")].some((row) =>
        row.textContent.trimEnd().endsWith("e 3")
      ) && document.querySelector("#picture svg .added")
  );
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.screenshot({ path: file });
} finally {
  await browser.close();
  server.close();
}

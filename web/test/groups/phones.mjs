// On a touch screen: keys the on-screen keyboard lacks, the prompt's row
// in view as the keyboard takes part of the screen, and a narrow screen.
import { ended, enter, runOf, settled, typeSession } from "../harness.mjs";

export default async function phones(t) {
  await t.check("phone.keys", async (faults, open) => {
    // A touch screen has no Ctrl key: the page's buttons send Ctrl-D and Ctrl-C.
    const page = await open({ program: "linkedlist", viewport: { width: 390, height: 844 }, touch: true });
    await page.keyboard.type("e 4");
    await page.tap("button[data-key=ctrl-d]");
    await enter(page, "2");
    await page.tap("button[data-key=ctrl-d]");
    await ended(page);
    faults.push(...t.asModelSays(await runOf(page), "linkedlist", "e 42\n"));
    await page.tap("#again");
    await settled(page);
    await page.tap("button[data-key=ctrl-c]");
    await ended(page);
    if ((await page.evaluate(() => window.run.status)) !== 130)
      faults.push("the Ctrl-C button should end the program");
    const small = await page.evaluate(() =>
      [...document.querySelectorAll("a, button")]
        .filter((element) => element.offsetParent !== null && element.getBoundingClientRect().height < 44)
        .map((element) => element.textContent.trim())
    );
    if (small.length > 0) faults.push(`links and buttons should be at least 44 px tall: ${small.join(", ")}`);
  });

  await t.check("phone.landscape", async (faults, open) => {
    // The prompt's row is in view, also once an on-screen keyboard takes
    // half the screen.
    const page = await open({ program: "jobentry", viewport: { width: 844, height: 390 }, touch: true });
    const prompt = t.texts.jobentry.prompts.name.trim();
    for (const height of [390, 200]) {
      await page.setViewportSize({ width: 844, height });
      await enter(page, "e");
      try {
        await page.waitForFunction(
          (text) => {
            const box = document.querySelector(".xterm-screen").getBoundingClientRect();
            const rowHeight = box.height / document.querySelectorAll(".xterm-rows > div").length;
            const row = [...document.querySelectorAll(".xterm-rows > div")].findLastIndex((div) =>
              div.textContent.replace(/\u00a0/g, " ").includes(text)
            );
            const top = box.top + row * rowHeight;
            return row >= 0 && top >= 0 && top + rowHeight <= window.innerHeight;
          },
          prompt,
          { timeout: 10_000 }
        );
      } catch {
        faults.push(`at 844 x ${height} the prompt's row should be in view`);
      }
      await enter(page, "Ann A1 3");
    }
  });

  await t.check("narrow-screen", async (faults, open) => {
    const width = 360;
    const page = await open({ program: "jobentry", viewport: { width, height: 740 } });
    const fits = await page.evaluate(() => {
      const box = document.querySelector(".xterm-screen").getBoundingClientRect();
      return { page: document.documentElement.scrollWidth, left: box.left, right: box.right };
    });
    if (fits.page > width || fits.left < 0 || fits.right > width) {
      faults.push(
        `the terminal should fit a ${width} px screen: page ${fits.page} px, terminal from ${fits.left} to ${fits.right}`
      );
    }
    const input = "e\nAnn\nA17\n5\ne Bob B2 -2147483648\ne Cy C3 7\np\nq\n";
    await typeSession(page, input);
    faults.push(...t.asModelSays(await runOf(page), "jobentry", input));
    const picture = await page.evaluate(() => ({
      page: document.documentElement.scrollWidth,
      right: document.querySelector(".list").getBoundingClientRect().right,
    }));
    if (picture.page > width || picture.right > width) {
      faults.push(
        `the picture should fit a ${width} px screen: page ${picture.page} px, picture to ${picture.right}`
      );
    }
  });
}

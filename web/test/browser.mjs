// The site in a real browser, used as a person would: Debian's Chromium,
// headless, driven by playwright-core, on the site served from 127.0.0.1.
// The checks come in groups, one module each in groups/; ctest runs each
// group as a test of its own.
//
// usage: node browser.mjs SITE EXTRA SOURCE [GROUP...]
//   SITE      the folder of the site
//   EXTRA     a folder of test-only modules served beside it
//   SOURCE    the source tree: its transcripts are typed, and its model
//             says what the programs write
//   GROUP     the groups to run (keyboard, picture, ...; default: all)
//
// Each check has a time limit of its own, and a group stops after a few
// failures; last, no page may have written an error to its console.
import { readdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { Checks, Stop } from "./harness.mjs";
import { launch, serve } from "./serve.mjs";

const [site, extra, source, ...wanted] = process.argv.slice(2);
const folder = path.join(path.dirname(fileURLToPath(import.meta.url)), "groups");
const groups = readdirSync(folder)
  .filter((name) => name.endsWith(".mjs"))
  .map((name) => name.slice(0, -4))
  .sort();
const unknown = wanted.filter((name) => !groups.includes(name));
if (unknown.length > 0) {
  console.log(`no group named ${unknown.join(", ")}; the groups are ${groups.join(", ")}`);
  process.exit(2);
}

const { server, address } = await serve([site, extra]);
const browser = await launch();
const checks = new Checks({ browser, address, site, extra, source });
try {
  for (const group of wanted.length > 0 ? wanted : groups) {
    const { default: run } = await import(pathToFileURL(path.join(folder, `${group}.mjs`)));
    await run(checks);
  }
  await checks.check("no-errors-in-the-page-console", async (faults) => faults.push(...checks.pageErrors));
} catch (error) {
  if (!(error instanceof Stop)) throw error;
  console.log(error.message);
} finally {
  await browser.close();
  server.close();
}
console.log(`${checks.passed} passed, ${checks.failed} failed`);
process.exitCode = checks.failed === 0 ? 0 : 1;

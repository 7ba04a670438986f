// The check of the JavaScript's format: each file given as Prettier
// formats it, with the options of .prettierrc.json at the top of the
// source tree. It names every file that Prettier would change, and the
// command that formats them; with --write, it formats them in place. It
// runs from a folder beside its npm packages (package-lock.json pins
// them), on files of the source tree.
// usage: node format.mjs [--write] SOURCE FILE...   (FILE relative to SOURCE)
import { readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { format, resolveConfig } from "prettier";

const write = process.argv[2] === "--write";
const [given, ...files] = process.argv.slice(write ? 3 : 2);
const source = path.resolve(given);
const config = path.join(source, ".prettierrc.json");

const changed = [];
for (const file of files) {
  const filepath = path.join(source, file);
  const options = await resolveConfig(filepath, { config });
  const text = readFileSync(filepath, "utf8");
  const formatted = await format(text, { ...options, filepath });
  if (formatted === text) continue;
  changed.push(file);
  if (write) writeFileSync(filepath, formatted);
}

if (write) {
  console.log(`${files.length} files formatted, ${changed.length} changed`);
} else {
  for (const file of changed) console.log(`${file}: not formatted as Prettier formats it`);
  console.log(`${files.length} files checked, ${changed.length} not formatted`);
  if (changed.length > 0) {
    const command = ["node", process.argv[1], "--write", source, ...changed];
    console.log(
      `Format them with: ${command.map((word) => (/^[\w./@:=-]+$/.test(word) ? word : `'${word}'`)).join(" ")}`
    );
  }
  process.exitCode = changed.length === 0 ? 0 : 1;
}

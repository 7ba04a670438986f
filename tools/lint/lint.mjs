// The check of the project's JavaScript: a short list of ESLint's rules,
// those that find faults (a name that is not defined, a variable, import
// or argument never used, == where === is meant, code that cannot run),
// not matters of taste. It runs from a folder beside its npm packages
// (package-lock.json pins them), on files of the source tree.
// usage: node lint.mjs SOURCE FILE...   (FILE relative to SOURCE)
import path from "node:path";
import { ESLint } from "eslint";
import globals from "globals";

const [given, ...files] = process.argv.slice(2);
const source = path.resolve(given);

const rules = {
  "no-undef": "error",
  "no-unused-vars": ["error", { args: "after-used", caughtErrors: "none" }],
  "eqeqeq": "error",
  "no-unreachable": "error",
  "no-dupe-keys": "error",
  "no-self-assign": "error",
  "no-redeclare": "error",
  "no-const-assign": "error",
};

const eslint = new ESLint({
  cwd: source,
  overrideConfigFile: true,
  overrideConfig: [
    { files: ["**/*.js", "**/*.mjs"], languageOptions: { ecmaVersion: 2024, sourceType: "module" }, rules },
    // The page and what the programs' modules are given before they start.
    { files: ["web/*.js", "web/test/failing-*.js"], languageOptions: { globals: { ...globals.browser } } },
    { files: ["web/sw.js"], languageOptions: { globals: { ...globals.serviceworker } } },
    // The page's boot script, which runs before the modules, as a script.
    { files: ["web/boot.js"], languageOptions: { sourceType: "script" } },
    // What emscripten's --pre-js code finds around it.
    {
      files: ["web/test/failing-*.js"],
      languageOptions: { sourceType: "script", globals: { Module: "writable" } },
    },
    // Scripts that run on Node, and drive a browser whose pages they
    // hand functions to.
    {
      files: [
        "web/test/**/*.mjs",
        "bench/*.mjs",
        "cmake/*.mjs",
        "tools/**/*.mjs",
        "web/*.mjs",
        "web/watch/*.mjs",
      ],
      languageOptions: { globals: { ...globals.node, ...globals.browser } },
    },
  ],
});

const results = await eslint.lintFiles(files);
const formatter = await eslint.loadFormatter("stylish");
const report = await formatter.format(results);
if (report) console.log(report);
const errors = results.reduce((sum, result) => sum + result.errorCount + result.warningCount, 0);
console.log(`${results.length} files checked, ${errors} problems`);
process.exitCode = errors === 0 ? 0 : 1;

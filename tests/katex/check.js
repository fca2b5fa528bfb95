// Renders every formula of a file (one TeX formula per line) with the
// preview's KaTeX. The formulas it may refuse are listed in a second file,
// one per line: the check fails on any other refusal, and on a listed formula
// that renders (the list is then out of date).
//   node check.js FORMULAS KNOWN_REFUSALS
"use strict";
const fs = require("fs");
// KaTeX as installed in the working folder, not beside this script.
const katex = require(require.resolve("katex", { paths: [process.cwd()] }));

// Characters without metrics are reported on the console; they still render.
console.warn = () => {};

const linesOf = (path) => fs.readFileSync(path, "utf8").split("\n").filter((l) => l.length > 0);
const formulas = linesOf(process.argv[2]);
const known = new Set(linesOf(process.argv[3]));
const refused = new Set();
let failures = 0;
for (const tex of formulas) {
  try {
    katex.renderToString(tex, { throwOnError: true, strict: "ignore" });
  } catch (error) {
    refused.add(tex);
    if (!known.has(tex)) {
      failures += 1;
      console.log(`refused: ${tex}\n  ${error.message}`);
    }
  }
}
for (const tex of known) {
  if (!refused.has(tex)) {
    failures += 1;
    console.log(`listed as refused, but renders or is no longer written: ${tex}`);
  }
}
console.log(`${formulas.length} formulas, ${refused.size} distinct refused, ${failures} unexpected`);
process.exit(failures === 0 ? 0 : 1);

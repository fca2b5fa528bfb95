// The page's memory with a long document in Chromium: the script heap after
// the garbage collector has run, measured through the DevTools protocol.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { available, launch, openPage, serveDist, servedRuns, streamOpens, type StaticServer } from "./harness";

// About 3.5 M characters of JSON: paragraphs of words, each with a note and a formula.
function longDocumentJson(): string {
  const paragraph = (i: number) => ({
    t: "Para",
    c: [
      ...Array.from({ length: 20 }, (_, w) => [{ t: "Str", c: `word${(i * 7 + w) % 1000}` }, { t: "Space" }]).flat(),
      { t: "Note", c: [{ t: "Para", c: [{ t: "Str", c: `note${i}` }] }] },
      { t: "Math", c: [{ t: "InlineMath" }, `x_{${i}}`] },
    ],
  });
  return JSON.stringify({ "pandoc-api-version": [1, 23, 1], meta: {}, blocks: Array.from({ length: 5000 }, (_, i) => paragraph(i)) });
}

const text = longDocumentJson();
const runs = servedRuns(text);
let server: StaticServer;
let browser: Browser;

beforeAll(async () => {
  if (!available) return;
  server = await serveDist({ "/long.json": text, ...runs });
  browser = await launch();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

async function heapAfterCollection(page: Page): Promise<number> {
  const session = await page.context().newCDPSession(page);
  for (let i = 0; i < 3; i++) await session.send("HeapProfiler.collectGarbage");
  const { usedSize } = await session.send("Runtime.getHeapUsage");
  await session.detach();
  return usedSize;
}

// Opens the long document as the application sends one, and waits until it is shown.
async function openLong(page: Page, number: number) {
  await page.evaluate(
    (n) => (window as unknown as { __emit: (e: string, p: unknown) => void }).__emit("open-file", `/docs/long${n}.md`),
    number,
  );
  await page.waitForFunction(
    (n) => document.querySelector(".toolbar .file-name")?.textContent === `long${n}.md` && document.querySelector(".ast-content:not([aria-busy])") !== null,
    number,
    { timeout: 120_000, polling: 100 },
  );
}

// The script heap of the empty page, after one open and after five, and what
// the tree a whole parse of the text makes takes beside the document.
async function heapOfFiveOpens(page: Page) {
  const empty = await heapAfterCollection(page);
  await openLong(page, 1);
  const afterOne = await heapAfterCollection(page);
  for (let n = 2; n <= 5; n++) await openLong(page, n);
  const afterFive = await heapAfterCollection(page);
  await page.evaluate(() =>
    fetch("/long.json")
      .then((r) => r.text())
      .then((t) => ((window as unknown as { __tree: unknown }).__tree = JSON.parse(t))),
  );
  const tree = (await heapAfterCollection(page)) - afterFive;
  return { empty, afterOne, afterFive, tree };
}

// Brings every chunk of the shown document into sight in turn, from the
// first to the last, each once it holds its blocks, then goes back to the top.
async function scrollThrough(page: Page) {
  await page.evaluate(async () => {
    const filled = (chunk: Element) =>
      new Promise<void>((done, failed) => {
        const started = performance.now();
        const check = () => {
          if (!chunk.classList.contains("ast-chunk-pending")) done();
          else if (performance.now() - started > 60_000) failed(new Error("a chunk in sight was never filled"));
          else requestAnimationFrame(check);
        };
        check();
      });
    for (const chunk of document.querySelectorAll(".ast-chunk")) {
      chunk.scrollIntoView();
      await filled(chunk);
    }
    document.querySelector(".document-preview-container")!.scrollTo(0, 0);
    await filled(document.querySelector(".ast-chunk")!);
  });
}

describe.skipIf(!available)("a long document's memory in Chromium", () => {
  it("holds less than the document's parsed tree, and as much after five opens as after one", async () => {
    // The stand-in shell fetches the document from the test's server, which the page's policy forbids the page.
    const { page } = await openPage(browser, server.origin, { bypassCSP: true });
    await page.evaluate(() => {
      const w = window as unknown as { __answers: Record<string, unknown>; __TAVLORE__: { invoke: (c: string, a: Record<string, unknown>) => Promise<unknown> } };
      // Each open names its own file, so that the toolbar tells them apart.
      const invoke = w.__TAVLORE__.invoke;
      w.__TAVLORE__.invoke = (command, args) =>
        command === "open_file_path"
          ? fetch("/long.json")
              .then((r) => r.text())
              .then((t) => ({ ast_json: t, file_name: String(args.path).split("/").pop(), file_path: args.path }))
          : invoke(command, args);
    });
    const { empty, afterOne, afterFive, tree } = await heapOfFiveOpens(page);
    console.log(
      `memory: empty page ${(empty / 1e6).toFixed(1)} MB, one open ${(afterOne / 1e6).toFixed(1)} MB, five ${(afterFive / 1e6).toFixed(1)} MB, the parsed tree ${(tree / 1e6).toFixed(1)} MB`,
    );
    expect(afterOne - empty).toBeLessThan(tree);
    // Four more opens add less than one document: a page that kept the
    // documents it replaced would add four of them.
    expect(afterFive - afterOne).toBeLessThan(afterOne - empty);
    await page.close();
    // A guard against a hang only: five opens take long on a loaded machine.
  }, 400_000);

  it("holds as much after the reader went through the whole document as before", async () => {
    const { page } = await openPage(browser, server.origin, { bypassCSP: true });
    await streamOpens(page, Object.keys(runs).length);
    const empty = await heapAfterCollection(page);
    await openLong(page, 1);
    const opened = await heapAfterCollection(page);
    await scrollThrough(page);
    const read = await heapAfterCollection(page);
    console.log(`memory read through: empty page ${(empty / 1e6).toFixed(1)} MB, one open ${(opened / 1e6).toFixed(1)} MB, read through ${(read / 1e6).toFixed(1)} MB`);
    // A page that kept what it drew of every chunk it emptied, or every
    // formula it typeset, would add more than one document.
    expect(read - opened).toBeLessThan(opened - empty);
    await page.close();
  }, 400_000);

  it("holds less than the parsed tree when the blocks come in runs, and as much after five opens as after one", async () => {
    const { page } = await openPage(browser, server.origin, { bypassCSP: true });
    await streamOpens(page, Object.keys(runs).length);
    const { empty, afterOne, afterFive, tree } = await heapOfFiveOpens(page);
    console.log(
      `memory in runs: empty page ${(empty / 1e6).toFixed(1)} MB, one open ${(afterOne / 1e6).toFixed(1)} MB, five ${(afterFive / 1e6).toFixed(1)} MB, the parsed tree ${(tree / 1e6).toFixed(1)} MB`,
    );
    expect(afterOne - empty).toBeLessThan(tree);
    // A page that kept every document it replaced would add four.
    expect(afterFive - afterOne).toBeLessThan(afterOne - empty);
    await page.close();
  }, 400_000);
});

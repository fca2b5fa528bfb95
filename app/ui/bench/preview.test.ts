// Time to show the generated benchmark document in Chromium: the page's first
// paint, the paint after the last block of the document is in place, and how
// soon the page answers a click afterwards. Reports figures; asserts no time.
//
// The document is the Pandoc JSON of the generated ~5 MB Markdown corpus, made
// with the C++ build's bench tools (build/bench/corpus_gen and markdown_json),
// or taken from PREVIEW_BENCH_JSON.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { Browser } from "playwright-core";
import { answer, available, launch, openPage, serveDist, UI_DIR, type StaticServer } from "../test/browser/harness";

const BENCH_TOOLS = resolve(UI_DIR, process.env.BENCH_BUILD_DIR ?? "../../build", "bench");

function corpusJson(bytes: number): string | null {
  if (process.env.PREVIEW_BENCH_JSON) return readFileSync(process.env.PREVIEW_BENCH_JSON, "utf8");
  const generate = join(BENCH_TOOLS, "corpus_gen");
  const toJson = join(BENCH_TOOLS, "markdown_json");
  if (!existsSync(generate) || !existsSync(toJson)) return null;
  const markdown = join(mkdtempSync(join(tmpdir(), "preview-bench-")), "corpus.md");
  execFileSync(generate, ["--markdown", markdown, String(bytes)]);
  return execFileSync(toJson, [markdown], { maxBuffer: 1 << 30 }).toString("utf8");
}

const json = available ? corpusJson(5_000_000) : null;
let server: StaticServer;
let browser: Browser;

beforeAll(async () => {
  if (!json) return;
  server = await serveDist();
  browser = await launch();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

it.skipIf(!json)("shows the generated 5 MB document", async () => {
  const { page } = await openPage(browser, server.origin);
  const firstPaint = await page.evaluate(() => {
    const paint = performance.getEntriesByName("first-contentful-paint")[0];
    return paint ? paint.startTime : null;
  });
  // The document's JSON reaches the page first, so the figures count only
  // the page's own work from the "open-file" event on.
  await answer(page, "open_file_path", { value: { ast_json: json, file_name: "corpus.md", file_path: "/bench/corpus.md" } });
  const times = await page.evaluate(
    () =>
      new Promise<{ start: number; inDom: number; painted: number }>((done) => {
        const start = performance.now();
        let inDom = 0;
        // Runs right after the task that put the last block in place; the
        // frame after it has laid out and painted the document.
        const observer = new MutationObserver(() => {
          if (!document.querySelector(".ast-content > .footnotes-section")) return;
          observer.disconnect();
          inDom = performance.now();
          requestAnimationFrame(() => setTimeout(() => done({ start, inDom, painted: performance.now() })));
        });
        observer.observe(document.getElementById("root")!, { childList: true, subtree: true });
        (window as unknown as { __emit: (e: string, p: unknown) => void }).__emit("open-file", "/bench/corpus.md");
      }),
  );
  const counts = await page.evaluate(() => ({
    blocks: document.querySelector(".ast-content")!.children.length,
    elements: document.querySelectorAll(".ast-content *").length,
  }));
  const clickStart = await page.evaluate(() => performance.now());
  await page.click(".toolbar .btn-secondary[title=Settings]");
  const answered = await page.evaluate(
    () => new Promise<number>((done) => requestAnimationFrame(() => done(performance.now()))),
  );
  const lines = [
    `preview bench: document JSON ${(json!.length / 1e6).toFixed(1)} M characters, ${counts.blocks} top-level elements, ${counts.elements} elements`,
    `preview bench: first paint of the paper ${firstPaint?.toFixed(0)} ms after navigation`,
    `preview bench: last block in the page ${(times.inDom - times.start).toFixed(0)} ms, painted ${(times.painted - times.start).toFixed(0)} ms after the open-file event`,
    `preview bench: next frame after a click on Settings ${(answered - clickStart).toFixed(0)} ms`,
  ];
  console.log(lines.join("\n"));
  writeFileSync(join(UI_DIR, "test-results", "preview-bench.txt"), `${lines.join("\n")}\n`);
  expect(counts.blocks).toBeGreaterThan(1000);
  await page.close();
});

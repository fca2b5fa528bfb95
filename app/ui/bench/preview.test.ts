// Time to show the generated benchmark document in Chromium, counted from the
// "open-file" event: the first block painted; the end of the document painted
// when the user jumps there as soon as the page has the document's full
// length (every chunk in it, filled or standing in); the document shown
// (every chunk around the visible part filled); how soon a click on Settings made while the document
// is still being mounted shows its dialog, and the longest task between the
// first block painted and the document shown.
// Runs the document PREVIEW_BENCH_RUNS times (3 by default) and prints the
// best and the median of each figure with the load average. Asserts no time.
//
// The document is the Pandoc JSON of the generated ~5 MB Markdown corpus, made
// with the C++ build's bench tools (build/bench/corpus_gen and markdown_json),
// or taken from PREVIEW_BENCH_JSON.
import { writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { answer, available, launch, openPage, resultPath, serveDist, type StaticServer } from "../test/browser/harness";
import { corpusJson } from "./corpus";

const RUNS = Number(process.env.PREVIEW_BENCH_RUNS ?? 3);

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

interface Figures {
  firstBlockPainted: number;
  jumped: number;
  endPainted: number;
  endInView: boolean;
  lastBlockInPage: number;
  settingsShown: number;
  longestTask: number;
  clickedWhileMounting: boolean;
  chunks: number;
  elements: number;
}

type BenchWindow = Window & {
  __emit: (event: string, payload: unknown) => void;
  __check: () => void;
  __bench: {
    start: number;
    firstPainted?: number;
    jumped?: number;
    endPainted?: number;
    inPage?: number;
    clicked?: number;
    dialogPainted?: number;
    longestTask: number;
  };
};

async function showOnce(page: Page): Promise<Figures> {
  await page.evaluate(() => {
    const w = window as unknown as BenchWindow;
    const afterFrame = (record: () => void) => requestAnimationFrame(() => setTimeout(record));
    w.__bench = { start: 0, longestTask: 0 };
    // The tasks once the first block is painted, until the document is whole.
    new PerformanceObserver((list) => {
      const bench = w.__bench;
      for (const task of list.getEntries()) {
        if ((bench.firstPainted ?? -1) < 0 || task.startTime < bench.firstPainted! || task.startTime > (bench.inPage ?? Infinity)) continue;
        bench.longestTask = Math.max(bench.longestTask, task.duration);
      }
    }).observe({ type: "longtask" });
    // The end is in the page once the document's last chunk holds its blocks
    // and no earlier one is still being added after it.
    const endInPage = () =>
      document.querySelector(".ast-content:not([aria-busy])") ||
      (document.querySelector(".ast-chunk-pending") && document.querySelector(".footnotes-section > .ast-chunk:last-child:not(.ast-chunk-pending)"));
    // Checked on every change of the page, and once after the jump.
    const check = () => {
      const bench = w.__bench;
      if (bench.firstPainted === undefined && document.querySelector(".ast-content > .ast-chunk > *")) {
        bench.firstPainted = -1;
        afterFrame(() => (bench.firstPainted = performance.now()));
      }
      if (bench.jumped && bench.endPainted === undefined && endInPage()) {
        bench.endPainted = -1;
        afterFrame(() => (bench.endPainted = performance.now()));
      }
      if (bench.inPage === undefined && document.querySelector(".ast-content:not([aria-busy])")) {
        bench.inPage = performance.now();
      }
      if (bench.clicked !== undefined && bench.dialogPainted === undefined && document.querySelector(".settings-dialog")) {
        bench.dialogPainted = -1;
        afterFrame(() => (bench.dialogPainted = performance.now()));
      }
    };
    w.__check = check;
    new MutationObserver(check).observe(document.getElementById("root")!, { childList: true, subtree: true, attributes: true });
    // The moment the browser took the click in, however long it then waited.
    document.addEventListener("click", (event) => {
      if ((event.target as Element).closest(".btn[title=Settings]")) w.__bench.clicked = event.timeStamp;
    }, { capture: true });
    w.__bench.start = performance.now();
    w.__emit("open-file", "/bench/corpus.md");
  });
  await page.waitForSelector(".ast-content > .ast-chunk > *");
  const clickedWhileMounting = (await page.$(".ast-content[aria-busy]")) !== null;
  await page.click(".toolbar .btn[title=Settings]");
  await page.waitForFunction(() => (window as unknown as BenchWindow).__bench.dialogPainted !== undefined, undefined, {
    timeout: 600_000,
    polling: 100,
  });
  await page.keyboard.press("Escape");
  // The user jumps to the end of the document as soon as it can be reached.
  await page.waitForSelector(".ast-chunk-pending, .ast-content:not([aria-busy])", { timeout: 600_000 });
  await page.evaluate(() => {
    const container = document.querySelector(".document-preview-container")!;
    container.scrollTo(0, container.scrollHeight);
    (window as unknown as BenchWindow).__bench.jumped = performance.now();
    (window as unknown as BenchWindow).__check();
  });
  await page.waitForFunction(() => {
    const bench = (window as unknown as BenchWindow).__bench;
    return bench.inPage !== undefined && (bench.dialogPainted ?? -1) > 0 && (bench.firstPainted ?? -1) > 0 && (bench.endPainted ?? -1) > 0;
  }, undefined, { timeout: 600_000, polling: 200 });
  return {
    ...(await page.evaluate(() => {
      const bench = (window as unknown as BenchWindow).__bench;
      const container = document.querySelector(".document-preview-container")!;
      return {
        firstBlockPainted: bench.firstPainted! - bench.start,
        jumped: bench.jumped! - bench.start,
        endPainted: bench.endPainted! - bench.start,
        endInView: container.scrollTop + container.clientHeight >= container.scrollHeight - 2,
        lastBlockInPage: bench.inPage! - bench.start,
        settingsShown: bench.dialogPainted! - bench.clicked!,
        longestTask: bench.longestTask,
        chunks: document.querySelectorAll(".ast-content > .ast-chunk").length,
        elements: document.querySelectorAll(".ast-content *").length,
      };
    })),
    clickedWhileMounting,
  };
}

function summary(name: string, values: number[]): string {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  return `preview bench: ${name}: best ${sorted[0].toFixed(0)} ms, median ${median.toFixed(0)} ms (${values.map((v) => v.toFixed(0)).join(", ")})`;
}

it.skipIf(!json)("shows the generated 5 MB document", async () => {
  const runs: Figures[] = [];
  const load = loadavg()[0];
  for (let run = 0; run < RUNS; run++) {
    const { page } = await openPage(browser, server.origin);
    await answer(page, "open_file_path", { value: { ast_json: json, file_name: "corpus.md", file_path: "/bench/corpus.md" } });
    await answer(page, "get_settings", {
      value: { wrap_paragraphs: "Disabled", lists_style: "Loose", indent_style: "Standard", code_blocks_style: "Tildes", preserve_html: "Disabled", media_path: "", citation_style: "" },
    });
    await answer(page, "get_telemetry_enabled", { value: true });
    runs.push(await showOnce(page));
    await page.close();
  }
  const lines = [
    `preview bench: document JSON ${(json!.length / 1e6).toFixed(1)} M characters, ${runs[0].chunks} chunks of blocks, ${runs[0].elements} elements on the page at the end`,
    `preview bench: ${RUNS} runs, load average ${load.toFixed(1)} before, ${loadavg()[0].toFixed(1)} after; figures from the open-file event`,
    summary("first block painted", runs.map((r) => r.firstBlockPainted)),
    summary("jump to the end", runs.map((r) => r.jumped)),
    summary(`end painted after jumping there (in view after ${runs.filter((r) => r.endInView).length} of ${RUNS})`, runs.map((r) => r.endPainted)),
    summary("document shown", runs.map((r) => r.lastBlockInPage)),
    summary(`Settings shown after its click (${runs.filter((r) => r.clickedWhileMounting).length} of ${RUNS} clicks during the mount)`, runs.map((r) => r.settingsShown)),
    summary("longest task after the first block painted", runs.map((r) => r.longestTask)),
  ];
  console.log(lines.join("\n"));
  writeFileSync(resultPath("preview-bench.txt"), `${lines.join("\n")}\n`);
  expect(runs.every((r) => r.chunks > 10)).toBe(true);
});

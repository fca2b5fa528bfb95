// Memory of the page holding the generated 5 MB document, and the time from
// a click on "Save as DOCX" to the shell's command (the moment the shell can
// show its save chooser), with what the page sends along. Runs the document
// SAVE_BENCH_RUNS times (3 by default) and prints the best and the median of
// each figure with the load average. Asserts no time.
//
// Memory is read twice once the document is shown (no chunk left to fill) and
// the user has gone to its end: the
// page's script heap as Chromium counts it (after a collection), and the peak
// resident size of the page's renderer process (VmHWM) since it started. The
// stand-in shell answers the open with the document fetched from the test's
// server, as the shell's answer reaches the page, not through the driver,
// whose own copy of a 20 MB text would count in the page's peak.
//
// The document is the Pandoc JSON of the generated ~5 MB Markdown corpus, made
// with the C++ build's bench tools (build/bench/corpus_gen and markdown_json),
// or taken from PREVIEW_BENCH_JSON.
import { readFileSync, readdirSync, writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { answer, available, launch, openPage, resultPath, serveDist, type StaticServer } from "../test/browser/harness";
import { corpusJson } from "./corpus";

const RUNS = Number(process.env.SAVE_BENCH_RUNS ?? 3);
const json = available ? corpusJson(5_000_000) : null;
let server: StaticServer;
let browser: Browser;

beforeAll(async () => {
  if (!json) return;
  server = await serveDist({ "/bench/corpus.json": json });
  browser = await launch();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

// The renderer processes of the browser this run started, with their peak resident size in bytes.
function rendererPeaks(): Map<number, number> {
  const browserPid = process.pid;
  const peaks = new Map<number, number>();
  const parentOf = (pid: number) => Number(readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ")[1]);
  for (const entry of readdirSync("/proc")) {
    const pid = Number(entry);
    if (!Number.isInteger(pid)) continue;
    try {
      const command = readFileSync(`/proc/${pid}/cmdline`, "utf8");
      if (!command.includes("--type=renderer")) continue;
      let ancestor = parentOf(pid);
      while (ancestor > 1 && ancestor !== browserPid) ancestor = parentOf(ancestor);
      if (ancestor !== browserPid) continue;
      const peak = /VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
      if (peak) peaks.set(pid, Number(peak[1]) * 1024);
    } catch {
      // The process ended meanwhile.
    }
  }
  return peaks;
}

interface Figures {
  heapBytes: number;
  rendererPeakBytes: number;
  toCommand: number;
  sentChars: number;
}

type SaveWindow = Window & {
  __emit: (event: string, payload: unknown) => void;
  __calls: { command: string; args: Record<string, unknown>; at?: number }[];
  __saveBench: { clicked?: number; commanded?: number; sentChars?: number };
};

async function runOnce(page: Page): Promise<Figures> {
  const before = new Set(rendererPeaks().keys());
  await page.evaluate(() => (window as unknown as SaveWindow).__emit("open-file", "/bench/corpus.md"));
  await page.waitForSelector(".ast-content:not([aria-busy]) > .ast-chunk", { timeout: 600_000 });
  // The user then goes to the end of the document, and the page shows it.
  await page.$eval(".document-preview-container", (e) => e.scrollTo(0, e.scrollHeight));
  await page.waitForTimeout(500);
  await page.waitForSelector(".ast-content:not([aria-busy]) > .ast-chunk", { timeout: 600_000 });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("HeapProfiler.collectGarbage");
  const { usedSize } = (await cdp.send("Runtime.getHeapUsage")) as { usedSize: number };
  const peaks = rendererPeaks();
  const fresh = [...peaks.keys()].filter((pid) => !before.has(pid));
  const rendererPeakBytes = Math.max(...(fresh.length ? fresh : [...peaks.keys()]).map((pid) => peaks.get(pid)!));

  // The moment the shell takes the save command, as its entry object sees it.
  await page.evaluate(() => {
    const w = window as unknown as SaveWindow;
    w.__saveBench = {};
    const entry = (w as unknown as { __TAVLORE__: { invoke: (c: string, a: Record<string, unknown>) => Promise<unknown> } }).__TAVLORE__;
    const invoke = entry.invoke;
    entry.invoke = (command, args) => {
      if (command === "save_docx") {
        w.__saveBench.commanded = performance.now();
        w.__saveBench.sentChars = JSON.stringify(args).length;
      }
      return invoke(command, args);
    };
    document.addEventListener("click", (event) => {
      if ((event.target as Element).closest(".btn")?.textContent?.includes("Save as DOCX")) w.__saveBench.clicked = event.timeStamp;
    }, { capture: true });
  });
  await page.click(".toolbar .btn:has-text('Save as DOCX')");
  await page.waitForFunction(() => (window as unknown as SaveWindow).__saveBench.commanded !== undefined, undefined, {
    timeout: 600_000,
    polling: 50,
  });
  const timing = await page.evaluate(() => {
    const bench = (window as unknown as SaveWindow).__saveBench;
    return { toCommand: bench.commanded! - bench.clicked!, sentChars: bench.sentChars! };
  });
  return { heapBytes: usedSize, rendererPeakBytes, ...timing };
}

function summary(name: string, values: number[], unit: (v: number) => string): string {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  return `save bench: ${name}: best ${unit(sorted[0])}, median ${unit(median)} (${values.map(unit).join(", ")})`;
}

const ms = (v: number) => `${v.toFixed(0)} ms`;
const mb = (v: number) => `${(v / 1e6).toFixed(0)} MB`;

it.skipIf(!json)("holds and saves the generated 5 MB document", async () => {
  const runs: Figures[] = [];
  const load = loadavg()[0];
  for (let run = 0; run < RUNS; run++) {
    // A page of its own for each run, so each renderer's peak is its own.
    // The page fetches the document from the test server, which its policy would refuse.
    const { page } = await openPage(browser, server.origin, { viewport: { width: 1280, height: 900 }, bypassCSP: true });
    // As the shell answers an open: with the number it holds the document under.
    await answer(page, "open_file_path", { value: { file_name: "corpus.md", file_path: "/bench/corpus.md", document: 1 }, astJsonFrom: "/bench/corpus.json" });
    await answer(page, "save_docx", { value: null });
    runs.push(await runOnce(page));
    await page.close();
  }
  const lines = [
    `save bench: document JSON ${(json!.length / 1e6).toFixed(1)} M characters; ${RUNS} runs, load average ${load.toFixed(1)} before, ${loadavg()[0].toFixed(1)} after`,
    summary("script heap with the document shown", runs.map((r) => r.heapBytes), mb),
    summary("renderer's peak resident size", runs.map((r) => r.rendererPeakBytes), mb),
    summary("Save as DOCX click to the shell's command", runs.map((r) => r.toCommand), ms),
    summary("characters sent with the command", runs.map((r) => r.sentChars), (v) => String(v)),
  ];
  console.log(lines.join("\n"));
  writeFileSync(resultPath("save-bench.txt"), `${lines.join("\n")}\n`);
  expect(runs.every((r) => r.heapBytes > 0 && r.rendererPeakBytes > 0)).toBe(true);
});

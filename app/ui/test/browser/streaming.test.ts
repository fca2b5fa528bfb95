// A long document whose blocks arrive in runs, in Chromium: its first text is
// painted before the last run has come.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser } from "playwright-core";
import { available, launch, openPage, serveDist, servedRuns, streamOpens, type StaticServer } from "./harness";

// 2100 paragraphs, each with a note: five runs of blocks.
const text = JSON.stringify({
  "pandoc-api-version": [1, 23, 1],
  meta: {},
  blocks: Array.from({ length: 2100 }, (_, i) => ({
    t: "Para",
    c: [{ t: "Str", c: `para${i}` }, { t: "Note", c: [{ t: "Para", c: [{ t: "Str", c: `note${i}` }] }] }],
  })),
});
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

describe.skipIf(!available)("a document in runs in Chromium", () => {
  it("paints the first run's text before the later runs arrive, then shows the whole", async () => {
    const { page, consoleErrors } = await openPage(browser, server.origin, { bypassCSP: true });
    await streamOpens(page, Object.keys(runs).length, 0);
    await page.evaluate(() => (window as unknown as { __emit: (e: string, p: unknown) => void }).__emit("open-file", "/docs/long.md"));
    await page.waitForFunction(
      () => document.querySelector(".toolbar .file-name")?.textContent === "long.md" && document.querySelector(".ast-content:not([aria-busy])") !== null,
      undefined,
      { timeout: 120_000, polling: 100 },
    );
    expect(await page.evaluate(() => (window as unknown as { __shownAfterRun: unknown }).__shownAfterRun)).toEqual([{ run: 0, shown: true }]);
    expect(await page.locator(".ast-content .ast-chunk").count()).toBe(21 + 21);
    expect(await page.locator(".ast-content > .ast-chunk").first().textContent()).toMatch(/^para0/);
    // The last run's blocks are there to be shown.
    await page.locator(".ast-content > .ast-chunk").last().scrollIntoViewIfNeeded();
    await page.waitForFunction(
      () => [...document.querySelectorAll(".ast-content > .ast-chunk")].pop()?.textContent?.includes("para2099"),
      undefined,
      { timeout: 60_000 },
    );
    expect(consoleErrors).toEqual([]);
    await page.close();
  }, 200_000);
});

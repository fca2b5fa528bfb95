// The frame in Chromium: text that does not break, the toolbar at the
// window's narrowest, the citation-style list in both appearances (with
// screenshots kept in the results folder), the desk's scroll position when a
// document replaces another, the chunks a long document keeps on the page,
// and a long save's busy overlay.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { answer, available, calls, launch, openPage, resultPath, serveDist, showDocument, type StaticServer } from "./harness";

// The shell's smallest window: 640 by 480, the menu bar taking the top of it.
const MIN_WIDTH = 640;
const MIN_HEIGHT = 450;

let server: StaticServer;
let browser: Browser;

beforeAll(async () => {
  if (!available) return;
  server = await serveDist();
  browser = await launch();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

const str = (c: string) => ({ t: "Str", c });
const para = (...inlines: object[]) => ({ t: "Para", c: inlines });
const cell = (text: string) => [{ t: "Plain", c: [str(text)] }];

// A run of characters with no break opportunity, as random bytes decode.
const UNBROKEN = Array.from({ length: 3000 }, (_, i) => String.fromCharCode(0x21 + ((i * 37) % 90))).join("").replace(/[-/?!]/g, "x");
const LONG_URL = `https://example.org/${"segment".repeat(120)}`;

const SETTINGS = {
  wrap_paragraphs: "Disabled",
  lists_style: "Loose",
  indent_style: "Standard",
  code_blocks_style: "Tildes",
  preserve_html: "Disabled",
  media_path: "",
  citation_style: "apa",
};

// The contrast ratio of two CSS colours (WCAG), read in the page.
function contrastOf(page: Page, foreground: string, background: string): Promise<number> {
  return page.evaluate(
    ([fg, bg]) => {
      const luminance = (colour: string) => {
        const [r, g, b] = colour.match(/[\d.]+/g)!.slice(0, 3).map((v) => {
          const c = Number(v) / 255;
          return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      const [a, b] = [luminance(fg), luminance(bg)].sort((x, y) => y - x);
      return (a + 0.05) / (b + 0.05);
    },
    [foreground, background],
  );
}

// The contrast between a screenshot's most common colour (its background)
// and the colour that stands out most from it (its text), decoded in the page.
async function pictureContrast(page: Page, picture: Buffer): Promise<number> {
  return page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext("2d")!;
    context.drawImage(bitmap, 0, 0);
    const { data } = context.getImageData(0, 0, bitmap.width, bitmap.height);
    const luminance = (r: number, g: number, b: number) => {
      const lin = (v: number) => (v / 255 <= 0.03928 ? v / 255 / 12.92 : ((v / 255 + 0.055) / 1.055) ** 2.4);
      return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
    };
    const counts = new Map<number, number>();
    for (let i = 0; i < data.length; i += 4) {
      const key = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
      counts.set(key, (counts.get(key) ?? 0) + 1);
    }
    const background = [...counts.entries()].sort((a, b) => b[1] - a[1])[0][0];
    const bgLum = luminance(background >> 16, (background >> 8) & 255, background & 255);
    let best = 1;
    for (const key of counts.keys()) {
      const lum = luminance(key >> 16, (key >> 8) & 255, key & 255);
      const [hi, lo] = lum > bgLum ? [lum, bgLum] : [bgLum, lum];
      best = Math.max(best, (hi + 0.05) / (lo + 0.05));
    }
    return best;
  }, picture.toString("base64"));
}

describe.skipIf(!available)("the frame in Chromium", () => {
  it("wraps text that has no break opportunity inside the paper", async () => {
    const { page } = await openPage(browser, server.origin, { viewport: { width: 1024, height: 768 } });
    await showDocument(page, {
      blocks: [
        { t: "Header", c: [1, ["", [], []], [str(UNBROKEN.slice(0, 400))]] },
        para(str(UNBROKEN)),
        para({ t: "Link", c: [["", [], []], [str(LONG_URL)], [LONG_URL, ""]] }),
        { t: "BulletList", c: [[para(str(UNBROKEN.slice(0, 800)))]] },
        { t: "BlockQuote", c: [para({ t: "Code", c: [["", [], []], UNBROKEN.slice(0, 600)] })] },
        {
          t: "Table",
          c: [[], [{ t: "AlignDefault" }, { t: "AlignDefault" }], [], [cell("Name"), cell("Value")], [[cell("x"), cell(UNBROKEN.slice(0, 900))]]],
        },
      ],
    });
    await page.waitForSelector(".ast-content table");
    const overflow = await page.evaluate(() => {
      const paper = document.querySelector(".ast-content")!.getBoundingClientRect();
      const runaways = [...document.querySelectorAll(".ast-content *")]
        .filter((e) => e.getBoundingClientRect().right > paper.right + 0.5)
        .map((e) => e.tagName.toLowerCase());
      const desk = document.querySelector(".document-preview-container")!;
      return { runaways, deskScrollsSideways: desk.scrollWidth > desk.clientWidth };
    });
    expect(overflow).toEqual({ runaways: [], deskScrollsSideways: false });
    await page.screenshot({ path: resultPath("unbroken-text.png") });
    await page.close();
  });

  it.each([MIN_WIDTH, 700, 860, 861, 1024])("fits the toolbar in a window %i px wide", async (width) => {
    const { page } = await openPage(browser, server.origin, { viewport: { width, height: MIN_HEIGHT } });
    await showDocument(page, { blocks: [para(str("x"))] }, `/docs/${"A long document name ".repeat(6)}.md`);
    await page.waitForSelector(".file-name");
    const layout = await page.evaluate(() => {
      const toolbar = document.querySelector(".toolbar")!.getBoundingClientRect();
      const controls = [...document.querySelectorAll(".toolbar .app-title, .toolbar .file-name, .toolbar .btn, .toolbar-separator")];
      const boxes = controls.map((e) => ({ e, r: e.getBoundingClientRect() }));
      const overlaps: string[] = [];
      boxes.forEach((a, i) =>
        boxes.slice(i + 1).forEach((b) => {
          if (a.r.left < b.r.right - 0.5 && b.r.left < a.r.right - 0.5) overlaps.push(`${a.e.textContent} / ${b.e.textContent}`);
        }),
      );
      const cut = boxes
        .filter(({ e, r }) => r.left < toolbar.left || r.right > toolbar.right || r.right > window.innerWidth || (e.classList.contains("btn") && e.scrollWidth > e.clientWidth))
        .map(({ e }) => e.textContent);
      const unnamed = [...document.querySelectorAll(".toolbar .btn")]
        .filter((b) => getComputedStyle(b.querySelector(".btn-label")!).display === "none" && !b.getAttribute("title"))
        .map((b) => b.textContent);
      return { overlaps, cut, unnamed, height: Math.round(toolbar.height) };
    });
    expect(layout).toEqual({ overlaps: [], cut: [], unnamed: [], height: 47 });
    await page.screenshot({ path: resultPath(`toolbar-${width}.png`), clip: { x: 0, y: 0, width, height: 60 } });
    await page.close();
  });

  it.each(["light", "dark"] as const)("shows the citation styles readably in the %s appearance", async (scheme) => {
    const { page } = await openPage(browser, server.origin, { colorScheme: scheme });
    await answer(page, "get_settings", { value: SETTINGS });
    await answer(page, "get_telemetry_enabled", { value: true });
    await answer(page, "plugin:app|version", { value: "4.8.1" });
    await page.click(".toolbar .btn[title=Settings]");
    const select = await page.waitForSelector(".settings-select");
    const colours = await page.$eval(".settings-select", (e) => {
      const own = getComputedStyle(e);
      return {
        select: [own.color, own.backgroundColor],
        options: [...(e as HTMLSelectElement).options].map((o) => [getComputedStyle(o).color, getComputedStyle(o).backgroundColor]),
      };
    });
    expect(await contrastOf(page, colours.select[0], colours.select[1])).toBeGreaterThanOrEqual(4.5);
    expect(colours.options.length).toBeGreaterThan(3);
    for (const [text, background] of colours.options) {
      // A transparent option shows on the drop-down's own canvas.
      expect(background).not.toBe("rgba(0, 0, 0, 0)");
      expect(await contrastOf(page, text, background)).toBeGreaterThanOrEqual(4.5);
    }
    const closed = await select.screenshot({ path: resultPath(`citation-style-${scheme}.png`) });
    expect(await pictureContrast(page, closed)).toBeGreaterThanOrEqual(4.5);
    // The options as the drop-down draws them: laid out in place as a list.
    await page.$eval(".settings-select", (e) => ((e as HTMLSelectElement).size = 6));
    const list = await select.screenshot({ path: resultPath(`citation-style-${scheme}-options.png`) });
    expect(await pictureContrast(page, list)).toBeGreaterThanOrEqual(4.5);
    await page.screenshot({ path: resultPath(`settings-dialog-${scheme}.png`) });
    await page.close();
  });

  // The web view paints on the processor, where a blur under 4 px takes a slow
  // path: two of them on the paper cost about 200 ms on each frame.
  it.each(["light", "dark"] as const)("edges the paper without a blur under 4 px in the %s appearance", async (scheme) => {
    const { page } = await openPage(browser, server.origin, { colorScheme: scheme });
    const shadow = await page.$eval(".document-paper", (e) => getComputedStyle(e).boxShadow);
    // "colour x y blur spread" for each shadow; the colour's own commas sit inside its parentheses.
    const blurs = shadow.split(/,(?![^(]*\))/).map((one) => Number(one.match(/(-?[\d.]+)px/g)![2].slice(0, -2)));
    expect(blurs.length).toBeGreaterThan(0);
    expect(blurs.filter((blur) => blur > 0 && blur < 4)).toEqual([]);
    await page.close();
  });

  it("shows a newly opened document from its top", async () => {
    const { page } = await openPage(browser, server.origin, { viewport: { width: 1024, height: 600 } });
    const long = (word: string) => ({ blocks: Array.from({ length: 300 }, (_, i) => para(str(`${word} ${i}`))) });
    await showDocument(page, long("first"), "/docs/first.md");
    await page.waitForSelector(".ast-content:not([aria-busy]) .ast-chunk");
    await page.$eval(".document-preview-container", (e) => e.scrollTo(0, e.scrollHeight));
    expect(await page.$eval(".document-preview-container", (e) => e.scrollTop)).toBeGreaterThan(1000);
    await showDocument(page, long("second"), "/docs/second.md");
    await page.waitForSelector("text=second 0");
    expect(await page.$eval(".document-preview-container", (e) => e.scrollTop)).toBe(0);
    await page.close();
  });

  it("keeps only the chunks around the visible part of a long document on the page", async () => {
    const { page } = await openPage(browser, server.origin, { viewport: { width: 1024, height: 700 } });
    await showDocument(page, { blocks: Array.from({ length: 3000 }, (_, i) => para(str(`line ${i}`))) }, "/docs/long.md");
    // The page has taken in a scroll once the chunk at the new place holds
    // its blocks and nothing within reach waits to be filled: the page
    // fills it only after it has emptied the chunks that went too far.
    // (A fixed wait does not tell: a loaded machine may not have seen the
    // scroll yet.)
    const settled = async (chunk: "first" | "last") => {
      await page.waitForSelector(`.ast-content:not([aria-busy]) > .ast-chunk:${chunk}-child:not(.ast-chunk-pending) p`);
      return page.evaluate(() => ({
        chunks: document.querySelectorAll(".ast-content > .ast-chunk").length,
        filled: document.querySelectorAll(".ast-content > .ast-chunk:not(.ast-chunk-pending)").length,
      }));
    };
    const visible = (text: string) => page.isVisible(`.ast-content p:text-is("${text}")`);
    const start = await settled("first");
    expect(start.chunks).toBe(30);
    expect(start.filled).toBeLessThanOrEqual(3);
    await page.$eval(".document-preview-container", (e) => e.scrollTo(0, e.scrollHeight));
    expect((await settled("last")).filled).toBeLessThanOrEqual(3);
    await page.$eval(".document-preview-container", (e) => e.scrollTo(0, e.scrollHeight));
    expect(await visible("line 2999")).toBe(true);
    await page.$eval(".document-preview-container", (e) => e.scrollTo(0, 0));
    expect((await settled("first")).filled).toBeLessThanOrEqual(3);
    expect(await visible("line 0")).toBe(true);
    // Copying everything still takes every line, emptied chunks included, and
    // a selection from the middle of a filled chunk starts where it starts.
    const copy = (fromLine: number | null) =>
      page.evaluate((from) => {
        let text = "";
        window.addEventListener("copy", (event) => (text = event.clipboardData!.getData("text/plain")), { once: true });
        const range = document.createRange();
        range.selectNodeContents(document.querySelector(".ast-content")!);
        if (from !== null) range.setStartBefore(document.querySelectorAll(".ast-content p")[from]);
        getSelection()!.removeAllRanges();
        getSelection()!.addRange(range);
        document.execCommand("copy");
        return text.split("\n").filter((line) => line !== "");
      }, fromLine);
    expect(await copy(null)).toEqual(Array.from({ length: 3000 }, (_, i) => `line ${i}`));
    expect(await copy(50)).toEqual(Array.from({ length: 2950 }, (_, i) => `line ${i + 50}`));
    await page.close();
  });

  it("shows the busy overlay while a save runs and still answers the user", async () => {
    const { page } = await openPage(browser, server.origin);
    await showDocument(page, { blocks: [para(str("to save"))] }, "/docs/a.md");
    await page.waitForSelector("text=to save");
    await answer(page, "get_settings", { value: SETTINGS });
    await answer(page, "get_telemetry_enabled", { value: true });
    // The save's answer waits until the test lets it go.
    await page.evaluate(() => {
      const w = window as unknown as { __TAVLORE__: { invoke: (c: string, a?: object) => Promise<unknown> }; __finishSave: (v: unknown) => void };
      const invoke = w.__TAVLORE__.invoke;
      w.__TAVLORE__.invoke = (command, args) =>
        command === "save_docx" ? (invoke(command, args), new Promise((resolve) => (w.__finishSave = resolve))) : invoke(command, args);
    });
    await page.click(".toolbar .btn[title='Save as DOCX']");
    await page.waitForSelector(".loading-overlay .loading-spinner");
    expect(await calls(page, "save_docx")).toHaveLength(1);
    await page.click(".toolbar .btn[title=Settings]");
    await page.waitForSelector(".settings-dialog");
    await page.keyboard.press("Escape");
    await page.evaluate(() => (window as unknown as { __finishSave: (v: unknown) => void }).__finishSave("/docs/a.docx"));
    await page.waitForSelector(".loading-overlay", { state: "detached" });
    expect(await page.textContent(".file-name")).toBe("a.docx");
    await page.close();
  });
});

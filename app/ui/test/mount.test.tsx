import { describe, expect, it } from "vitest";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { act, render, waitFor } from "@testing-library/react";
import { DocumentPreview } from "../src/preview/DocumentPreview";
import { CHUNK_BLOCKS, renderDocument } from "../src/preview/mount";
import type { Block, Inline, PandocDocument } from "../src/preview/ast";
import { FakeShell } from "./fakeShell";

// A long document: numbered paragraphs, each with a note and a formula.
const para = (i: number, text = "p"): Block => ({
  t: "Para",
  c: [
    { t: "Str", c: `${text}${i}` },
    { t: "Note", c: [{ t: "Para", c: [{ t: "Str", c: `n${i}` }] }] },
    { t: "Math", c: [{ t: "InlineMath" }, `x_{${i}}`] },
  ],
});
const long = (count: number, text = "p"): PandocDocument => ({ blocks: Array.from({ length: count }, (_, i) => para(i, text)) });

const content = (container: HTMLElement) => container.querySelector(".ast-content") as HTMLElement;
// The mount is whole once the document's element is no longer busy.
const mounted = (container: HTMLElement) => waitFor(() => expect(content(container).hasAttribute("aria-busy")).toBe(false));

describe("mounting a long document", () => {
  it("shows its first chunk at once and the rest in later tasks, in chunks and notes as one pass makes them", async () => {
    new FakeShell().install();
    const count = CHUNK_BLOCKS * 2 + 7;
    const { container } = render(<DocumentPreview ast={long(count)} fileExtension="md" />);
    const first = content(container);
    expect(first.getAttribute("aria-busy")).toBe("true");
    expect(first.querySelectorAll(":scope > .ast-chunk > p")).toHaveLength(CHUNK_BLOCKS);
    expect(first.querySelectorAll(":scope > .ast-chunk")).toHaveLength(1);
    expect(first.querySelector(".footnotes-section")).toBeNull();
    await mounted(container);
    const chunks = [...content(container).querySelectorAll(":scope > .ast-chunk")];
    expect(chunks.map((c) => c.children.length)).toEqual([CHUNK_BLOCKS, CHUNK_BLOCKS, 7]);
    const paragraphs = chunks.flatMap((c) => [...c.children]);
    expect(paragraphs.map((p) => p.firstChild!.textContent)).toEqual(Array.from({ length: count }, (_, i) => `p${i}`));
    expect(paragraphs.map((p) => p.querySelector(".footnote-ref")!.textContent)).toEqual(
      Array.from({ length: count }, (_, i) => `${i + 1}`),
    );
    const entries = [...container.querySelectorAll(".ast-content > .footnotes-section > .ast-chunk > .footnote-item")];
    expect(entries.map((e) => e.textContent)).toEqual(Array.from({ length: count }, (_, i) => `${i + 1}.n${i}`));
    // Without a way to tell what is in sight, every formula is typeset.
    expect(container.querySelectorAll(".math-inline > .katex")).toHaveLength(count);
  });

  it("keeps a document of one chunk's length in the document's own element, whole at once", () => {
    new FakeShell().install();
    const { container } = render(<DocumentPreview ast={long(CHUNK_BLOCKS)} fileExtension="md" />);
    expect(content(container).hasAttribute("aria-busy")).toBe(false);
    expect(content(container).querySelectorAll(":scope > p")).toHaveLength(CHUNK_BLOCKS);
    expect(content(container).querySelector(".ast-chunk")).toBeNull();
    expect(container.querySelectorAll(".ast-content > .footnotes-section > .footnote-item")).toHaveLength(CHUNK_BLOCKS);
  });

  it("stops mounting a document that another one replaced", async () => {
    new FakeShell().install();
    const { container, rerender } = render(<DocumentPreview ast={long(CHUNK_BLOCKS * 5, "old")} fileExtension="md" />);
    const added: string[] = [];
    const observer = new MutationObserver((records) =>
      records.forEach((r) => r.addedNodes.forEach((n) => n instanceof Element && added.push(n.textContent ?? ""))),
    );
    observer.observe(container, { childList: true, subtree: true });
    rerender(<DocumentPreview ast={long(CHUNK_BLOCKS * 2 + 1, "new")} fileExtension="md" />);
    await mounted(container);
    await act(() => new Promise((done) => setTimeout(done, 50)));
    observer.disconnect();
    expect(added.some((text) => text.includes("old"))).toBe(false);
    expect(content(container).querySelectorAll(":scope > .ast-chunk > p")).toHaveLength(CHUNK_BLOCKS * 2 + 1);
    expect(content(container).textContent).not.toContain("old");
  });

  it("typesets a later chunk's formulas once it comes near the visible part", async () => {
    new FakeShell().install();
    await withFakeObserver(async (near) => {
      const { container } = render(<DocumentPreview ast={long(CHUNK_BLOCKS * 2)} fileExtension="md" />);
      await mounted(container);
      const [, second] = content(container).querySelectorAll(":scope > .ast-chunk");
      expect(content(container).querySelectorAll(":scope > .ast-chunk:first-child .katex")).toHaveLength(CHUNK_BLOCKS);
      expect(second.querySelector(".katex")).toBeNull();
      expect(second.querySelector(".math-inline")!.textContent).toBe(`x_{${CHUNK_BLOCKS}}`);
      near(second);
      expect(second.querySelectorAll(".math-inline > .katex")).toHaveLength(CHUNK_BLOCKS);
    });
  });

  it("fills the chunk near the visible part before those ahead of it, typeset", async () => {
    new FakeShell().install();
    // The user went to the fifth chunk, then to the end of the document
    // (six chunks of blocks, six of notes), before any other chunk filled.
    const order: number[] = [];
    await withFakeObserver(async () => {
      const { container } = render(<DocumentPreview ast={long(CHUNK_BLOCKS * 6)} fileExtension="md" />);
      recordFillOrder(container, order);
      await mounted(container);
      const chunks = [...container.querySelectorAll(".ast-chunk")];
      expect(order.slice(0, 3)).toEqual([4, chunks.length - 1, 1]);
      expect([...order].sort((a, b) => a - b)).toEqual(Array.from({ length: chunks.length - 1 }, (_, i) => i + 1));
      expect(chunks[4].querySelectorAll(".math-inline > .katex")).toHaveLength(CHUNK_BLOCKS);
      expect(chunks[1].querySelector(".katex")).toBeNull();
    }, [4, 11]);
  });
});

describe("keeping a long document's page small", () => {
  it("empties a chunk gone far from the visible part, keeping its height, and fills it again when it comes back", async () => {
    new FakeShell().install();
    await withFakeObserver(async (near, far) => {
      const { container } = render(<DocumentPreview ast={long(CHUNK_BLOCKS * 3)} fileExtension="md" />);
      await mounted(container);
      const chunk = () => content(container).querySelectorAll(":scope > .ast-chunk")[1] as HTMLElement;
      chunk().getBoundingClientRect = () => ({ height: 1234 }) as DOMRect;
      far(chunk());
      expect(chunk().classList.contains("ast-chunk-pending")).toBe(true);
      expect(chunk().children).toHaveLength(0);
      expect(chunk().style.height).toBe("1234px");
      expect(content(container).hasAttribute("aria-busy")).toBe(false);
      near(chunk());
      await mounted(container);
      expect(chunk().classList.contains("ast-chunk-pending")).toBe(false);
      expect(chunk().style.height).toBe("");
      expect([...chunk().children].map((p) => p.firstChild!.textContent)).toEqual(
        Array.from({ length: CHUNK_BLOCKS }, (_, i) => `p${CHUNK_BLOCKS + i}`),
      );
      // Filled again, its notes keep their numbers, and it is typeset as it is near.
      expect(chunk().querySelector(".footnote-ref")!.textContent).toBe(`${CHUNK_BLOCKS + 1}`);
      expect(chunk().querySelectorAll(".math-inline > .katex")).toHaveLength(CHUNK_BLOCKS);
    });
  });

  it("copies an emptied chunk as the text of its blocks, so a copy of everything takes the whole document", async () => {
    new FakeShell().install();
    await withFakeObserver(async (_near, far) => {
      const { container } = render(<DocumentPreview ast={long(CHUNK_BLOCKS * 3)} fileExtension="md" />);
      await mounted(container);
      const chunks = () => [...content(container).querySelectorAll(":scope > .ast-chunk")];
      far(chunks()[1]);
      const range = document.createRange();
      range.selectNodeContents(content(container));
      window.getSelection()!.removeAllRanges();
      window.getSelection()!.addRange(range);
      let copied = "";
      const event = new Event("copy", { bubbles: true, cancelable: true });
      Object.defineProperty(event, "clipboardData", { value: { setData: (_type: string, text: string) => (copied = text) } });
      document.dispatchEvent(event);
      expect(event.defaultPrevented).toBe(true);
      // The emptied chunk's paragraphs, each with its note's number and formula, in their place.
      const second = Array.from({ length: CHUNK_BLOCKS }, (_, i) => `p${CHUNK_BLOCKS + i}${CHUNK_BLOCKS + i + 1}x_{${CHUNK_BLOCKS + i}}`);
      expect(copied).toContain(second.join("\n\n"));
      expect(copied.indexOf("p0")).toBeLessThan(copied.indexOf(`p${CHUNK_BLOCKS}`));
      expect(copied.indexOf(`p${CHUNK_BLOCKS * 2 - 1}`)).toBeLessThan(copied.indexOf(`p${CHUNK_BLOCKS * 2}`));
      expect(copied).toContain(`n${CHUNK_BLOCKS * 3 - 1}`);
      window.getSelection()!.removeAllRanges();
    });
  });

  it("leaves chunks beyond the keep margin empty until they come within it", async () => {
    new FakeShell().install();
    await withFakeObserver(async (near, far, watched) => {
      const { container } = render(<DocumentPreview ast={long(CHUNK_BLOCKS * 3)} fileExtension="md" />);
      const chunks = () => [...content(container).querySelectorAll(":scope > .ast-chunk")];
      // The chunks are on the page and watched: their effects, which start
      // the watching, may run a task after they show on a loaded machine.
      await waitFor(() => expect(chunks().map(watched)).toEqual([true, true, true]));
      // Reported far before the fill reached it: it stays a stand-in, and the document counts as complete.
      far(chunks()[2]);
      await mounted(container);
      expect(chunks().map((c) => c.classList.contains("ast-chunk-pending"))).toEqual([false, false, true]);
      near(chunks()[2]);
      await mounted(container);
      expect(chunks().map((c) => c.classList.contains("ast-chunk-pending"))).toEqual([false, false, false]);
    });
  });
});

// Chunks of a long document the preview fills in an order of its own.
describe("numbering the notes of a long document", () => {
  const str = (c: string): Inline => ({ t: "Str", c });
  const note = (text: string, ...more: Inline[]): Inline => ({ t: "Note", c: [{ t: "Para", c: [str(text), ...more] }] });
  const plain = (...c: Inline[]): Block => ({ t: "Plain", c });
  const attr = ["", [], []];
  // A note in every place a block or inline shows one, and in two it does not.
  const kinds = (i: number): Block[] => [
    { t: "Para", c: [str(`a${i}`), note(`para${i}`, note(`inner${i}`, note(`innermost${i}`)))] },
    { t: "Header", c: [2, attr, [{ t: "Emph", c: [note(`header${i}`)] }]] },
    { t: "LineBlock", c: [[str("l")], [{ t: "Quoted", c: [{ t: "DoubleQuote" }, [note(`line${i}`)]] }]] },
    { t: "BlockQuote", c: [{ t: "Div", c: [attr, [plain({ t: "Span", c: [attr, [note(`quote${i}`)]] })]] }] },
    { t: "BulletList", c: [[plain(str("\u2612"), { t: "Space" }, note(`task${i}`))], [plain(note(`item${i}`))]] },
    { t: "OrderedList", c: [[3, { t: "Decimal" }, { t: "Period" }], [[plain({ t: "Link", c: [attr, [note(`link${i}`)], ["https://e.org", ""]] })]]] },
    { t: "DefinitionList", c: [[[note(`term${i}`)], [[plain(note(`definition${i}`))]]]] },
    {
      t: "Table",
      c: [[note(`caption${i}`)], [{ t: "AlignDefault" }], [0], [[plain(note(`head${i}`))]], [[[plain(note(`cell${i}`))]]]],
    },
    { t: "Para", c: [{ t: "Cite", c: [[{ citationId: "doe", citationPrefix: [note(`lost${i}`)] }], [note(`cite${i}`)]] }] },
    { t: "Para", c: [{ t: "Image", c: [attr, [note(`alt${i}`)], ["a.png", ""]] }, { t: "Strong", c: [note(`strong${i}`)] }] },
  ];
  const document = (): PandocDocument => ({ blocks: Array.from({ length: CHUNK_BLOCKS / 4 }, (_, i) => kinds(i)).flat() });
  const numbering = (root: Element) => ({
    refs: [...root.querySelectorAll(".footnote-ref")].map((ref) => ref.textContent),
    entries: [...root.querySelectorAll(".footnote-item")].map((entry) => entry.textContent),
  });

  it("numbers them as one pass over the whole document does, the end filled first", async () => {
    new FakeShell().install();
    const ast = document();
    const host = window.document.createElement("div");
    flushSync(() => createRoot(host).render(renderDocument(ast)));
    // Three chunks of blocks and four of notes: the last and the third first.
    await withFakeObserver(async () => {
      const { container } = render(<DocumentPreview ast={ast} fileExtension="md" />);
      await mounted(container);
      expect(container.querySelectorAll(".ast-chunk")).toHaveLength(7);
      const whole = numbering(host);
      expect(numbering(container)).toEqual(whole);
      expect(whole.entries).toContain(`${whole.entries.length}.innermost${CHUNK_BLOCKS / 4 - 1}`);
      expect(whole.entries.some((entry) => /lost|alt/.test(entry!))).toBe(false);
    }, [6, 2]);
  });
});

const chunkIndex = (chunk: Element) => [...document.querySelectorAll(".ast-chunk")].indexOf(chunk);

// Records the order in which the chunks lose their stand-in class.
function recordFillOrder(container: HTMLElement, order: number[]) {
  new MutationObserver((records) =>
    records.forEach((r) => !(r.target as Element).classList.contains("ast-chunk-pending") && order.push(chunkIndex(r.target as Element))),
  ).observe(container, { attributes: true, attributeFilter: ["class"], subtree: true });
}

// Runs `test` with IntersectionObservers under its control: the chunks at
// `nearAtOnce` (positions in the page) are near the visible part as soon as
// they are observed, `near` reports another element as coming near, `far`
// reports one as gone beyond every observer's margin, and `watched` tells
// whether an element is observed at all.
async function withFakeObserver(
  test: (near: (target: Element) => void, far: (target: Element) => void, watched: (target: Element) => boolean) => Promise<void>,
  nearAtOnce: number[] = [],
) {
  const observed = new Map<Element, IntersectionObserverCallback[]>();
  const entry = (target: Element, isIntersecting = true) => [{ isIntersecting, target } as unknown as IntersectionObserverEntry];
  class FakeObserver {
    constructor(private readonly callback: IntersectionObserverCallback) {}
    observe(target: Element) {
      observed.set(target, [...(observed.get(target) ?? []), this.callback]);
      if (nearAtOnce.includes(chunkIndex(target))) this.callback(entry(target), this as unknown as IntersectionObserver);
    }
    unobserve(target: Element) {
      observed.set(target, (observed.get(target) ?? []).filter((c) => c !== this.callback));
    }
    disconnect() {}
  }
  const report = (target: Element, isIntersecting: boolean) =>
    act(() => observed.get(target)!.forEach((callback) => callback(entry(target, isIntersecting), {} as IntersectionObserver)));
  const real = globalThis.IntersectionObserver;
  globalThis.IntersectionObserver = FakeObserver as unknown as typeof IntersectionObserver;
  try {
    await test(
      (target) => report(target, true),
      (target) => report(target, false),
      (target) => (observed.get(target)?.length ?? 0) > 0,
    );
  } finally {
    globalThis.IntersectionObserver = real;
  }
}

import { describe, expect, it } from "vitest";
import { act, render, waitFor } from "@testing-library/react";
import { DocumentPreview } from "../src/preview/DocumentPreview";
import { CHUNK_BLOCKS } from "../src/preview/mount";
import type { Block, PandocDocument } from "../src/preview/ast";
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
    const observed = new Map<Element, IntersectionObserverCallback>();
    class FakeObserver {
      constructor(private readonly callback: IntersectionObserverCallback) {}
      observe(target: Element) {
        observed.set(target, this.callback);
      }
      disconnect() {}
    }
    const real = globalThis.IntersectionObserver;
    globalThis.IntersectionObserver = FakeObserver as unknown as typeof IntersectionObserver;
    try {
      const { container } = render(<DocumentPreview ast={long(CHUNK_BLOCKS * 2)} fileExtension="md" />);
      await mounted(container);
      const [, second] = content(container).querySelectorAll(":scope > .ast-chunk");
      expect(content(container).querySelectorAll(":scope > .ast-chunk:first-child .katex")).toHaveLength(CHUNK_BLOCKS);
      expect(second.querySelector(".katex")).toBeNull();
      expect(second.querySelector(".math-inline")!.textContent).toBe(`x_{${CHUNK_BLOCKS}}`);
      act(() => observed.get(second)!([{ isIntersecting: true } as IntersectionObserverEntry], {} as IntersectionObserver));
      expect(second.querySelectorAll(".math-inline > .katex")).toHaveLength(CHUNK_BLOCKS);
    } finally {
      globalThis.IntersectionObserver = real;
    }
  });
});

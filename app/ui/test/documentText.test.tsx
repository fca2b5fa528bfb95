import { afterEach, describe, expect, it, vi } from "vitest";
import { render, waitFor } from "@testing-library/react";
import { DocumentPreview } from "../src/preview/DocumentPreview";
import { DocumentText, StreamedDocument } from "../src/preview/documentText";
import { CHUNK_BLOCKS } from "../src/preview/mount";
import type { Block, PandocDocument } from "../src/preview/ast";
import { FakeShell } from "./fakeShell";

afterEach(() => vi.restoreAllMocks());

const para = (i: number): Block => ({
  t: "Para",
  c: [
    { t: "Str", c: `p${i}` },
    { t: "Note", c: [{ t: "Para", c: [{ t: "Str", c: `n${i}` }] }] },
  ],
});
const long = (count: number): PandocDocument => ({ blocks: Array.from({ length: count }, (_, i) => para(i)) });

// Every block of a text read lazily, in runs of `step`.
function blocksInRuns(text: string, step: number): Block[] {
  const document = DocumentText.read(text, 0) as DocumentText;
  expect(document).toBeInstanceOf(DocumentText);
  const blocks: Block[] = [];
  for (let from = 0; ; from += step) {
    const run = document.blocks(from, from + step);
    if (run.length === 0) break;
    blocks.push(...run);
  }
  expect(document.complete).toBe(true);
  return blocks;
}

describe("a document read from its text a run of blocks at a time", () => {
  const tricky = [
    { t: "Str", c: 'quote " and backslash \\ and \\" and brackets ] } [ {' },
    { t: "Str", c: "ends with a backslash \\" },
    { t: "Str", c: "ends with two \\\\" },
    { t: "Math", c: [{ t: "InlineMath" }, "\\frac{a}{b}"] },
    { t: "Str", c: "\u00e9\u4e2d\ud83d\ude00 \u2028" },
  ];
  it.each([
    ["compact, meta first", JSON.stringify({ "pandoc-api-version": [1, 23, 1], meta: { title: { t: "MetaString", c: "[x]" } }, blocks: long(7).blocks })],
    ["blocks first, members after", JSON.stringify({ blocks: long(5).blocks, meta: {}, "pandoc-api-version": [1, 23] })],
    ["with white space", JSON.stringify({ meta: { a: [1, 2, { b: "}" }] }, blocks: long(4).blocks }, null, 2)],
    ["tricky strings", JSON.stringify({ blocks: tricky.map((inline) => ({ t: "Para", c: [inline] })) })],
    ["numbers and literals", JSON.stringify({ blocks: [1, -2.5e3, true, null, "s", [], {}] })],
    ["no blocks at all", '{"blocks":[]}'],
    ["an empty array in white space", '{ "blocks" : [ ] }'],
  ])("gives the blocks the whole parse gives: %s", (_name, text) => {
    const whole = (JSON.parse(text) as PandocDocument).blocks;
    for (const step of [1, 2, 3, 100]) expect(blocksInRuns(text, step)).toEqual(whole);
  });

  it.each([
    ["a short text", JSON.stringify(long(3)), Infinity],
    ["an array", "[1,2]", 0],
    ["an object without blocks", '{"meta":{}}', 0],
    ["blocks that are not an array", '{"blocks":{"t":"Para"}}', 0],
    ["a text broken before its blocks", '{"meta":{"a":}, "blocks":[]}', 0],
    ["a key that is not a string", '{meta:1,"blocks":[]}', 0],
  ])("parses %s whole, as before", (_name, text, lazyFrom) => {
    let expected: unknown;
    try {
      expected = JSON.parse(text);
    } catch (failure) {
      expected = failure;
    }
    if (expected instanceof SyntaxError) {
      expect(() => DocumentText.read(text, lazyFrom)).toThrow(SyntaxError);
    } else {
      expect(DocumentText.read(text, lazyFrom)).toEqual(expected);
    }
  });

  it.each([
    ["a truncated text", JSON.stringify(long(5)).slice(0, -30)],
    ["a text without its closing brace", JSON.stringify(long(5)).slice(0, -1)],
    ["text after the document", `${JSON.stringify(long(5))}x`],
    ["a missing comma", JSON.stringify(long(5)).replace("]},{", "]}{")],
    ["a block that is not JSON", JSON.stringify(long(5)).replace('"p3"', "p3")],
    ["an unterminated string", '{"blocks":[{"t":"Str","c":"abc}]}'],
  ])("fails with a syntax error once the reading reaches %s", (_name, text) => {
    expect(() => blocksInRuns(text, 2)).toThrow(SyntaxError);
  });

  it("scans only as far as the blocks asked for", () => {
    const document = DocumentText.read(JSON.stringify(long(50)), 0) as DocumentText;
    expect(document.blocks(0, 3)).toEqual(long(3).blocks);
    expect(document.found).toBe(3);
    expect(document.complete).toBe(false);
  });
});

describe("showing a long document from its text", () => {
  const content = (container: HTMLElement) => container.querySelector(".ast-content") as HTMLElement;

  it("shows its first chunk having parsed little of the text, then the whole document as the parsed one shows", async () => {
    new FakeShell().install();
    const text = JSON.stringify(long(CHUNK_BLOCKS * 6 + 3));
    const parsed: number[] = [];
    const parse = JSON.parse;
    vi.spyOn(JSON, "parse").mockImplementation((source: string, reviver) => {
      parsed.push(source.length);
      return parse(source, reviver);
    });
    const { container } = render(<DocumentPreview ast={DocumentText.read(text, 0)} fileExtension="md" />);
    const parsedAtFirst = parsed.reduce((sum, length) => sum + length, 0);
    expect(content(container).querySelectorAll(":scope > .ast-chunk > p")).toHaveLength(CHUNK_BLOCKS);
    // The first chunk is a sixth of the text.
    expect(parsedAtFirst).toBeLessThan(text.length / 4);
    await waitFor(() => expect(content(container).hasAttribute("aria-busy")).toBe(false));

    const { container: fromObject } = render(<DocumentPreview ast={parse(text) as PandocDocument} fileExtension="md" />);
    await waitFor(() => expect(content(fromObject).hasAttribute("aria-busy")).toBe(false));
    expect(content(container).innerHTML).toBe(content(fromObject).innerHTML);
  });

  it("shows a text whose blocks break after the first chunk as a preview failure", async () => {
    const shell = new FakeShell().install().on("track_render_failed", () => null);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const text = JSON.stringify(long(CHUNK_BLOCKS * 3)).replace(`"p${CHUNK_BLOCKS * 2}"`, "p");
    const { container } = render(<DocumentPreview ast={DocumentText.read(text, 0)} fileExtension="md" inputSizeBytes={text.length} />);
    expect(content(container).querySelectorAll(":scope > .ast-chunk > p")).toHaveLength(CHUNK_BLOCKS);
    await waitFor(() => expect(container.querySelector(".render-error-title")!.textContent).toBe("Couldn't display preview"));
    expect(shell.callsOf("track_render_failed")).toHaveLength(1);
  });
});

describe("a document in runs", () => {
  const names = (blocks: Block[]) => blocks.map((block) => ((block as { c: { c: string }[] }).c[0].c));
  const runOf = (from: number, to: number) => JSON.stringify(long(to).blocks.slice(from));

  it("reads blocks across runs, takes them in their order and is complete once all the answered runs are in", () => {
    const doc = new StreamedDocument();
    const changes = vi.fn();
    doc.watch(changes);
    doc.add(1, runOf(3, 7));
    expect(doc.taken).toBe(0);
    expect(doc.scan(10)).toBe(0);
    doc.add(0, runOf(0, 3));
    doc.add(0, runOf(0, 3));
    expect(doc.taken).toBe(2);
    expect(doc.scan(10)).toBe(7);
    expect(names(doc.blocks(2, 5))).toEqual(["p2", "p3", "p4"]);
    expect(names(doc.blocks(5, 100))).toEqual(["p5", "p6"]);
    doc.add(2, "[]");
    doc.end(4);
    expect(doc.complete).toBe(false);
    doc.add(3, runOf(7, 8));
    expect(doc.complete).toBe(true);
    expect(names(doc.blocks(0, Infinity))).toHaveLength(8);
    expect(changes).toHaveBeenCalled();
  });

  it.each([["not an array", '{"t":"Para"}'], ["cut short", '[{"t":"Para","c":[]'], ["trailing text", "[] x"]])(
    "a run %s fails the read that reaches it and every later one",
    (_name, text) => {
      const doc = new StreamedDocument();
      doc.add(0, runOf(0, 2));
      doc.add(1, text);
      doc.add(2, runOf(2, 4));
      expect(names(doc.blocks(0, 2))).toEqual(["p0", "p1"]);
      expect(() => doc.blocks(0, 3)).toThrow(SyntaxError);
      expect(() => doc.blocks(0, 1)).toThrow(SyntaxError);
      expect(() => doc.scan(1)).toThrow(SyntaxError);
    },
  );
});

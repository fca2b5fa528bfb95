import type { Block, PandocDocument } from "./ast";

// A document's JSON text at least this long is read a run of blocks at a
// time: parsing the whole of a 20 M character text before showing anything
// kept the window blank for seconds, and its object tree took hundreds of
// megabytes of the page's memory while only a few chunks are ever on show.
export const LAZY_TEXT_CHARS = 1_000_000;

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const OPEN_BRACE = 0x7b;
const CLOSE_BRACE = 0x7d;
const OPEN_BRACKET = 0x5b;
const CLOSE_BRACKET = 0x5d;
const COMMA = 0x2c;
const COLON = 0x3a;

function isSpace(code: number): boolean {
  return code === 0x20 || code === 0x0a || code === 0x0d || code === 0x09;
}

// A document as the preview takes it: parsed whole, as its text, or as the
// runs of its blocks while they arrive.
export type ShownDocument = PandocDocument | DocumentText | StreamedDocument;

// What the preview asks of a document read a run of blocks at a time.
export interface LazyBlocks {
  // Scans until `count` blocks are known or no more are at hand; the number known.
  scan(count: number): number;
  // The blocks from `from` up to `to` (fewer where fewer are at hand), parsed now.
  blocks(from: number, to: number): Block[];
  // Whether every block of the document is known.
  readonly complete: boolean;
}

class Malformed extends SyntaxError {
  constructor(at: number) {
    super(`The document's JSON text is malformed at position ${at}`);
  }
}

// The document as its JSON text: finds the top-level blocks by scanning the
// text (strings are skipped with indexOf, the only character-by-character
// walk is over the structure between them) and parses a run of blocks only
// when it is asked for, so the page holds the text and the blocks on show,
// not the tree of the whole document. The scan goes only as far as the
// blocks asked for; `scan` takes it further in steps of the caller's choice.
export class DocumentText implements LazyBlocks {
  // Where each block found so far starts and ends (one past its last character).
  private readonly starts: number[] = [];
  private readonly ends: number[] = [];
  private at: number;
  private done = false;

  private constructor(
    readonly text: string,
    blocksAt: number,
    // Whether the blocks are the member of a document's object, or the whole text.
    private readonly inDocument = true,
  ) {
    this.at = this.space(blocksAt + 1);
    if (this.code(this.at) === CLOSE_BRACKET) this.finish(this.at + 1);
  }

  // The document of a JSON text: a long one whose top-level object holds a
  // "blocks" array is read lazily; anything else is parsed whole, so that it
  // fails, or renders, as it always has.
  static read(text: string, lazyFrom = LAZY_TEXT_CHARS): ShownDocument {
    if (text.length >= lazyFrom) {
      const blocksAt = findBlocks(text);
      if (blocksAt !== null) return new DocumentText(text, blocksAt);
    }
    return JSON.parse(text) as PandocDocument;
  }

  // The JSON text of an array of blocks, read lazily whatever its length.
  static ofBlocks(text: string): DocumentText {
    const at = spaceAt(text, 0);
    if (text.charCodeAt(at) !== OPEN_BRACKET) throw new Malformed(at);
    return new DocumentText(text, at, false);
  }

  // The number of blocks, once the scan is complete.
  get complete(): boolean {
    return this.done;
  }

  get found(): number {
    return this.starts.length;
  }

  // Scans until `count` blocks are known or the array ends; the number known.
  scan(count: number): number {
    while (!this.done && this.starts.length < count) {
      const start = this.at;
      const end = skipValue(this.text, start);
      this.starts.push(start);
      this.ends.push(end);
      const next = this.space(end);
      const code = this.code(next);
      if (code === COMMA) this.at = this.space(next + 1);
      else if (code === CLOSE_BRACKET) this.finish(next + 1);
      else throw new Malformed(next);
    }
    return this.starts.length;
  }

  // The blocks from `from` up to `to`, parsed now.
  blocks(from: number, to: number): Block[] {
    const known = this.scan(to);
    if (to > known) to = known;
    if (from >= to) return [];
    return JSON.parse(`[${this.text.slice(this.starts[from], this.ends[to - 1])}]`) as Block[];
  }

  // The members after the blocks and the document's end, checked as the
  // whole parse would.
  private finish(after: number) {
    this.done = true;
    if (!this.inDocument) {
      const end = this.space(after);
      if (end < this.text.length) throw new Malformed(end);
      return;
    }
    JSON.parse(`{${this.text.slice(after).replace(/^\s*,/, "")}`);
  }

  private code(at: number): number {
    return this.text.charCodeAt(at);
  }

  private space(at: number): number {
    while (isSpace(this.text.charCodeAt(at))) at++;
    return at;
  }
}

// Where the "blocks" array of the top-level object starts, found by skipping
// the members before it; null when the text is not of that shape.
function findBlocks(text: string): number | null {
  try {
    let at = spaceAt(text, 0);
    if (text.charCodeAt(at) !== OPEN_BRACE) return null;
    at = spaceAt(text, at + 1);
    while (text.charCodeAt(at) === QUOTE) {
      const keyEnd = skipString(text, at);
      const key = text.slice(at, keyEnd);
      at = spaceAt(text, keyEnd);
      if (text.charCodeAt(at) !== COLON) return null;
      at = spaceAt(text, at + 1);
      if (key === '"blocks"') {
        if (text.charCodeAt(at) !== OPEN_BRACKET) return null;
        // The members before the blocks, checked as the whole parse would.
        JSON.parse(`${text.slice(0, at)}[]}`);
        return at;
      }
      at = spaceAt(text, skipValue(text, at));
      if (text.charCodeAt(at) !== COMMA) return null;
      at = spaceAt(text, at + 1);
    }
    return null;
  } catch {
    return null;
  }
}

function spaceAt(text: string, at: number): number {
  while (isSpace(text.charCodeAt(at))) at++;
  return at;
}

// One past the closing quote of the string that starts at `at`.
function skipString(text: string, at: number): number {
  if (text.charCodeAt(at) !== QUOTE) throw new Malformed(at);
  let from = at + 1;
  for (;;) {
    const quote = text.indexOf('"', from);
    if (quote < 0) throw new Malformed(at);
    let backslashes = 0;
    while (text.charCodeAt(quote - 1 - backslashes) === BACKSLASH) backslashes++;
    if (backslashes % 2 === 0) return quote + 1;
    from = quote + 1;
  }
}

// One past the end of the value that starts at `at`: an object or array with
// everything in it, a string, or a number or literal up to the next delimiter.
// The value's own syntax is left to the parse of its blocks.
function skipValue(text: string, at: number): number {
  const first = text.charCodeAt(at);
  if (first === QUOTE) return skipString(text, at);
  if (first !== OPEN_BRACE && first !== OPEN_BRACKET) {
    let end = at;
    for (let code = text.charCodeAt(end); end < text.length; code = text.charCodeAt(++end)) {
      if (code === COMMA || code === CLOSE_BRACKET || code === CLOSE_BRACE || isSpace(code)) break;
    }
    if (end === at) throw new Malformed(at);
    return end;
  }
  let depth = 0;
  let i = at;
  while (i < text.length) {
    const code = text.charCodeAt(i);
    if (code === QUOTE) {
      i = skipString(text, i);
      continue;
    }
    if (code === OPEN_BRACE || code === OPEN_BRACKET) depth++;
    else if (code === CLOSE_BRACE || code === CLOSE_BRACKET) {
      depth--;
      if (depth === 0) return i + 1;
    }
    i++;
  }
  throw new Malformed(at);
}

// A document whose blocks arrive in runs while the application converts it,
// each run the JSON text of an array of blocks, kept as its text and parsed
// a few blocks at a time like a long document's text. Runs are numbered from
// 0 and taken in their order (one that comes early waits for those before
// it), and scanned only as far as blocks are asked for, so that a burst of
// runs costs the page little while it shows the first; the document is
// complete once the open has said how many runs it sent and all of them are
// in. A run that is not an array of blocks fails every later read, as a
// malformed text does.
export class StreamedDocument implements LazyBlocks {
  // The texts of the runs taken, in order; those scanned are in `runs`.
  private readonly texts: string[] = [];
  private scannedTexts = 0;
  private readonly runs: DocumentText[] = [];
  // The number of the first block of each scanned run.
  private readonly firsts: number[] = [];
  private readonly early = new Map<number, string>();
  // The number of blocks in the scanned runs.
  private total = 0;
  private expected: number | null = null;
  private failure: { thrown: unknown } | null = null;
  private readonly watchers = new Set<() => void>();
  // The characters of the runs taken, as the document's size.
  chars = 0;

  // Takes run `index`; a run already taken is ignored.
  add(index: number, text: string) {
    if (index < this.texts.length || this.early.has(index)) return;
    this.early.set(index, text);
    for (let next = this.early.get(this.texts.length); next !== undefined; next = this.early.get(this.texts.length)) {
      this.early.delete(this.texts.length);
      this.texts.push(next);
      this.chars += next.length;
    }
    this.tell();
  }

  // The open has answered, having sent `count` runs.
  end(count: number) {
    this.expected = count;
    this.tell();
  }

  get complete(): boolean {
    return this.expected !== null && this.texts.length >= this.expected;
  }

  // The number of runs taken.
  get taken(): number {
    return this.texts.length;
  }

  scan(count: number): number {
    this.scanTo(count);
    return Math.min(count, this.total);
  }

  blocks(from: number, to: number): Block[] {
    this.scanTo(to);
    to = Math.min(to, this.total);
    const blocks: Block[] = [];
    for (let run = this.runAt(from); from < to; run++) {
      const first = this.firsts[run];
      const last = Math.min(to, first + this.runs[run].found);
      blocks.push(...this.runs[run].blocks(from - first, last - first));
      from = last;
    }
    return blocks;
  }

  // Calls `changed` whenever runs come in or the open answers; returns its end.
  watch(changed: () => void): () => void {
    this.watchers.add(changed);
    return () => this.watchers.delete(changed);
  }

  // Scans the runs taken until `count` blocks are known or none is left.
  private scanTo(count: number) {
    while (!this.failure && this.total < count && this.scannedTexts < this.texts.length) {
      const text = this.texts[this.scannedTexts];
      // The scanned run holds its text from here on.
      this.texts[this.scannedTexts++] = "";
      try {
        const run = DocumentText.ofBlocks(text);
        run.scan(Infinity);
        // A run without blocks holds no place in the document.
        if (run.found === 0) continue;
        this.firsts.push(this.total);
        this.total += run.found;
        this.runs.push(run);
      } catch (thrown) {
        this.failure = { thrown };
      }
    }
    if (this.failure) throw this.failure.thrown;
  }

  // The scanned run that holds block `index`.
  private runAt(index: number): number {
    let low = 0;
    let high = this.firsts.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (this.firsts[middle] <= index) low = middle;
      else high = middle - 1;
    }
    return low;
  }

  private tell() {
    for (const changed of [...this.watchers]) changed();
  }
}

import { memo, useEffect, useMemo, useRef, useState, type ReactElement, type ReactNode } from "react";
import { flushSync } from "react-dom";
import type { Block, PandocDocument } from "./ast";
import { renderBlock, renderFootnote, renderFootnotes } from "./blocks";
import { RenderContext, TypesetCache } from "./context";
import { DocumentText, StreamedDocument, type LazyBlocks } from "./documentText";
import { TypesetContext } from "./inlines";
import { collectBlocksNotes } from "./notes";
import { PlainText } from "./plainText";

// A document longer than this many top-level blocks is shown in chunks of
// this many blocks (or notes). The first chunk shows at once; in the next
// task every other chunk joins the page as an empty stand-in of a guessed
// height, and over the following tasks those near the visible part of the
// desk fill first, wherever it is, then the others in document order. A
// chunk far from the visible part (beyond KEEP_MARGIN) is not filled, and a
// filled one that moves that far away empties again into a stand-in of its
// height, so the page holds only the few chunks around the visible part,
// however long the document. The page lays out and paints each chunk on its
// own and skips those out of sight, so a frame costs about the same at the
// end of a long document as at its start.
export const CHUNK_BLOCKS = 100;
// Time each task spends filling chunks (it fills at least one). A chunk takes
// about 20 ms on a loaded machine, so a task stays near 50 ms and clicks and
// dialogs answer within a frame or two; filling more than one chunk per task
// spares the page a frame for every chunk.
export const SLICE_BUDGET_MS = 30;

// How far above and below the visible part of the desk chunks count as near:
// a screen's height, so scrolling meets them already filled and typeset.
const NEAR_MARGIN = "100% 0px";
// Chunks farther than this above or below the visible part are not kept on
// the page: three screens' height.
const KEEP_MARGIN = "300% 0px";

// A run of top-level blocks, or of entries of the notes section, and the
// number of the first note its rendering meets.
interface Chunk {
  notes: boolean;
  from: number;
  to: number;
  firstNote: number;
}

// What a chunk on the page does when told: fill itself (typeset at once when
// near), typeset its formulas, or empty itself into a stand-in of its height.
interface ChunkView {
  fill(near: boolean): void;
  typeset(): void;
  release(): void;
}

// The rendering of one document. A document of up to CHUNK_BLOCKS blocks is
// rendered whole, its blocks and notes straight in the document's element. A
// longer one shows its first chunk, then is planned into chunks: a walk over
// its blocks finds every note and so the number each chunk's first note
// gets, and each chunk then renders on its own, in any order, with the same
// note numbers as rendering the document in one pass.
// Each mount's element has a key of its own, so that the chunks of one
// document never take over the state of another's.
let nextKey = 1;

export class DocumentMount {
  readonly chunked: boolean;
  private readonly key = nextKey++;
  private readonly typeset = new TypesetCache();
  // The document read from its text (or the runs of its blocks as they
  // arrive) a run of blocks at a time, when it came so.
  private readonly text: LazyBlocks | null;
  private readonly stream: StreamedDocument | null;
  private readonly chunks: Chunk[] = [];
  // The content of every note, in the order of their numbers.
  private readonly notes: Block[][] = [];
  // The plan as far as it has gone: the chunks of blocks, the notes they
  // hold, and the first block not yet planned; a failure of its walk outside
  // React's render, to be thrown in the next.
  private readonly planChunks: Chunk[] = [];
  private readonly planNotes: Block[][] = [];
  private planNext = 0;
  // Whether the plan waits for more of the blocks to arrive.
  private awaiting = false;
  private failure: { thrown: unknown } | null = null;
  // Which chunks hold their blocks on the page now.
  private readonly filled: boolean[] = [true];
  private filledCount = 1;
  // Whether the chunks after the first are planned, or asked for.
  private planned = false;
  private planWanted = false;
  private readonly near = new Set<number>();
  // Chunks the page reported beyond the keep margin.
  private readonly far = new Set<number>();
  private readonly views = new Map<number, ChunkView>();
  private readonly indexOf = new Map<Element, number>();
  private observer: IntersectionObserver | null = null;
  private keeper: IntersectionObserver | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private stepper: (() => void) | null = null;
  private changed: (() => void) | null = null;
  // Whether the element last made showed the document as complete.
  private shownWhole = false;
  private made: ReactElement | null = null;

  constructor(
    private readonly ast: PandocDocument | DocumentText | StreamedDocument,
    inChunks = true,
  ) {
    this.stream = ast instanceof StreamedDocument ? ast : null;
    this.text = ast instanceof DocumentText || this.stream ? (ast as LazyBlocks) : null;
    // A document without blocks fails here, inside React's render, where
    // the preview's boundary catches it; of a text, only the blocks of the
    // first chunk and one more are looked for.
    const length = this.text ? this.text.scan(CHUNK_BLOCKS + 1) : (ast as PandocDocument).blocks.length;
    // A document whose blocks are still arriving may grow past one chunk.
    this.chunked = (length > CHUNK_BLOCKS || (this.stream !== null && !this.stream.complete)) && inChunks;
    this.chunks.push({ notes: false, from: 0, to: Math.min(CHUNK_BLOCKS, length), firstNote: 1 });
  }

  // The blocks from `from` up to `to` (fewer at the document's end).
  private blocks(from: number, to: number): Block[] {
    return this.text ? this.text.blocks(from, to) : (this.ast as PandocDocument).blocks.slice(from, to);
  }

  // The document's element, made once for each stage; a long one is busy
  // until whole. The plan is made here, in React's render, where the
  // preview's boundary catches a failure of its walk.
  element(): ReactElement {
    if (this.failure) throw this.failure.thrown;
    if (!this.chunked) return (this.made ??= this.wholeElement());
    if (this.planWanted && !this.planned) {
      this.plan();
      this.made = null;
    }
    const chunks = (this.made ??= this.chunkElements());
    this.shownWhole = this.isWhole();
    return (
      <div className="ast-content" key={this.key} aria-busy={this.isWhole() ? undefined : true}>
        {chunks}
      </div>
    );
  }

  // Plans the document in the next task, then fills the remaining chunks
  // over the following ones, and again whenever an empty chunk comes within
  // the keep margin; calls `changed` when the document's element must render
  // again (planned, complete or not). Returns the cancellation.
  start(changed: () => void): () => void {
    const step = () => {
      const started = performance.now();
      do {
        const index = this.nextToFill();
        if (index === undefined) break;
        this.fill(index);
      } while (this.timer !== null && performance.now() - started < SLICE_BUDGET_MS);
      if (this.timer === null) return;
      if (!this.isWhole()) {
        this.timer = setTimeout(step, 0);
      } else {
        this.timer = null;
        this.report();
      }
    };
    const planned = () => {
      this.planWanted = true;
      changed();
      this.stepper = step;
      this.timer = setTimeout(step, 0);
    };
    // A document read from its text is planned over tasks of their own, each
    // parsing blocks for a slice of time, so that the page answers meanwhile;
    // the first chunk is on show all along. One whose blocks are still
    // arriving waits for the next run once it has planned those at hand.
    const planSlice = () => {
      const started = performance.now();
      try {
        const planning = this.planBlocks(() => performance.now() - started < SLICE_BUDGET_MS);
        if (planning !== "done") {
          this.timer = planning === "more" ? setTimeout(planSlice, 0) : null;
          this.awaiting = planning === "wait";
          return;
        }
      } catch (thrown) {
        this.timer = null;
        this.failure = { thrown };
        changed();
        return;
      }
      planned();
    };
    if (!this.chunked) return () => undefined;
    this.changed = changed;
    document.addEventListener("copy", this.copy);
    this.timer = setTimeout(this.text ? planSlice : planned, 0);
    const unwatch = this.stream?.watch(() => {
      if (!this.awaiting) return;
      this.awaiting = false;
      this.timer = setTimeout(planSlice, 0);
    });
    return () => {
      unwatch?.();
      this.awaiting = false;
      if (this.timer !== null) clearTimeout(this.timer);
      this.timer = null;
      this.stepper = null;
      this.changed = null;
      this.observer?.disconnect();
      this.observer = null;
      this.keeper?.disconnect();
      this.keeper = null;
      document.removeEventListener("copy", this.copy);
    };
  }

  // A copy of a selection that takes in emptied chunks puts each of them on
  // the clipboard as the text of its blocks, and the filled ones as the page
  // copies them, so that Select All and Copy still take the whole document.
  private readonly copy = (event: ClipboardEvent) => {
    const selection = window.getSelection();
    if (!selection || selection.rangeCount === 0 || !event.clipboardData) return;
    const range = selection.getRangeAt(0);
    const chunks = [...this.indexOf.entries()].filter(([element]) => range.intersectsNode(element)).sort((a, b) => a[1] - b[1]);
    if (!chunks.some(([, index]) => !this.filled[index])) return;
    const parts = chunks.map(([element, index]) => {
      const part = document.createRange();
      part.selectNodeContents(element);
      const startsInside = range.compareBoundaryPoints(Range.START_TO_START, part) > 0;
      const endsInside = range.compareBoundaryPoints(Range.END_TO_END, part) < 0;
      if (!this.filled[index] || (!startsInside && !endsInside)) return this.textOf(index);
      if (startsInside) part.setStart(range.startContainer, range.startOffset);
      if (endsInside) part.setEnd(range.endContainer, range.endOffset);
      return renderedText(part);
    });
    event.clipboardData.setData("text/plain", parts.filter((part) => part !== "").join("\n\n"));
    event.preventDefault();
  };

  // The text of a chunk's blocks or note entries, as a copy takes it.
  private textOf(index: number): string {
    const chunk = this.chunks[index];
    const text = new PlainText(chunk.firstNote);
    if (!chunk.notes) return text.blocks(this.blocks(chunk.from, chunk.to));
    const entries: string[] = [];
    for (let i = chunk.from; i < chunk.to; i++) entries.push(`${i + 1}. ${text.blocks(this.notes[i])}`);
    return entries.join("\n");
  }

  // Fills again once a chunk waits to be filled, and tells the renderer
  // when the document's completeness changed.
  private resume() {
    if (this.stepper && this.timer === null && !this.isWhole()) this.timer = setTimeout(this.stepper, 0);
    this.report();
  }

  private report() {
    if (this.shownWhole !== this.isWhole()) this.changed?.();
  }

  // A chunk on the page reports in; returns its leaving.
  attach(index: number, element: Element, view: ChunkView): () => void {
    this.views.set(index, view);
    this.indexOf.set(element, index);
    this.observe(element);
    return () => {
      this.views.delete(index);
      this.indexOf.delete(element);
      this.observer?.unobserve(element);
    };
  }

  isFilled(index: number): boolean {
    return this.filled[index];
  }

  // Complete once every chunk within the keep margin holds its blocks.
  private isWhole(): boolean {
    return this.planned && this.filledCount + this.farEmpty() === this.chunks.length;
  }

  private farEmpty(): number {
    let count = 0;
    for (const index of this.far) if (!this.filled[index]) count++;
    return count;
  }

  // A chunk's blocks or note entries, rendered.
  nodes(index: number): ReactNode[] {
    const chunk = this.chunks[index];
    const ctx = new RenderContext(chunk.firstNote, this.typeset);
    if (!chunk.notes) return this.blocks(chunk.from, chunk.to).map((block) => renderBlock(block, ctx));
    const nodes: ReactNode[] = [];
    for (let i = chunk.from; i < chunk.to; i++) nodes.push(renderFootnote({ id: i + 1, content: this.notes[i] }, ctx));
    return nodes;
  }

  // The blocks in chunks, then the notes: those met in the blocks, then those
  // met in notes, as their entries render. The mount takes the plan only
  // once its walk is done.
  private plan() {
    this.planBlocks(() => true);
    const chunks = this.planChunks;
    const notes = this.planNotes;
    for (let next = 0; next < notes.length; ) {
      const chunk: Chunk = { notes: true, from: next, to: next, firstNote: notes.length + 1 };
      while (chunk.to - chunk.from < CHUNK_BLOCKS && chunk.to < notes.length) collectBlocksNotes(notes[chunk.to++], notes);
      chunks.push(chunk);
      next = chunk.to;
    }
    this.chunks.push(...chunks.slice(1));
    this.notes.push(...notes);
    this.filled.push(...chunks.slice(1).map(() => false));
    this.planned = true;
  }

  // Plans chunks of blocks for as long as `more` allows (one at least):
  // "done" once every block is planned, "wait" when the blocks at hand are
  // and more are to arrive, "more" when time ran out. The first chunk is the
  // one on show; a chunk ends where the blocks at hand did.
  private planBlocks(more: () => boolean): "done" | "wait" | "more" {
    for (;;) {
      const from = this.planNext;
      const blocks = this.blocks(from, from === 0 ? this.chunks[0].to : from + CHUNK_BLOCKS);
      if (blocks.length === 0) return this.stream && !this.stream.complete ? "wait" : "done";
      this.planChunks.push({ notes: false, from, to: from + blocks.length, firstNote: this.planNotes.length + 1 });
      collectBlocksNotes(blocks, this.planNotes);
      this.planNext = from + blocks.length;
      if (!more()) return "more";
    }
  }

  private wholeElement(): ReactElement {
    const ctx = new RenderContext(1, this.typeset);
    const blocks = this.blocks(0, Infinity).map((block) => renderBlock(block, ctx));
    const entries: ReactNode[] = [];
    // Notes met while rendering an entry join the list as it is walked.
    for (let i = 0; i < ctx.footnotes.length; i++) entries.push(renderFootnote(ctx.footnotes[i], ctx));
    return (
      <div className="ast-content">
        {blocks}
        {entries.length > 0 && renderFootnotes(entries)}
      </div>
    );
  }

  private chunkElements(): ReactElement {
    const place = (notes: boolean) =>
      this.chunks.flatMap((chunk, index) => (chunk.notes === notes ? [<ChunkElement key={index} mount={this} index={index} />] : []));
    const notes = place(true);
    return (
      <>
        {place(false)}
        {notes.length > 0 && renderFootnotes(notes)}
      </>
    );
  }

  // A chunk near the visible part first, else the first in document order
  // within the keep margin; only chunks already on the page.
  private nextToFill(): number | undefined {
    for (const index of this.near) if (!this.filled[index] && this.views.has(index)) return index;
    for (let index = 0; index < this.chunks.length; index++) {
      if (!this.filled[index] && !this.far.has(index)) return this.views.has(index) ? index : undefined;
    }
    return undefined;
  }

  // Fills a chunk now, so that the task can tell how long it took. A chunk
  // that fails to render throws inside React's render, where the preview's
  // boundary catches it.
  private fill(index: number) {
    this.filled[index] = true;
    this.filledCount++;
    const view = this.views.get(index);
    if (view) flushSync(() => view.fill(this.near.has(index)));
  }

  // Where the page cannot tell what is in sight, every chunk is typeset and kept.
  private observe(element: Element) {
    if (typeof IntersectionObserver === "undefined") return;
    const root = element.closest(".document-preview-container");
    this.observer ??= new IntersectionObserver((entries) => this.seen(entries), { root, rootMargin: NEAR_MARGIN });
    this.keeper ??= new IntersectionObserver((entries) => this.kept(entries), { root, rootMargin: KEEP_MARGIN });
    this.observer.observe(element);
    this.keeper.observe(element);
  }

  // Chunks crossing the keep margin: those gone beyond it empty, those back
  // within it fill again.
  private kept(entries: IntersectionObserverEntry[]) {
    for (const entry of entries) {
      const index = this.indexOf.get(entry.target);
      if (index === undefined) continue;
      if (entry.isIntersecting) {
        this.far.delete(index);
      } else {
        this.far.add(index);
        if (this.filled[index]) this.release(index);
      }
    }
    this.resume();
  }

  private release(index: number) {
    this.filled[index] = false;
    this.filledCount--;
    this.views.get(index)?.release();
  }

  private seen(entries: IntersectionObserverEntry[]) {
    for (const entry of entries) {
      const index = this.indexOf.get(entry.target);
      if (index === undefined) continue;
      if (!entry.isIntersecting) {
        this.near.delete(index);
        continue;
      }
      this.near.add(index);
      this.far.delete(index);
      if (this.filled[index]) this.views.get(index)?.typeset();
    }
    this.resume();
  }
}

// The text of part of the page with its line breaks, as a copy takes it: laid
// out for a moment out of sight.
function renderedText(range: Range): string {
  const holder = document.createElement("div");
  holder.className = "ast-content";
  holder.style.cssText = "position: fixed; left: -100000px; top: 0; width: 672px";
  holder.append(range.cloneContents());
  document.body.append(holder);
  const text = holder.innerText;
  holder.remove();
  return text;
}

// A chunk's element: an empty stand-in until filled, then its blocks, made
// once while it stays filled; React skips it when the page re-renders. Its
// formulas are typeset once it is near the visible part of the desk (at once
// where the page cannot tell). Emptied, it keeps the height it had.
// The blocks live in a child of their own, unmounted when the chunk empties:
// React keeps a component's previous props and state beside its current ones
// until it renders again, so blocks held by the chunk's own element would
// stay in memory after emptying, for every chunk a reader ever scrolled past.
const ChunkElement = memo(function ChunkElement({ mount, index }: { mount: DocumentMount; index: number }) {
  const ref = useRef<HTMLDivElement>(null);
  const [filled, setFilled] = useState(() => mount.isFilled(index));
  const [near, setNear] = useState(() => index === 0 || typeof IntersectionObserver === "undefined");
  const [height, setHeight] = useState<number | undefined>(undefined);
  useEffect(
    () =>
      mount.attach(index, ref.current!, {
        fill: (nearNow) => {
          setFilled(true);
          setHeight(undefined);
          if (nearNow) setNear(true);
        },
        typeset: () => setNear(true),
        release: () => {
          setHeight(ref.current!.getBoundingClientRect().height);
          setFilled(false);
          setNear(false);
        },
      }),
    [mount, index],
  );
  return (
    <div ref={ref} className={filled ? "ast-chunk" : "ast-chunk ast-chunk-pending"} style={height === undefined ? undefined : { height }}>
      {filled && <ChunkBlocks mount={mount} index={index} near={near} />}
    </div>
  );
});

const ChunkBlocks = memo(function ChunkBlocks({ mount, index, near }: { mount: DocumentMount; index: number; near: boolean }) {
  const nodes = useMemo(() => mount.nodes(index), [mount, index]);
  return <TypesetContext.Provider value={near}>{nodes}</TypesetContext.Provider>;
});

// The whole document in one go.
export function renderDocument(ast: PandocDocument): ReactElement {
  return new DocumentMount(ast, false).element();
}

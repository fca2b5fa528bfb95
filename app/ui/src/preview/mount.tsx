import { memo, useEffect, useMemo, useRef, useState, type ReactElement, type ReactNode } from "react";
import { flushSync } from "react-dom";
import type { Block, PandocDocument } from "./ast";
import { renderBlock, renderFootnote, renderFootnotes } from "./blocks";
import { RenderContext, type TypesetCache } from "./context";
import { TypesetContext } from "./inlines";
import { collectBlocksNotes } from "./notes";

// A document longer than this many top-level blocks is shown in chunks of
// this many blocks (or notes). The first chunk shows at once; in the next
// task every other chunk joins the page as an empty stand-in of a guessed
// height, and over the following tasks those near the visible part of the
// desk fill first, wherever it is, then the others in document order, until
// the whole document is in the page. The page lays out and paints each chunk on its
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

// A run of top-level blocks, or of entries of the notes section, and the
// number of the first note its rendering meets.
interface Chunk {
  notes: boolean;
  from: number;
  to: number;
  firstNote: number;
}

// What a chunk on the page does when told: fill itself (typeset at once when
// near) or typeset its formulas.
interface ChunkView {
  fill(near: boolean): void;
  typeset(): void;
}

// The rendering of one document. A document of up to CHUNK_BLOCKS blocks is
// rendered whole, its blocks and notes straight in the document's element. A
// longer one shows its first chunk, then is planned into chunks: a walk over
// its blocks finds every note and so the number each chunk's first note
// gets, and each chunk then renders on its own, in any order, with the same
// note numbers as rendering the document in one pass.
export class DocumentMount {
  readonly chunked: boolean;
  private readonly typeset: TypesetCache = new Map();
  private readonly chunks: Chunk[] = [];
  // The content of every note, in the order of their numbers.
  private readonly notes: Block[][] = [];
  private readonly filled: boolean[] = [true];
  private filledCount = 1;
  // Whether the chunks after the first are planned, or asked for.
  private planned = false;
  private planWanted = false;
  private readonly near = new Set<number>();
  private readonly views = new Map<number, ChunkView>();
  private readonly indexOf = new Map<Element, number>();
  private observer: IntersectionObserver | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;
  // Chunks before this one are filled.
  private cursor = 0;
  private made: ReactElement | null = null;

  constructor(
    private readonly ast: PandocDocument,
    inChunks = true,
  ) {
    // A document without blocks fails here, inside React's render, where
    // the preview's boundary catches it.
    this.chunked = ast.blocks.length > CHUNK_BLOCKS && inChunks;
    this.chunks.push({ notes: false, from: 0, to: Math.min(CHUNK_BLOCKS, ast.blocks.length), firstNote: 1 });
  }

  // The document's element, made once for each stage; a long one is busy
  // until whole. The plan is made here, in React's render, where the
  // preview's boundary catches a failure of its walk.
  element(): ReactElement {
    if (!this.chunked) return (this.made ??= this.wholeElement());
    if (this.planWanted && !this.planned) {
      this.plan();
      this.made = null;
    }
    const chunks = (this.made ??= this.chunkElements());
    return (
      <div className="ast-content" aria-busy={this.isWhole() ? undefined : true}>
        {chunks}
      </div>
    );
  }

  // Plans the document in the next task, then fills the remaining chunks
  // over the following ones; calls `changed` when the document's element
  // must render again (planned, whole). Returns the cancellation.
  start(changed: () => void): () => void {
    const step = () => {
      const started = performance.now();
      do {
        const index = this.nextToFill();
        if (index === undefined) break;
        this.fill(index);
      } while (this.timer !== null && performance.now() - started < SLICE_BUDGET_MS);
      if (this.timer === null) return;
      if (!this.isWhole()) this.timer = setTimeout(step, 0);
      else changed();
    };
    if (!this.chunked) return () => undefined;
    this.timer = setTimeout(() => {
      this.planWanted = true;
      changed();
      this.timer = setTimeout(step, 0);
    }, 0);
    return () => {
      if (this.timer !== null) clearTimeout(this.timer);
      this.timer = null;
      this.observer?.disconnect();
      this.observer = null;
    };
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

  private isWhole(): boolean {
    return this.planned && this.filledCount === this.chunks.length;
  }

  // A chunk's blocks or note entries, rendered.
  nodes(index: number): ReactNode[] {
    const chunk = this.chunks[index];
    const ctx = new RenderContext(chunk.firstNote, this.typeset);
    const nodes: ReactNode[] = [];
    for (let i = chunk.from; i < chunk.to; i++) {
      nodes.push(chunk.notes ? renderFootnote({ id: i + 1, content: this.notes[i] }, ctx) : renderBlock(this.ast.blocks[i], ctx));
    }
    return nodes;
  }

  // The blocks in chunks, then the notes: those met in the blocks, then those
  // met in notes, as their entries render. Kept only once the walk is done.
  private plan() {
    const { blocks } = this.ast;
    const chunks: Chunk[] = [];
    const notes: Block[][] = [];
    for (let from = 0; from < blocks.length; from += CHUNK_BLOCKS) {
      const to = Math.min(from + CHUNK_BLOCKS, blocks.length);
      chunks.push({ notes: false, from, to, firstNote: notes.length + 1 });
      collectBlocksNotes(blocks.slice(from, to), notes);
    }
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

  private wholeElement(): ReactElement {
    const ctx = new RenderContext(1, this.typeset);
    const blocks = this.ast.blocks.map((block) => renderBlock(block, ctx));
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

  // A chunk near the visible part first, else the next in document order;
  // only chunks already on the page.
  private nextToFill(): number | undefined {
    for (const index of this.near) if (!this.filled[index] && this.views.has(index)) return index;
    while (this.cursor < this.chunks.length && this.filled[this.cursor]) this.cursor++;
    return this.views.has(this.cursor) ? this.cursor : undefined;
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

  // Where the page cannot tell what is in sight, every chunk is typeset.
  private observe(element: Element) {
    if (typeof IntersectionObserver === "undefined") return;
    this.observer ??= new IntersectionObserver((entries) => this.seen(entries), {
      root: element.closest(".document-preview-container"),
      rootMargin: NEAR_MARGIN,
    });
    this.observer.observe(element);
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
      if (this.filled[index]) this.views.get(index)?.typeset();
    }
  }
}

// A chunk's element: an empty stand-in until filled, then its blocks, made
// once; React skips it when the page re-renders. Its formulas are typeset
// once it is near the visible part of the desk (at once where the page cannot
// tell), and stay typeset.
const ChunkElement = memo(function ChunkElement({ mount, index }: { mount: DocumentMount; index: number }) {
  const ref = useRef<HTMLDivElement>(null);
  const [filled, setFilled] = useState(() => mount.isFilled(index));
  const [near, setNear] = useState(() => index === 0 || typeof IntersectionObserver === "undefined");
  useEffect(
    () =>
      mount.attach(index, ref.current!, {
        fill: (nearNow) => {
          setFilled(true);
          if (nearNow) setNear(true);
        },
        typeset: () => setNear(true),
      }),
    [mount, index],
  );
  const nodes = useMemo(() => (filled ? mount.nodes(index) : null), [mount, index, filled]);
  return (
    <div ref={ref} className={filled ? "ast-chunk" : "ast-chunk ast-chunk-pending"}>
      {nodes && <TypesetContext.Provider value={near}>{nodes}</TypesetContext.Provider>}
    </div>
  );
});

// The whole document in one go.
export function renderDocument(ast: PandocDocument): ReactElement {
  return new DocumentMount(ast, false).element();
}

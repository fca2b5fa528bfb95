import { memo, useEffect, useRef, useState, type ReactElement, type ReactNode } from "react";
import type { PandocDocument } from "./ast";
import { renderBlock, renderFootnote, renderFootnotes } from "./blocks";
import { RenderContext } from "./context";
import { TypesetContext } from "./inlines";

// A document longer than this many top-level blocks is mounted in chunks of
// this many: the first chunk, a screenful and more, at once, the rest over
// the following tasks. The page lays out and paints each chunk on its own
// and skips those out of sight, so a frame costs about the same at the end of
// a long document as at its start.
export const CHUNK_BLOCKS = 100;
// Rendering time of each later slice of chunks: with its mount it keeps a
// task short enough that clicks and dialogs answer at once.
export const SLICE_BUDGET_MS = 8;

// Up to CHUNK_BLOCKS top-level blocks, or entries of the notes section.
interface Chunk {
  nodes: ReactNode[];
  notes: boolean;
}

// How far above and below the visible part of the desk a chunk's formulas
// are typeset: a screen's height, so scrolling meets them already set.
const TYPESET_MARGIN = "100% 0px";

// A chunk's element, unchanged once made: React skips it when the page
// re-renders, so a growing document costs one slice of work per task. Its
// formulas are typeset once it comes near the visible part of the desk (at
// once where the page cannot tell), and stay typeset.
const ChunkElement = memo(function ChunkElement({ nodes, typesetNow }: { nodes: ReactNode[]; typesetNow: boolean }) {
  const ref = useRef<HTMLDivElement>(null);
  const [near, setNear] = useState(typesetNow || typeof IntersectionObserver === "undefined");
  useEffect(() => {
    if (near || !ref.current) return;
    const observer = new IntersectionObserver((entries) => entries.some((e) => e.isIntersecting) && setNear(true), {
      root: ref.current.closest(".document-preview-container"),
      rootMargin: TYPESET_MARGIN,
    });
    observer.observe(ref.current);
    return () => observer.disconnect();
  }, [near]);
  return (
    <div ref={ref} className="ast-chunk">
      <TypesetContext.Provider value={near}>{nodes}</TypesetContext.Provider>
    </div>
  );
});

// The rendering pass of one document, made slice by slice: the same keys,
// note numbers and elements as rendering it at once. A document of up to
// CHUNK_BLOCKS blocks is rendered whole in its first slice, its blocks and
// notes straight in the document's element; a longer one in chunks, one
// chunk in the first slice and as many as the budget allows in each later
// one. Slices are kept once made, so asking for the same count again (a
// re-render of the page) redoes nothing.
export class DocumentMount {
  private readonly ctx = new RenderContext();
  private readonly chunks: Chunk[] = [];
  // The number of chunks once each slice was made.
  private readonly sliceEnds: number[] = [];
  private readonly chunked: boolean;
  private nextBlock = 0;
  private nextNote = 0;
  // Slices needed for the whole document, once known.
  private finishedAt: number | null = null;

  constructor(private readonly ast: PandocDocument) {
    // A document without blocks fails here, inside React's render, where
    // the preview's boundary catches it.
    this.chunked = ast.blocks.length > CHUNK_BLOCKS;
  }

  // True when the first `count` slices hold the whole document.
  completeWithin(count: number): boolean {
    return this.finishedAt !== null && this.finishedAt <= count;
  }

  // The document's element with its first `count` slices (fewer when the
  // document ends sooner). Rendering failures surface here, in React's
  // render, where the preview's boundary catches them.
  element(count: number): ReactElement {
    while (this.sliceEnds.length < count && this.finishedAt === null) this.renderSlice();
    const shown = this.chunks.slice(0, this.sliceEnds[Math.min(count, this.sliceEnds.length) - 1]);
    const blocks = shown.filter((chunk) => !chunk.notes);
    const notes = shown.filter((chunk) => chunk.notes);
    const place = (list: Chunk[]) =>
      this.chunked
        ? list.map((chunk, index) => <ChunkElement key={index} nodes={chunk.nodes} typesetNow={index === 0} />)
        : list.flatMap((chunk) => chunk.nodes);
    return (
      <div className="ast-content" aria-busy={this.completeWithin(count) ? undefined : true}>
        {place(blocks)}
        {notes.length > 0 && renderFootnotes(this.ctx, place(notes))}
      </div>
    );
  }

  private exhausted(): boolean {
    return this.nextBlock >= this.ast.blocks.length && this.nextNote >= this.ctx.footnotes.length;
  }

  private renderSlice() {
    const started = performance.now();
    const first = this.sliceEnds.length === 0;
    do {
      this.chunks.push(this.renderChunk());
    } while (!this.exhausted() && (first ? !this.chunked : performance.now() - started < SLICE_BUDGET_MS));
    this.sliceEnds.push(this.chunks.length);
    if (this.exhausted()) this.finishedAt = this.sliceEnds.length;
  }

  // The next blocks, or once they are all rendered, the next notes: the notes
  // section lists the notes met in the blocks, then those met in notes.
  private renderChunk(): Chunk {
    const { blocks } = this.ast;
    const notes = this.nextBlock >= blocks.length;
    const nodes: ReactNode[] = [];
    const limit = this.chunked ? CHUNK_BLOCKS : Infinity;
    while (nodes.length < limit && !this.exhausted() && notes === this.nextBlock >= blocks.length) {
      nodes.push(
        notes ? renderFootnote(this.ctx.footnotes[this.nextNote++], this.ctx) : renderBlock(blocks[this.nextBlock++], this.ctx),
      );
    }
    return { nodes, notes };
  }
}

// The whole document in one go.
export function renderDocument(ast: PandocDocument): ReactElement {
  return new DocumentMount(ast).element(Infinity);
}

import type { Block, Inline } from "./ast";
import { inlineChildren } from "./ast";

// The notes of blocks in the order their rendering numbers them, without
// rendering: what the block and inline renderers show, in the order they
// show it. Notes inside a note are not entered (they are numbered when the
// note's own entry renders), nor are image descriptions, which show only as
// alt text.
export function collectBlocksNotes(blocks: Block[], found: Block[][]): void {
  for (const block of blocks) collectBlockNotes(block, found);
}

function collectInlinesNotes(inlines: Inline[], found: Block[][]): void {
  for (const inline of inlines) collectInlineNotes(inline, found);
}

function collectInlineNotes(inline: Inline, found: Block[][]): void {
  if (inline.t === "Note") {
    found.push(inline.c);
    return;
  }
  if (inline.t === "Image") return;
  const children = inlineChildren(inline);
  if (children) collectInlinesNotes(children, found);
}

function collectCellsNotes(cells: Block[][], found: Block[][]): void {
  for (const cell of cells) collectBlocksNotes(cell, found);
}

function collectBlockNotes(block: Block, found: Block[][]): void {
  const c = block.c;
  switch (block.t) {
    case "Plain":
    case "Para":
      return collectInlinesNotes(c, found);
    case "Header":
      return collectInlinesNotes(c[2], found);
    case "LineBlock":
      for (const line of c as Inline[][]) collectInlinesNotes(line, found);
      return;
    case "BlockQuote":
      return collectBlocksNotes(c, found);
    case "Div":
      return collectBlocksNotes(c[1], found);
    case "BulletList":
      return collectCellsNotes(c, found);
    case "OrderedList":
      return collectCellsNotes(c[1], found);
    case "DefinitionList":
      for (const [term, definitions] of c as [Inline[], Block[][]][]) {
        collectInlinesNotes(term, found);
        collectCellsNotes(definitions, found);
      }
      return;
    case "Table":
      collectInlinesNotes(c[0], found);
      collectCellsNotes(c[3], found);
      for (const row of c[4] as Block[][][]) collectCellsNotes(row, found);
      return;
  }
}

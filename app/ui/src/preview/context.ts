import type { Block } from "./ast";
import { renderMath } from "./math";
import type { Direction } from "./rtl";

export interface CollectedNote {
  id: number;
  content: Block[];
}

// Characters of markup the typeset formulas of one document may hold: about
// two chunks of text with a short formula in every paragraph. KaTeX's markup
// takes about four bytes of the page's memory for each character.
const TYPESET_CACHE_CHARS = 200_000;

// A formula's markup depends on its TeX and display mode alone (no macros
// are shared between formulas), so a formula met again is typeset once: the
// markup of the formulas used last, keyed by display mode and TeX, up to a
// budget of characters. Those used longest ago go first, so that a reader
// going through a long document does not end up holding every formula in it.
export class TypesetCache {
  // In the order of their last use, the oldest first.
  private readonly markup = new Map<string, string>();
  private chars = 0;

  constructor(private readonly budget = TYPESET_CACHE_CHARS) {}

  get(key: string): string | undefined {
    const markup = this.markup.get(key);
    if (markup !== undefined) {
      this.markup.delete(key);
      this.markup.set(key, markup);
    }
    return markup;
  }

  // Keeps a formula's markup, unless it alone is over the budget.
  set(key: string, markup: string) {
    this.chars -= this.markup.get(key)?.length ?? 0;
    this.markup.delete(key);
    if (markup.length > this.budget) return;
    this.markup.set(key, markup);
    this.chars += markup.length;
    for (const [oldest, held] of this.markup) {
      if (this.chars <= this.budget) break;
      this.markup.delete(oldest);
      this.chars -= held.length;
    }
  }
}

// State of one rendering pass over a document or over a chunk of it: the
// notes met so far, numbered from `firstNote` on, the running number of the
// element keys, the formulas typeset lately in the whole document and the
// direction around the element being drawn.
export class RenderContext {
  footnotes: CollectedNote[] = [];
  footnoteCounter: number;
  direction: Direction = "ltr";
  private keyCounter = 0;

  constructor(firstNote = 1, private readonly typeset = new TypesetCache()) {
    this.footnoteCounter = firstNote - 1;
  }

  nextKey(): string {
    return `ast-${this.keyCounter++}`;
  }

  // What `render` draws, with `direction` around it.
  within<T>(direction: Direction, render: () => T): T {
    const around = this.direction;
    this.direction = direction;
    try {
      return render();
    } finally {
      this.direction = around;
    }
  }

  addNote(content: Block[]): number {
    this.footnoteCounter += 1;
    this.footnotes.push({ id: this.footnoteCounter, content });
    return this.footnoteCounter;
  }

  mathMarkup(tex: string, displayMode: boolean): string {
    const key = (displayMode ? "D" : "I") + tex;
    let markup = this.typeset.get(key);
    if (markup === undefined) {
      markup = renderMath(tex, displayMode);
      this.typeset.set(key, markup);
    }
    return markup;
  }
}

import type { Block } from "./ast";
import { renderMath } from "./math";

export interface CollectedNote {
  id: number;
  content: Block[];
}

// State of one rendering pass: the notes met so far, the running number of
// the element keys and the formulas typeset so far. Made afresh for every
// document rendered.
export class RenderContext {
  footnotes: CollectedNote[] = [];
  footnoteCounter = 0;
  private keyCounter = 0;
  // A formula's markup depends on its TeX and display mode alone (no macros
  // are shared between formulas), so a formula met again is typeset once.
  private readonly typeset = new Map<string, string>();

  nextKey(): string {
    return `ast-${this.keyCounter++}`;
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

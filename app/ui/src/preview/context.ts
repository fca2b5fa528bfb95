import type { Block } from "./ast";

export interface CollectedNote {
  id: number;
  content: Block[];
}

// State of one rendering pass: the notes met so far and the running number of
// the element keys. Made afresh for every document rendered.
export class RenderContext {
  footnotes: CollectedNote[] = [];
  footnoteCounter = 0;
  private keyCounter = 0;

  nextKey(): string {
    return `ast-${this.keyCounter++}`;
  }

  addNote(content: Block[]): number {
    this.footnoteCounter += 1;
    this.footnotes.push({ id: this.footnoteCounter, content });
    return this.footnoteCounter;
  }
}

import type { Block, Inline } from "./ast";
import { inlineChildren } from "./ast";
import { imageAltText } from "./inlines";

// The text of blocks as the preview shows them, without rendering them: what
// a copy of an emptied chunk of a long document puts on the clipboard. Blocks
// are separated by a blank line, lines of a line block and table rows by a
// line break, table cells by a tab; a note shows as its number, counted from
// `nextNote` in the order the preview numbers notes.
export class PlainText {
  constructor(private nextNote: number) {}

  blocks(blocks: Block[]): string {
    return blocks
      .map((block) => this.block(block))
      .filter((text) => text !== "")
      .join("\n\n");
  }

  inlines(inlines: Inline[]): string {
    return inlines.map((inline) => this.inline(inline)).join("");
  }

  private block(block: Block): string {
    const c = block.c;
    switch (block.t) {
      case "Plain":
      case "Para":
        return this.inlines(c);
      case "Header":
        return this.inlines(c[2]);
      case "LineBlock":
        return (c as Inline[][]).map((line) => this.inlines(line)).join("\n");
      case "CodeBlock":
      case "RawBlock":
        return c[1];
      case "BlockQuote":
        return this.blocks(c);
      case "Div":
        return this.blocks(c[1]);
      case "BulletList":
        return this.items(c);
      case "OrderedList":
        return this.items(c[1]);
      case "DefinitionList":
        return (c as [Inline[], Block[][]][])
          .map(([term, definitions]) => [this.inlines(term), ...definitions.map((d) => this.blocks(d))].join("\n"))
          .join("\n\n");
      case "Table": {
        const [caption, , , head, rows] = c as [Inline[], unknown, unknown, Block[][], Block[][][]];
        const row = (cells: Block[][]) => cells.map((cell) => this.blocks(cell)).join("\t");
        return [this.inlines(caption), row(head), ...rows.map(row)].filter((text) => text.trim() !== "").join("\n");
      }
      default:
        return "";
    }
  }

  private items(items: Block[][]): string {
    return items.map((item) => this.blocks(item)).join("\n");
  }

  private inline(inline: Inline): string {
    const c = inline.c;
    switch (inline.t) {
      case "Str":
        return c;
      case "Space":
      case "SoftBreak":
        return " ";
      case "LineBreak":
        return "\n";
      case "Quoted": {
        const mark = c[0].t === "SingleQuote" ? "'" : '"';
        return mark + this.inlines(c[1]) + mark;
      }
      case "Code":
      case "Math":
      case "RawInline":
        return c[1];
      case "Image":
        return imageAltText(c[1]);
      case "Note":
        return String(this.nextNote++);
      default: {
        const children = inlineChildren(inline);
        return children ? this.inlines(children) : "";
      }
    }
  }
}

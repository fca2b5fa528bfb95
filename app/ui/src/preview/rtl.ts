import type { Block, Inline } from "./ast";
import { inlineChildren } from "./ast";

// Hebrew, Arabic, Syriac, Thaana, NKo, Samaritan, Mandaic and their
// presentation forms, tested per UTF-16 code unit.
const RTL_CHAR = /[\u0590-\u08FF\uFB1D-\uFDFF\uFE70-\uFEFF]/;

export function hasRtlChar(text: string): boolean {
  return RTL_CHAR.test(text);
}

function inlineHasRtl(inline: Inline): boolean {
  const c = inline.c;
  switch (inline.t) {
    case "Str":
      return hasRtlChar(c);
    case "Code":
    case "RawInline":
      return hasRtlChar(c[1]);
    default: {
      // Spaces, breaks, math and notes never mark their block.
      const children = inlineChildren(inline);
      return children !== undefined && inlinesHaveRtl(children);
    }
  }
}

export function inlinesHaveRtl(inlines: Inline[]): boolean {
  return inlines.some(inlineHasRtl);
}

function cellsHaveRtl(cells: Block[][]): boolean {
  return cells.some(blocksHaveRtl);
}

function blockHasRtl(block: Block): boolean {
  const c = block.c;
  switch (block.t) {
    case "Plain":
    case "Para":
      return inlinesHaveRtl(c);
    case "Header":
      return inlinesHaveRtl(c[2]);
    case "LineBlock":
      return (c as Inline[][]).some(inlinesHaveRtl);
    case "BlockQuote":
      return blocksHaveRtl(c);
    case "Div":
      return blocksHaveRtl(c[1]);
    case "BulletList":
      return cellsHaveRtl(c);
    case "OrderedList":
      return cellsHaveRtl(c[1]);
    case "DefinitionList":
      return (c as [Inline[], Block[][]][]).some(
        ([term, definitions]) => inlinesHaveRtl(term) || cellsHaveRtl(definitions),
      );
    case "Table":
      return inlinesHaveRtl(c[0]) || cellsHaveRtl(c[3]) || (c[4] as Block[][][]).some(cellsHaveRtl);
    default:
      return false;
  }
}

export function blocksHaveRtl(blocks: Block[]): boolean {
  return blocks.some(blockHasRtl);
}

// The value of a `dir` attribute: "rtl" or none at all.
export function dirOf(rtl: boolean): "rtl" | undefined {
  return rtl ? "rtl" : undefined;
}

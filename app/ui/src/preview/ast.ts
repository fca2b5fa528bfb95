// The Pandoc JSON document as the page reads it (API 1.17 to 1.20): every node
// holds its constructor name in "t" and its content, where it has one, in "c".
// Content is read by position as the constructor defines it; a node of the
// wrong shape makes rendering fail, which the render boundary catches.

/* eslint-disable @typescript-eslint/no-explicit-any */
export interface AstNode {
  t: string;
  c?: any;
}

export type Inline = AstNode;
export type Block = AstNode;

// [identifier, classes, key-value pairs]
export type Attr = [string, string[], [string, string][]];

export interface PandocDocument {
  blocks: Block[];
}

// The list of inlines an inline holds as its content: the formatting kinds
// (Emph to SmallCaps), Quoted, Cite, Link, Image and Span. Other kinds hold
// no inlines of their own (a Note holds blocks, a Cite's citations are not
// shown).
export function inlineChildren(inline: Inline): Inline[] | undefined {
  switch (inline.t) {
    case "Emph":
    case "Strong":
    case "Strikeout":
    case "Superscript":
    case "Subscript":
    case "SmallCaps":
      return inline.c;
    case "Quoted":
    case "Cite":
    case "Link":
    case "Image":
    case "Span":
      return inline.c[1];
    default:
      return undefined;
  }
}

export function classText(attr: Attr): string {
  return attr[1].join(" ");
}

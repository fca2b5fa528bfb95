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

export function classText(attr: Attr): string {
  return attr[1].join(" ");
}

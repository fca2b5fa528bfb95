import { createContext, useContext, type ReactNode } from "react";
import type { Attr, Inline } from "./ast";
import { classText } from "./ast";
import type { RenderContext } from "./context";

// Words and the spaces between them come out as one text, a single text node
// in the page rather than one per word and space.
export function renderInlines(inlines: Inline[], ctx: RenderContext): ReactNode {
  const nodes: ReactNode[] = [];
  for (const inline of inlines) {
    const node = renderInline(inline, ctx);
    const last = nodes.length - 1;
    if (typeof node === "string" && typeof nodes[last] === "string") nodes[last] += node;
    else nodes.push(node);
  }
  return nodes.length === 1 ? nodes[0] : nodes;
}

// The alt text of an image: the "Str" texts standing directly in its
// description, joined without separators.
export function imageAltText(description: Inline[]): string {
  return description
    .filter((inline) => inline.t === "Str")
    .map((inline) => inline.c as string)
    .join("");
}

// Web addresses are never fetched. The test follows how the web view reads a
// URL: tabs and line breaks inside it and leading controls and spaces do not
// count, the scheme is case-insensitive, "http:" or "https:" makes a web
// address even without slashes, and "//host" (or with backslashes) is one too.
export function isRemoteUrl(url: string): boolean {
  const cleaned = url.replace(/[\t\n\r]/g, "").replace(/^[\u0000-\u0020]+/, "").toLowerCase();
  return /^https?:/.test(cleaned) || /^[\\/]{2}/.test(cleaned);
}

function nonEmpty(text: string): string | undefined {
  return text === "" ? undefined : text;
}

function renderImage(c: [Attr, Inline[], [string, string]], key: string): ReactNode {
  const [, description, [url, title]] = c;
  const alt = imageAltText(description);
  if (isRemoteUrl(url)) {
    return (
      <span key={key} className="remote-image-placeholder" title={url}>
        [{alt === "" ? "image" : alt}]
      </span>
    );
  }
  return <img key={key} className="document-image" src={nonEmpty(url)} alt={alt} title={nonEmpty(title)} />;
}

// Whether the formulas below are typeset now. A long document's chunks turn
// it on once they come near the visible part of the desk; until then their
// formulas show their TeX source as plain text, at a fraction of the cost.
export const TypesetContext = createContext(true);

function Formula({ tex, display, ctx }: { tex: string; display: boolean; ctx: RenderContext }) {
  const typeset = useContext(TypesetContext);
  const Element = display ? "div" : "span";
  const className = display ? "math-display" : "math-inline";
  if (!typeset) return <Element className={className}>{tex}</Element>;
  return <Element className={className} dangerouslySetInnerHTML={{ __html: ctx.mathMarkup(tex, display) }} />;
}

export function renderInline(inline: Inline, ctx: RenderContext): ReactNode {
  const c = inline.c;
  switch (inline.t) {
    case "Str":
      return c as string;
    case "Space":
    case "SoftBreak":
      return " ";
    case "LineBreak":
      return <br key={ctx.nextKey()} />;
    case "Emph":
      return <em key={ctx.nextKey()}>{renderInlines(c, ctx)}</em>;
    case "Strong":
      return <strong key={ctx.nextKey()}>{renderInlines(c, ctx)}</strong>;
    case "Strikeout":
      return <del key={ctx.nextKey()}>{renderInlines(c, ctx)}</del>;
    case "Superscript":
      return <sup key={ctx.nextKey()}>{renderInlines(c, ctx)}</sup>;
    case "Subscript":
      return <sub key={ctx.nextKey()}>{renderInlines(c, ctx)}</sub>;
    case "SmallCaps":
      return (
        <span key={ctx.nextKey()} style={{ fontVariant: "small-caps" }}>
          {renderInlines(c, ctx)}
        </span>
      );
    case "Quoted": {
      const mark = c[0].t === "SingleQuote" ? "'" : '"';
      return (
        <span key={ctx.nextKey()}>
          {mark}
          {renderInlines(c[1], ctx)}
          {mark}
        </span>
      );
    }
    case "Cite":
      return <span key={ctx.nextKey()}>{renderInlines(c[1], ctx)}</span>;
    case "Code":
      return (
        <code key={ctx.nextKey()} className={nonEmpty(classText(c[0]))}>
          {c[1] as string}
        </code>
      );
    case "Math":
      return <Formula key={ctx.nextKey()} tex={c[1]} display={c[0].t === "DisplayMath"} ctx={ctx} />;
    case "RawInline":
      return (
        <span key={ctx.nextKey()} className={c[0] === "html" ? "raw-html-inline" : undefined}>
          {c[1] as string}
        </span>
      );
    case "Link": {
      const [url, title] = c[2] as [string, string];
      return (
        <a key={ctx.nextKey()} href={url} title={nonEmpty(title)} target="_blank" rel="noopener noreferrer">
          {renderInlines(c[1], ctx)}
        </a>
      );
    }
    case "Image":
      return renderImage(c, ctx.nextKey());
    case "Note":
      return (
        <sup key={ctx.nextKey()} className="footnote-ref">
          {ctx.addNote(c)}
        </sup>
      );
    case "Span":
      return (
        <span key={ctx.nextKey()} className={nonEmpty(classText(c[0]))}>
          {renderInlines(c[1], ctx)}
        </span>
      );
    default:
      return null;
  }
}

import type { CSSProperties, ReactElement, ReactNode } from "react";
import type { Attr, Block, Inline } from "./ast";
import { classText } from "./ast";
import type { CollectedNote, RenderContext } from "./context";
import { renderInlines } from "./inlines";
import { blocksHaveRtl, dirOf, paragraphDir } from "./rtl";

const TICKED = "\u2612";
const UNTICKED = "\u2610";

export function renderBlocks(blocks: Block[], ctx: RenderContext): ReactNode[] {
  return blocks.map((block) => renderBlock(block, ctx));
}

function renderCodeBlock(c: [Attr, string], key: string): ReactElement {
  const classes = classText(c[0]);
  const language = c[0][1][0] ?? "";
  const pre = (
    <pre key={language === "" ? key : undefined} className={classes === "" ? undefined : classes}>
      <code>{c[1]}</code>
    </pre>
  );
  if (language === "") return pre;
  return (
    <div key={key} className="code-block-wrapper">
      <div className="code-language">{language}</div>
      {pre}
    </div>
  );
}

function renderRawBlock(c: [string, string], key: string): ReactElement {
  const [format, text] = c;
  if (format === "html") return <div key={key} className="raw-html-block">{text}</div>;
  if (format === "yaml") return <div key={key} className="yaml-metadata">{`---\n${text}\n---`}</div>;
  return (
    <pre key={key}>
      <code>{text}</code>
    </pre>
  );
}

const ALIGNMENTS: Record<string, CSSProperties["textAlign"]> = {
  AlignLeft: "left",
  AlignRight: "right",
  AlignCenter: "center",
};

function alignmentStyle(alignments: { t: string }[], column: number): CSSProperties | undefined {
  const align = ALIGNMENTS[alignments[column]?.t ?? ""];
  return align ? { textAlign: align } : undefined;
}

function renderTable(c: [Inline[], { t: string }[], number[], Block[][], Block[][][]], ctx: RenderContext): ReactElement {
  const [caption, alignments, , header, rows] = c;
  const key = ctx.nextKey();
  const captionElement = caption.length > 0 ? <caption>{renderInlines(caption, ctx)}</caption> : null;
  const headerElement = header.some((cell) => cell.length > 0) ? (
    <thead>
      <tr>
        {header.map((cell, column) => (
          <th key={column} dir={dirOf(blocksHaveRtl(cell))} style={alignmentStyle(alignments, column)}>
            {renderBlocks(cell, ctx)}
          </th>
        ))}
      </tr>
    </thead>
  ) : null;
  return (
    <table key={key}>
      {captionElement}
      {headerElement}
      <tbody>
        {rows.map((row, index) => (
          <tr key={index}>
            {row.map((cell, column) => (
              <td key={column} dir={dirOf(blocksHaveRtl(cell))} style={alignmentStyle(alignments, column)}>
                {renderBlocks(cell, ctx)}
              </td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function renderDefinitionList(entries: [Inline[], Block[][]][], ctx: RenderContext): ReactElement {
  return (
    <dl key={ctx.nextKey()}>
      {entries.map(([term, definitions], index) => (
        <div key={index}>
          <dt dir={paragraphDir(term)}>{renderInlines(term, ctx)}</dt>
          {definitions.map((definition, position) => (
            <dd key={position} dir={dirOf(blocksHaveRtl(definition))}>
              {renderBlocks(definition, ctx)}
            </dd>
          ))}
        </div>
      ))}
    </dl>
  );
}

function clampLevel(level: number): number {
  return Math.min(6, Math.max(1, Math.floor(level)));
}

export function renderBlock(block: Block, ctx: RenderContext): ReactElement | null {
  const c = block.c;
  switch (block.t) {
    case "Plain":
      return (
        <span key={ctx.nextKey()} className="plain" dir={paragraphDir(c)}>
          {renderInlines(c, ctx)}
        </span>
      );
    case "Para":
      return (
        <p key={ctx.nextKey()} dir={paragraphDir(c)}>
          {renderInlines(c, ctx)}
        </p>
      );
    case "LineBlock":
      return (
        <div key={ctx.nextKey()} className="line-block">
          {(c as Inline[][]).map((line, index) => (
            <div key={index} className="line" dir={paragraphDir(line)}>
              {renderInlines(line, ctx)}
            </div>
          ))}
        </div>
      );
    case "CodeBlock":
      return renderCodeBlock(c, ctx.nextKey());
    case "RawBlock":
      return renderRawBlock(c, ctx.nextKey());
    case "BlockQuote":
      return (
        <blockquote key={ctx.nextKey()} dir={dirOf(blocksHaveRtl(c))}>
          {renderBlocks(c, ctx)}
        </blockquote>
      );
    case "OrderedList": {
      const items = c[1] as Block[][];
      const start = c[0][0] as number;
      return (
        <ol key={ctx.nextKey()} start={start > 1 ? start : undefined} dir={dirOf(items.some(blocksHaveRtl))}>
          {items.map((item, index) => renderListItem(item, index, false, ctx))}
        </ol>
      );
    }
    case "BulletList":
      return (
        <ul key={ctx.nextKey()} dir={dirOf((c as Block[][]).some(blocksHaveRtl))}>
          {(c as Block[][]).map((item, index) => renderListItem(item, index, true, ctx))}
        </ul>
      );
    case "DefinitionList":
      return renderDefinitionList(c, ctx);
    case "Header": {
      const Heading = `h${clampLevel(c[0])}` as "h1";
      return (
        <Heading key={ctx.nextKey()} dir={paragraphDir(c[2])}>
          {renderInlines(c[2], ctx)}
        </Heading>
      );
    }
    case "HorizontalRule":
      return <hr key={ctx.nextKey()} />;
    case "Table":
      return renderTable(c, ctx);
    case "Div": {
      const classes = classText(c[0]);
      return (
        <div key={ctx.nextKey()} className={classes === "" ? undefined : classes}>
          {renderBlocks(c[1], ctx)}
        </div>
      );
    }
    default:
      // "Null" and constructors the preview does not know leave no trace.
      return null;
  }
}

// The check box state of a task item, or null for an ordinary item: its first
// block is a paragraph or plain block that starts with the marker alone.
function taskMarker(item: Block[]): boolean | null {
  const first = item[0];
  if (!first || (first.t !== "Para" && first.t !== "Plain")) return null;
  const lead = (first.c as Inline[])[0];
  if (!lead || lead.t !== "Str") return null;
  if (lead.c === TICKED) return true;
  if (lead.c === UNTICKED) return false;
  return null;
}

// The item without its marker and the one space after it; the document itself
// is left as it is.
function withoutMarker(item: Block[]): Block[] {
  const [first, ...rest] = item;
  const inlines = (first.c as Inline[]).slice(1);
  if (inlines[0]?.t === "Space") inlines.shift();
  return [{ t: first.t, c: inlines }, ...rest];
}

export function renderListItem(item: Block[], index: number, bullet: boolean, ctx: RenderContext): ReactElement {
  const dir = dirOf(blocksHaveRtl(item));
  const ticked = taskMarker(item);
  if (ticked === null) {
    return (
      <li key={index} dir={dir}>
        {renderBlocks(item, ctx)}
      </li>
    );
  }
  return (
    <li key={index} className={bullet ? "task-item task-bullet" : "task-item"} dir={dir}>
      <input type="checkbox" checked={ticked} disabled readOnly />
      {renderBlocks(withoutMarker(item), ctx)}
    </li>
  );
}

// One entry of the notes section: the note's number and its blocks.
export function renderFootnote(note: CollectedNote, ctx: RenderContext): ReactElement {
  return (
    <div key={note.id} className="footnote-item">
      <span className="footnote-number">{`${note.id}.`}</span>
      <div className="footnote-text">{renderBlocks(note.content, ctx)}</div>
    </div>
  );
}

// The notes section after the document, around its entries in the order the
// notes were met (notes inside notes are met while their entries render, so
// they are listed after the others).
export function renderFootnotes(entries: ReactNode): ReactElement {
  return (
    <div key="footnotes-section" className="footnotes-section">
      {entries}
    </div>
  );
}

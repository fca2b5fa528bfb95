import { useMemo, type ReactElement } from "react";
import type { PandocDocument } from "./ast";
import { renderBlocks, renderFootnotes } from "./blocks";
import { RenderContext } from "./context";

// One rendering pass: fresh keys and notes, the blocks in document order,
// then the notes section.
export function renderDocument(ast: PandocDocument): ReactElement {
  const ctx = new RenderContext();
  const blocks = renderBlocks(ast.blocks, ctx);
  const footnotes = renderFootnotes(ctx);
  return (
    <div className="ast-content">
      {blocks}
      {footnotes}
    </div>
  );
}

export function AstRenderer({ ast }: { ast: PandocDocument | null | undefined }) {
  // Rebuilt only for another document object, not when the shell re-renders.
  const rendered = useMemo(() => (ast ? renderDocument(ast) : null), [ast]);
  if (!rendered) {
    return (
      <div className="empty-state">
        <p>No document loaded</p>
        <p className="hint">Open a Markdown or Word document to preview</p>
      </div>
    );
  }
  return rendered;
}

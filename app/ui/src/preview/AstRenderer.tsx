import { useEffect, useMemo, useState } from "react";
import type { PandocDocument } from "./ast";
import { DocumentMount } from "./mount";

export function AstRenderer({ ast }: { ast: PandocDocument | null | undefined }) {
  // One rendering pass per document object, not per re-render of the shell.
  const mount = useMemo(() => (ast ? new DocumentMount(ast) : null), [ast]);
  // The document whose every chunk is filled; another document starts over.
  const [whole, setWhole] = useState<DocumentMount | null>(null);

  // Cancelled when another document replaces this one or the preview goes.
  useEffect(() => mount?.start(() => setWhole(mount)), [mount]);

  if (!mount) {
    return (
      <div className="empty-state">
        <p>No document loaded</p>
        <p className="hint">Open a Markdown or Word document to preview</p>
      </div>
    );
  }
  return mount.element(whole === mount);
}

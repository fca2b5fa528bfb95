import { useEffect, useMemo, useState } from "react";
import type { ShownDocument } from "./documentText";
import { DocumentMount } from "./mount";

export function AstRenderer({ ast }: { ast: ShownDocument | null | undefined }) {
  // One rendering pass per document object, not per re-render of the shell.
  const mount = useMemo(() => (ast ? new DocumentMount(ast) : null), [ast]);
  // Counts the stages of a long document's mount, each rendered anew.
  const [, setStage] = useState(0);

  // Cancelled when another document replaces this one or the preview goes.
  useEffect(() => mount?.start(() => setStage((stage) => stage + 1)), [mount]);

  if (!mount) {
    return (
      <div className="empty-state">
        <p>No document loaded</p>
        <p className="hint">Open a Markdown or Word document to preview</p>
      </div>
    );
  }
  return mount.element();
}

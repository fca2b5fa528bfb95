import { useEffect, useMemo, useState } from "react";
import type { PandocDocument } from "./ast";
import { DocumentMount } from "./mount";

// Runs `work` in a task of its own, after the page has handled what came in
// meanwhile (input, a frame to paint); returns its cancellation.
function inNextTask(work: () => void): () => void {
  const timer = setTimeout(work, 0);
  return () => clearTimeout(timer);
}

interface Progress {
  mount: DocumentMount | null;
  slices: number;
}

export function AstRenderer({ ast }: { ast: PandocDocument | null | undefined }) {
  // One rendering pass per document object, not per re-render of the shell.
  const mount = useMemo(() => (ast ? new DocumentMount(ast) : null), [ast]);
  // The first slice shows at once; one more follows in each later task until
  // the document is whole. Another document starts again from its first slice.
  const [progress, setProgress] = useState<Progress>({ mount: null, slices: 1 });
  const slices = progress.mount === mount ? progress.slices : 1;
  const element = mount?.element(slices);

  useEffect(() => {
    if (!mount || mount.completeWithin(slices)) return;
    // Cancelled when another document replaces this one or the preview goes.
    return inNextTask(() => setProgress({ mount, slices: slices + 1 }));
  }, [mount, slices]);

  if (!element) {
    return (
      <div className="empty-state">
        <p>No document loaded</p>
        <p className="hint">Open a Markdown or Word document to preview</p>
      </div>
    );
  }
  return element;
}

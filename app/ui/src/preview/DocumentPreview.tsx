import { useLayoutEffect, useRef, type MouseEvent } from "react";
import { openUrl } from "../bridge";
import { AstRenderer } from "./AstRenderer";
import type { ShownDocument } from "./documentText";
import { RenderErrorBoundary } from "./RenderErrorBoundary";

interface Props {
  ast: ShownDocument | null;
  fileExtension: string | null;
  inputSizeBytes?: number;
}

const OPENER_SCHEMES = new Set(["http:", "https:", "mailto:", "tel:"]);

// Links of the document and of its formulas open with the system's handler
// and never inside the page. A click the shell has already taken over is
// left alone.
function handOverLinkClick(event: MouseEvent<HTMLDivElement>) {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
  const link = (event.target as Element).closest?.("a[href]") as HTMLAnchorElement | null;
  if (!link || !OPENER_SCHEMES.has(link.protocol)) return;
  event.preventDefault();
  openUrl(link.href);
}

export function DocumentPreview({ ast, fileExtension, inputSizeBytes }: Props) {
  // Another document starts at its top, not where the last one was left.
  const desk = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    desk.current?.scrollTo?.(0, 0);
  }, [ast]);
  return (
    <div className="document-preview-container" ref={desk} onClick={handOverLinkClick}>
      <div className="document-paper">
        <RenderErrorBoundary resetKey={ast} fileExtension={fileExtension} inputSizeBytes={inputSizeBytes}>
          <AstRenderer ast={ast} />
        </RenderErrorBoundary>
      </div>
    </div>
  );
}

import { useEffect, useRef } from "react";
import type { PageError } from "../errors";
import { ERROR_REPORT_HOST } from "../config";
import { DialogFrame } from "./DialogFrame";

export const ERROR_CATEGORY_TEXTS: Record<string, string> = {
  "file-locked": "The file is in use by another program. Close it and try again.",
  "file-not-found": "The file could not be found. It may have been moved or deleted.",
  "permission-denied": "Tavlore does not have permission to access the file.",
  "invalid-docx-format": "The Word document appears to be corrupted or is in an unsupported format.",
  "invalid-markdown-format": "The file does not appear to be a valid Markdown file.",
};

export function errorReportUrl(message: string): string {
  const query = new URLSearchParams([
    ["message", message],
    ["version", "desktop"],
  ]);
  return `https://${ERROR_REPORT_HOST}/error/?${query.toString()}`;
}

export function ErrorDialog({ error, onClose }: { error: PageError | null; onClose: () => void }) {
  const okButton = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (error) okButton.current?.focus();
  }, [error]);
  if (!error) return null;

  const fixedText = Object.hasOwn(ERROR_CATEGORY_TEXTS, error.category)
    ? ERROR_CATEGORY_TEXTS[error.category]
    : undefined;
  const footer = (
    <>
      {fixedText === undefined && (
        <button type="button" className="btn btn-secondary" onClick={() => window.open(errorReportUrl(error.message), "_blank")}>
          Report Error
        </button>
      )}
      <button type="button" className="btn btn-primary" ref={okButton} onClick={onClose}>
        OK
      </button>
    </>
  );
  return (
    <DialogFrame base="error-dialog" title="Tavlore" role="alertdialog" footer={footer} onDismiss={onClose}>
      <p>{fixedText ?? error.message}</p>
    </DialogFrame>
  );
}

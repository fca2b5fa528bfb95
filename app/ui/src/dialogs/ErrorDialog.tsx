import { useEffect, useRef, useState } from "react";
import { invoke } from "../bridge";
import { textOf, type PageError } from "../errors";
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

// Why the report page did not open, for the error it was asked for.
interface ReportFailure {
  error: PageError;
  reason: string;
}

export function ErrorDialog({ error, onClose }: { error: PageError | null; onClose: () => void }) {
  const okButton = useRef<HTMLButtonElement>(null);
  const [reportFailure, setReportFailure] = useState<ReportFailure | null>(null);
  useEffect(() => {
    if (error) okButton.current?.focus();
  }, [error]);
  if (!error) return null;

  // The system's opener answers whether it could hand the address on: a
  // system with no https handler, or a handler that cannot start, is told
  // in the dialog, with the address to copy.
  const reportUrl = errorReportUrl(error.message);
  const report = () =>
    invoke("plugin:opener|open_url", { url: reportUrl }).then(
      () => setReportFailure(null),
      (failure) => setReportFailure({ error, reason: textOf(failure) }),
    );
  const failure = reportFailure?.error === error ? reportFailure.reason : null;

  const fixedText = Object.hasOwn(ERROR_CATEGORY_TEXTS, error.category)
    ? ERROR_CATEGORY_TEXTS[error.category]
    : undefined;
  const footer = (
    <>
      {fixedText === undefined && (
        <button type="button" className="btn btn-secondary" onClick={report}>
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
      {failure !== null && (
        <div className="error-report-failure" role="status">
          <p>The report page could not be opened: {failure}. To report the error, copy this address into a browser:</p>
          <input
            className="error-report-address"
            type="text"
            readOnly
            value={reportUrl}
            aria-label="Report address"
            onFocus={(event) => event.target.select()}
          />
        </div>
      )}
    </DialogFrame>
  );
}

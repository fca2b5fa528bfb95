import { useCallback, useEffect, useState } from "react";
import { invoke, listen, readClipboardText, type Unlisten } from "./bridge";
import { AboutDialog } from "./dialogs/AboutDialog";
import { ErrorDialog } from "./dialogs/ErrorDialog";
import { SettingsDialog } from "./dialogs/SettingsDialog";
import { normalizeError, type PageError } from "./errors";
import { ClipboardIcon, DocumentIcon, FloppyDiskIcon, FolderIcon, GearIcon } from "./icons";
import { baseName, fileExtensionOf, folderOf } from "./paths";
import { DocumentPreview } from "./preview/DocumentPreview";
import { DocumentText, type ShownDocument } from "./preview/documentText";

interface OpenResult {
  ast_json: string;
  file_name: string;
  file_path: string;
  // The number under which the application holds the opened document.
  document?: number;
}

// The document on show; opening or pasting replaces them all at once. An
// opened document is held by the application under its number, so a save
// names it instead of sending it back; a pasted one is sent back.
interface Shown {
  ast: ShownDocument | null;
  inputSize: number;
  fileName: string;
  filePath: string;
  document: number | null;
}

const NOTHING_SHOWN: Shown = { ast: null, inputSize: 0, fileName: "", filePath: "", document: null };

function shownFromJson(astJson: string, fileName: string, filePath: string, document: number | null = null): Shown {
  return { ast: DocumentText.read(astJson), inputSize: astJson.length, fileName, filePath, document };
}

function shownFromOpen(result: OpenResult): Shown {
  return shownFromJson(result.ast_json, result.file_name, result.file_path, typeof result.document === "number" ? result.document : null);
}

function preventContextMenu(event: Event) {
  event.preventDefault();
}

export function AppShell() {
  const [shown, setShown] = useState<Shown>(NOTHING_SHOWN);
  // One count for all actions under way: the overlay stays until the last ends.
  const [busyCount, setBusyCount] = useState(0);
  const [error, setError] = useState<PageError | null>(null);
  const [aboutOpen, setAboutOpen] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const busy = busyCount > 0;
  const { ast, inputSize, fileName, filePath, document: heldDocument } = shown;

  const runAction = useCallback(async (consoleText: string, fallback: string, steps: () => Promise<void>) => {
    setBusyCount((count) => count + 1);
    try {
      await steps();
    } catch (failure) {
      console.error(consoleText, failure);
      setError(normalizeError(failure, fallback));
    } finally {
      setBusyCount((count) => count - 1);
    }
  }, []);

  const openPath = useCallback(
    (path: string) =>
      runAction("Failed to open file:", "Failed to open file.", async () => {
        const result = await invoke<OpenResult>("open_file_path", { path });
        setShown(shownFromOpen(result));
      }),
    [runAction],
  );

  const openFromDialog = () =>
    runAction("Failed to open file:", "Failed to open file.", async () => {
      const result = await invoke<OpenResult | null>("open_file");
      if (result === null) return;
      setShown(shownFromOpen(result));
    });

  const pasteMarkdown = () =>
    runAction("Failed to paste markdown:", "Failed to paste markdown.", async () => {
      const markdown = await readClipboardText();
      if (typeof markdown !== "string" || markdown.trim() === "") {
        setError({ message: "Clipboard is empty.", category: "unknown" });
        return;
      }
      const astJson = await invoke<string>("parse_markdown", { markdown });
      setShown(shownFromJson(astJson, "Pasted Content", ""));
    });

  const saveAs = (command: string, consoleText: string, fallback: string, defaultName: string, extra: object) =>
    runAction(consoleText, fallback, async () => {
      if (!ast) return;
      const content =
        heldDocument !== null ? { document: heldDocument } : { astJson: ast instanceof DocumentText ? ast.text : JSON.stringify(ast) };
      const suggestedName = fileName === "" ? null : fileName;
      const written = await invoke<string | null>(command, { ...content, ...extra, suggestedName });
      if (written === null) return;
      setShown((current) => ({ ...current, fileName: baseName(written) || defaultName, filePath: written }));
    });

  const saveAsMarkdown = () =>
    saveAs("save_markdown", "Failed to save Markdown:", "Failed to save Markdown.", "document.md", {});

  const saveAsDocx = () =>
    saveAs("save_docx", "Failed to save Word document:", "Failed to save Word document.", "document.docx", {
      sourceDir: filePath === "" ? null : folderOf(filePath),
    });

  useEffect(() => {
    let mounted = true;
    const removers: Unlisten[] = [];
    const keep = (subscription: Promise<Unlisten>, name: string) =>
      subscription.then(
        (remove) => {
          if (mounted) removers.push(remove);
          else remove();
          return mounted;
        },
        (failure) => {
          console.error(`Failed to listen for ${name}:`, failure);
          return false;
        },
      );

    keep(listen("show-about", () => setAboutOpen(true)), "show-about");
    keep(listen("show-settings", () => setSettingsOpen(true)), "show-settings");
    document.addEventListener("contextmenu", preventContextMenu);
    // The application holds back the files to open until the page can take them.
    keep(listen<string>("open-file", (path) => void openPath(path)), "open-file").then((registered) => {
      if (registered) invoke("frontend_ready").catch(() => undefined);
    });

    return () => {
      mounted = false;
      document.removeEventListener("contextmenu", preventContextMenu);
      removers.forEach((remove) => remove());
    };
  }, [openPath]);

  const closeAbout = useCallback(() => setAboutOpen(false), []);
  const closeSettings = useCallback(() => setSettingsOpen(false), []);
  const closeError = useCallback(() => setError(null), []);

  return (
    <div className="app">
      <header className="toolbar">
        <div className="toolbar-left">
          <span className="app-title">Tavlore</span>
          {fileName !== "" && (
            <span className="file-name" title={fileName}>
              {fileName}
            </span>
          )}
        </div>
        <div className="toolbar-right">
          <button type="button" className="btn btn-primary" disabled={busy} onClick={openFromDialog} title="Open">
            <FolderIcon />
            <span className="btn-label">Open</span>
          </button>
          <button
            type="button"
            className="btn btn-secondary"
            disabled={busy}
            onClick={pasteMarkdown}
            title="Paste Markdown from clipboard"
          >
            <ClipboardIcon />
            <span className="btn-label">Paste Markdown</span>
          </button>
          <button
            type="button"
            className="btn btn-secondary"
            disabled={busy || !ast}
            onClick={saveAsMarkdown}
            title="Save as Markdown"
          >
            <FloppyDiskIcon />
            <span className="btn-label">Save as Markdown</span>
          </button>
          <button type="button" className="btn btn-secondary" disabled={busy || !ast} onClick={saveAsDocx} title="Save as DOCX">
            <DocumentIcon />
            <span className="btn-label">Save as DOCX</span>
          </button>
          <div className="toolbar-separator" />
          <button type="button" className="btn btn-secondary" onClick={() => setSettingsOpen(true)} title="Settings">
            <GearIcon />
            <span className="btn-label">Settings</span>
          </button>
        </div>
      </header>
      <main className="content">
        {busy && (
          <div className="loading-overlay">
            <div className="loading-spinner" />
          </div>
        )}
        <DocumentPreview
          ast={ast}
          fileExtension={fileExtensionOf(fileName, filePath)}
          inputSizeBytes={inputSize !== 0 ? inputSize : undefined}
        />
      </main>
      <AboutDialog isOpen={aboutOpen} onClose={closeAbout} />
      <SettingsDialog isOpen={settingsOpen} onClose={closeSettings} />
      <ErrorDialog error={error} onClose={closeError} />
    </div>
  );
}

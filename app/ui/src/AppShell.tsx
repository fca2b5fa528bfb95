import { useCallback, useEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";
import { invoke, listen, readClipboardText, type Unlisten } from "./bridge";
import { AboutDialog } from "./dialogs/AboutDialog";
import { ErrorDialog } from "./dialogs/ErrorDialog";
import { SettingsDialog } from "./dialogs/SettingsDialog";
import { normalizeError, type PageError } from "./errors";
import { ClipboardIcon, DocumentIcon, FloppyDiskIcon, FolderIcon, GearIcon } from "./icons";
import { baseName, fileExtensionOf, folderOf } from "./paths";
import { DocumentPreview } from "./preview/DocumentPreview";
import { DocumentText, StreamedDocument, type ShownDocument } from "./preview/documentText";

// The answer of an open: the whole document in "ast_json", or, for an open
// the page numbered with "stream", the number of runs of its blocks sent
// before as "document-blocks" events.
interface OpenResult {
  ast_json?: string;
  stream?: number;
  runs?: number;
  file_name: string;
  file_path: string;
  // The number under which the application holds the opened document.
  document?: number;
}

// One run of an opened document's blocks: the JSON text of an array of them.
interface BlocksRun {
  stream: number;
  run: number;
  blocks: string;
}

// The open whose blocks the page takes, by the number it gave it; the runs of
// any other open are ignored. Whether its document has been put on show.
interface Streaming {
  stream: number;
  document: StreamedDocument;
  onShow: boolean;
}

// How long the shell is kept waiting for the first run's paint where the page
// paints no frames (a window out of sight).
export const FIRST_PAINT_WAIT_MS = 1000;

// Resolves once what was just rendered is painted: after the next frame, or
// after FIRST_PAINT_WAIT_MS without one.
function painted(): Promise<void> {
  return new Promise((done) => {
    const waited = setTimeout(done, FIRST_PAINT_WAIT_MS);
    requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(waited);
        done();
      }),
    );
  });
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

function heldNumber(result: OpenResult): number | null {
  return typeof result.document === "number" ? result.document : null;
}

// The document an open answered with: whole, or the one its runs built.
function shownFromOpen(result: OpenResult, streamed: StreamedDocument): Shown {
  if (typeof result.ast_json === "string") return shownFromJson(result.ast_json, result.file_name, result.file_path, heldNumber(result));
  streamed.end(typeof result.runs === "number" ? result.runs : 0);
  return { ast: streamed, inputSize: streamed.chars, fileName: result.file_name, filePath: result.file_path, document: heldNumber(result) };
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
  // An opened document shows from its first run of blocks on; the busy
  // overlay stays off it while the rest arrives (the toolbar stays busy).
  const filling = ast instanceof StreamedDocument && !ast.complete;
  const streaming = useRef<Streaming | null>(null);
  const nextStream = useRef(1);
  const runsListened = useRef(false);
  // The last document shown whole, shown again when an open fails after its
  // first runs were on show.
  const settled = useRef<Shown>(NOTHING_SHOWN);
  const show = useCallback((next: Shown) => {
    if (!(next.ast instanceof StreamedDocument) || next.ast.complete) settled.current = next;
    setShown(next);
  }, []);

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

  // An open under a number of its own: the runs of its blocks show as they
  // come, replacing the runs of any open before it; its answer completes the
  // document. An open that fails, is cancelled or is overtaken leaves the
  // last whole document on show rather than a part of one.
  const openStreamed = useCallback(
    (command: string, args: Record<string, unknown>) =>
      runAction("Failed to open file:", "Failed to open file.", async () => {
        const mine: Streaming = { stream: nextStream.current++, document: new StreamedDocument(), onShow: false };
        streaming.current = mine;
        const numbered = runsListened.current ? { ...args, stream: mine.stream } : args;
        const dropPart = () =>
          setShown((current) => (current.ast instanceof StreamedDocument && !current.ast.complete && current.ast !== streaming.current?.document ? settled.current : current));
        let result: OpenResult | null;
        try {
          result = await invoke<OpenResult | null>(command, numbered);
        } catch (failure) {
          if (streaming.current === mine) streaming.current = null;
          dropPart();
          throw failure;
        }
        if (streaming.current !== mine || result === null) {
          if (streaming.current === mine) streaming.current = null;
          dropPart();
          return;
        }
        show(shownFromOpen(result, mine.document));
      }),
    [runAction, show],
  );

  const openPath = useCallback((path: string) => openStreamed("open_file_path", { path }), [openStreamed]);

  const openFromDialog = () => openStreamed("open_file", {});

  // The first run renders at once, and the shell holds the runs after it back
  // until it is painted: a burst of them kept the first text off the screen
  // for seconds.
  const takeRun = useCallback((run: BlocksRun): Promise<void> | undefined => {
    const mine = streaming.current;
    if (mine === null || run.stream !== mine.stream || typeof run.blocks !== "string") return undefined;
    mine.document.add(run.run, run.blocks);
    if (mine.document.taken === 0) return undefined;
    const first = (current: Shown): Shown =>
      current.ast === mine.document ? current : { ast: mine.document, inputSize: 0, fileName: "", filePath: "", document: null };
    flushSync(() => setShown(first));
    if (mine.onShow) return undefined;
    mine.onShow = true;
    return painted();
  }, []);

  const pasteMarkdown = () =>
    runAction("Failed to paste markdown:", "Failed to paste markdown.", async () => {
      const markdown = await readClipboardText();
      if (typeof markdown !== "string" || markdown.trim() === "") {
        setError({ message: "Clipboard is empty.", category: "unknown" });
        return;
      }
      const astJson = await invoke<string>("parse_markdown", { markdown });
      show(shownFromJson(astJson, "Pasted Content", ""));
    });

  const saveAs = (command: string, consoleText: string, fallback: string, defaultName: string, extra: object) =>
    runAction(consoleText, fallback, async () => {
      if (!ast) return;
      const content =
        heldDocument !== null ? { document: heldDocument } : { astJson: ast instanceof DocumentText ? ast.text : JSON.stringify(ast) };
      const suggestedName = fileName === "" ? null : fileName;
      const written = await invoke<string | null>(command, { ...content, ...extra, suggestedName });
      if (written === null) return;
      setShown((current) => {
        const next = { ...current, fileName: baseName(written) || defaultName, filePath: written };
        if (settled.current === current) settled.current = next;
        return next;
      });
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
    // Without the runs' subscription an open answers with the whole document.
    const runsHeard = keep(listen<BlocksRun>("document-blocks", takeRun), "document-blocks").then((registered) => {
      runsListened.current = registered;
    });
    document.addEventListener("contextmenu", preventContextMenu);
    // The application holds back the files to open until the page can take them.
    keep(listen<string>("open-file", (path) => void openPath(path)), "open-file").then(async (registered) => {
      await runsHeard;
      if (registered) invoke("frontend_ready").catch(() => undefined);
    });

    return () => {
      mounted = false;
      document.removeEventListener("contextmenu", preventContextMenu);
      removers.forEach((remove) => remove());
    };
  }, [openPath, takeRun]);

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
        {busy && !filling && (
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

import { describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { AppShell, FIRST_PAINT_WAIT_MS } from "../src/AppShell";
import { deferred, FakeShell } from "./fakeShell";

const docJson = (text: string) =>
  JSON.stringify({ "pandoc-api-version": [1, 20], meta: {}, blocks: [{ t: "Para", c: [{ t: "Str", c: text }] }] });

const opened = (text: string, path: string) => ({
  ast_json: docJson(text),
  file_name: path.split("/").pop(),
  file_path: path,
});

function shell(): FakeShell {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  return new FakeShell().install().on("frontend_ready", () => null);
}

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const paperText = (container: HTMLElement) => container.querySelector(".document-paper")!.textContent;

async function started(fake: FakeShell) {
  const view = render(<AppShell />);
  await waitFor(() => expect(fake.commands()).toContain("frontend_ready"));
  return view;
}

describe("start-up", () => {
  it("declares itself ready only after the open-file subscription is registered", async () => {
    const fake = shell();
    const gate = deferred<number>();
    const listen = fake.handlers.get("plugin:event|listen")!;
    fake.on("plugin:event|listen", (args) => (args.event === "open-file" ? gate.promise.then(() => listen(args)) : listen(args)));
    render(<AppShell />);
    await waitFor(() => expect(fake.callsOf("plugin:event|listen")).toHaveLength(4));
    expect(fake.callsOf("plugin:event|listen").map((c) => c.args.event)).toEqual(["show-about", "show-settings", "document-blocks", "open-file"]);
    expect(fake.commands()).not.toContain("frontend_ready");
    expect(button("Open").disabled).toBe(false);
    await act(async () => gate.resolve(0));
    await waitFor(() => expect(fake.commands()).toContain("frontend_ready"));
    expect(fake.listenedEvents()).toContain("open-file");
  });

  it("does not declare itself ready when the open-file subscription fails, and ignores a failing ready", async () => {
    const fake = shell();
    const listen = fake.handlers.get("plugin:event|listen")!;
    fake.on("plugin:event|listen", (args) => {
      if (args.event === "open-file") throw "Command plugin:event|listen not allowed by ACL";
      return listen(args);
    });
    render(<AppShell />);
    await waitFor(() => expect(fake.callsOf("plugin:event|listen")).toHaveLength(4));
    await act(async () => undefined);
    expect(fake.commands()).not.toContain("frontend_ready");
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it("removes its subscriptions and the context-menu guard on unmount", async () => {
    const fake = shell();
    const { unmount } = await started(fake);
    const menu = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    document.body.dispatchEvent(menu);
    expect(menu.defaultPrevented).toBe(true);
    unmount();
    expect(fake.callsOf("plugin:event|unlisten")).toHaveLength(4);
    expect(fake.listenedEvents()).toEqual([]);
    const later = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    document.body.dispatchEvent(later);
    expect(later.defaultPrevented).toBe(false);
  });

  it("opens the About and Settings dialogs on their events", async () => {
    const fake = shell()
      .on("plugin:app|version", () => "4.8.1")
      .on("get_acknowledgments", () => "thanks")
      .on("get_settings", () => ({ wrap_paragraphs: "Disabled", lists_style: "Loose", indent_style: "Standard", code_blocks_style: "Tildes", preserve_html: "Disabled", media_path: "", citation_style: "" }))
      .on("get_telemetry_enabled", () => true);
    await started(fake);
    act(() => fake.emit("show-about", null));
    expect(screen.getByRole("heading", { name: "About Tavlore" })).toBeTruthy();
    act(() => fake.emit("show-settings", null));
    expect(await screen.findByRole("heading", { name: "Settings" })).toBeTruthy();
  });
});

describe("opening", () => {
  it("opens from the dialog and shows the file name; a cancelled dialog changes nothing", async () => {
    const fake = shell();
    const answers: unknown[] = [null, opened("hello", "/a/b/Doc.md")];
    fake.on("open_file", () => answers.shift());
    const { container } = await started(fake);
    fireEvent.click(button("Open"));
    await waitFor(() => expect(button("Open").disabled).toBe(false));
    expect(paperText(container)).toContain("No document loaded");
    expect(button("Save as Markdown").disabled).toBe(true);
    fireEvent.click(button("Open"));
    await screen.findByText("Doc.md");
    expect(container.querySelector(".ast-content p")!.textContent).toBe("hello");
    expect(button("Save as Markdown").disabled).toBe(false);
    expect(button("Save as DOCX").disabled).toBe(false);
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it("opens two queued paths and keeps the one asked for last, whichever finishes last", async () => {
    const fake = shell();
    const replies = new Map([
      ["/q/first.md", deferred<unknown>()],
      ["/q/second.md", deferred<unknown>()],
    ]);
    fake.on("open_file_path", (args) => replies.get(args.path as string)!.promise);
    const { container } = await started(fake);
    act(() => {
      fake.emit("open-file", "/q/first.md");
      fake.emit("open-file", "/q/second.md");
    });
    expect(fake.callsOf("open_file_path").map((c) => c.args.path)).toEqual(["/q/first.md", "/q/second.md"]);
    await act(async () => replies.get("/q/second.md")!.resolve(opened("second", "/q/second.md")));
    // One of the two is still under way: the overlay stays.
    expect(container.querySelector(".content > .loading-overlay > .loading-spinner")).not.toBeNull();
    expect(button("Open").disabled).toBe(true);
    await act(async () => replies.get("/q/first.md")!.resolve(opened("first", "/q/first.md")));
    expect(container.querySelector(".loading-overlay")).toBeNull();
    expect(container.querySelector(".ast-content p")!.textContent).toBe("second");
    expect(screen.getByText("second.md")).toBeTruthy();
  });

  it.each([
    ["a user error", { category: "file-not-found", message: "No such file" }, "The file could not be found. It may have been moved or deleted.", false],
    ["a failure text", "Command open_file_path not found", "Command open_file_path not found", true],
    ["no failure value", undefined, "Failed to open file.", true],
  ])("shows %s in the error dialog and keeps the document", async (_name, failure, text, reportable) => {
    const fake = shell();
    fake.on("open_file_path", (args) => {
      if (args.path === "/ok.md") return opened("kept", "/ok.md");
      return Promise.reject(failure);
    });
    const { container } = await started(fake);
    act(() => fake.emit("open-file", "/ok.md"));
    await screen.findByText("ok.md");
    act(() => fake.emit("open-file", "/bad.md"));
    const dialog = await screen.findByRole("alertdialog");
    expect(dialog.querySelector("p")!.textContent).toBe(text);
    expect(screen.queryByRole("button", { name: "Report Error" }) !== null).toBe(reportable);
    expect(container.querySelector(".ast-content p")!.textContent).toBe("kept");
    expect(console.error).toHaveBeenCalledWith("Failed to open file:", failure);
    fireEvent.click(button("OK"));
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it("shows a document that is not JSON as the parse failure", async () => {
    const fake = shell();
    fake.on("open_file", () => ({ ast_json: "{not json", file_name: "x.md", file_path: "/x.md" }));
    await started(fake);
    fireEvent.click(button("Open"));
    const dialog = await screen.findByRole("alertdialog");
    expect(dialog.querySelector("p")!.textContent).toMatch(/^SyntaxError: /);
  });
});

describe("opening in runs", () => {
  const para = (text: string) => ({ t: "Para", c: [{ t: "Str", c: text }] });
  // The JSON text of a run of paragraphs named `name` + their number.
  const runText = (name: string, from: number, to: number) =>
    JSON.stringify(Array.from({ length: to - from }, (_, i) => para(`${name}${from + i}`)));
  const run = (stream: number, index: number, blocks: string) => ({ stream, run: index, blocks });
  const answer = (stream: number, runs: number, path: string) => ({ stream, runs, file_name: path.split("/").pop(), file_path: path, document: stream });
  const texts = (container: HTMLElement) => [...container.querySelectorAll(".ast-content p")].map((p) => p.textContent);
  const whole = (container: HTMLElement) => container.querySelector(".ast-content:not([aria-busy])") !== null;

  it("shows the first run before the answer, assembles the runs in their order and completes with the answer", async () => {
    const fake = shell();
    const reply = deferred<unknown>();
    fake.on("open_file_path", () => reply.promise);
    const { container } = await started(fake);
    act(() => fake.emit("open-file", "/r/big.md"));
    const stream = fake.callsOf("open_file_path")[0].args.stream as number;
    expect(typeof stream).toBe("number");
    act(() => fake.emit("document-blocks", run(stream, 0, runText("a", 0, 100))));
    // On show, the overlay off the document; the toolbar stays busy.
    expect(texts(container).slice(0, 2)).toEqual(["a0", "a1"]);
    expect(container.querySelector(".loading-overlay")).toBeNull();
    expect(button("Save as Markdown").disabled).toBe(true);
    // A run that comes early waits for the one before it.
    act(() => fake.emit("document-blocks", run(stream, 2, runText("a", 250, 300))));
    act(() => fake.emit("document-blocks", run(stream, 1, runText("a", 100, 250))));
    await act(async () => reply.resolve(answer(stream, 3, "/r/big.md")));
    await waitFor(() => expect(whole(container)).toBe(true));
    expect(texts(container)).toEqual(Array.from({ length: 300 }, (_, i) => `a${i}`));
    expect(screen.getByText("big.md")).toBeTruthy();
    expect(button("Save as Markdown").disabled).toBe(false);
  });

  // The shell hands the next run on once the callback's promise has settled.
  it.each([
    ["once a frame has painted it", true],
    ["after a while where no frame comes", false],
  ])("holds the runs after the first back until it is on show and %s", async (_, framed) => {
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((frame) => frames.push(frame));
    const fake = shell();
    fake.on("open_file_path", () => deferred<unknown>().promise);
    const { container } = await started(fake);
    act(() => fake.emit("open-file", "/r/big.md"));
    const stream = fake.callsOf("open_file_path")[0].args.stream as number;
    let held: unknown[] = [];
    act(() => {
      held = fake.emit("document-blocks", run(stream, 0, runText("a", 0, 100)));
    });
    expect(texts(container)[0]).toBe("a0");
    let settled = false;
    void (held[0] as Promise<void>).then(() => (settled = true));
    await act(async () => new Promise((done) => setTimeout(done, framed ? 50 : FIRST_PAINT_WAIT_MS / 2)));
    expect(settled).toBe(false);
    expect(frames).toHaveLength(1);
    if (framed) act(() => frames[0](performance.now()));
    await waitFor(() => expect(settled).toBe(true), { timeout: FIRST_PAINT_WAIT_MS * 2 });
    let later: unknown[] = [];
    act(() => {
      later = fake.emit("document-blocks", run(stream, 1, runText("a", 100, 150)));
    });
    expect(later).toEqual([undefined]);
  });

  it("waits for runs that arrive after the answer", async () => {
    const fake = shell();
    fake.on("open_file_path", (args) => answer(args.stream as number, 2, "/r/late.md"));
    const { container } = await started(fake);
    act(() => fake.emit("open-file", "/r/late.md"));
    const stream = fake.callsOf("open_file_path")[0].args.stream as number;
    act(() => fake.emit("document-blocks", run(stream, 0, runText("b", 0, 100))));
    await screen.findByText("late.md");
    await act(async () => new Promise((done) => setTimeout(done, 50)));
    expect(whole(container)).toBe(false);
    act(() => fake.emit("document-blocks", run(stream, 1, runText("b", 100, 180))));
    await waitFor(() => expect(whole(container)).toBe(true));
    expect(texts(container)).toHaveLength(180);
    expect(texts(container)[179]).toBe("b179");
  });

  it("ignores the runs and the answer of an open overtaken by a later one", async () => {
    const fake = shell();
    const replies = new Map([
      ["/r/old.md", deferred<unknown>()],
      ["/r/new.md", deferred<unknown>()],
    ]);
    fake.on("open_file_path", (args) => replies.get(args.path as string)!.promise);
    const { container } = await started(fake);
    act(() => fake.emit("open-file", "/r/old.md"));
    const [oldStream] = fake.callsOf("open_file_path").map((c) => c.args.stream as number);
    act(() => fake.emit("document-blocks", run(oldStream, 0, runText("old", 0, 100))));
    expect(texts(container)[0]).toBe("old0");
    act(() => fake.emit("open-file", "/r/new.md"));
    const newStream = fake.callsOf("open_file_path")[1].args.stream as number;
    expect(newStream).not.toBe(oldStream);
    act(() => fake.emit("document-blocks", run(newStream, 0, runText("new", 0, 100))));
    act(() => fake.emit("document-blocks", run(oldStream, 1, runText("old", 100, 200))));
    await act(async () => replies.get("/r/old.md")!.resolve(answer(oldStream, 2, "/r/old.md")));
    act(() => fake.emit("document-blocks", run(newStream, 1, runText("new", 100, 120))));
    await act(async () => replies.get("/r/new.md")!.resolve(answer(newStream, 2, "/r/new.md")));
    await waitFor(() => expect(whole(container)).toBe(true));
    expect(texts(container)).toEqual(Array.from({ length: 120 }, (_, i) => `new${i}`));
    expect(screen.getByText("new.md")).toBeTruthy();
    expect(screen.queryByText("old.md")).toBeNull();
  });

  it("shows a failure after some runs as before and the last whole document again", async () => {
    const fake = shell();
    const failing = deferred<unknown>();
    fake.on("open_file_path", (args) => (args.path === "/ok.md" ? opened("kept", "/ok.md") : failing.promise));
    const { container } = await started(fake);
    act(() => fake.emit("open-file", "/ok.md"));
    await screen.findByText("ok.md");
    act(() => fake.emit("open-file", "/r/broken.md"));
    const stream = fake.callsOf("open_file_path")[1].args.stream as number;
    act(() => fake.emit("document-blocks", run(stream, 0, runText("part", 0, 100))));
    expect(texts(container)[0]).toBe("part0");
    const failure = { category: "unknown", message: "Something went wrong. Please contact support@mirvel.io" };
    await act(async () => failing.reject(failure));
    const dialog = await screen.findByRole("alertdialog");
    expect(dialog.querySelector("p")!.textContent).toBe("Something went wrong. Please contact support@mirvel.io");
    expect(texts(container)).toEqual(["kept"]);
    expect(screen.getByText("ok.md")).toBeTruthy();
    // A run of the failed open that comes late changes nothing.
    act(() => fake.emit("document-blocks", run(stream, 1, runText("part", 100, 110))));
    expect(texts(container)).toEqual(["kept"]);
  });
});

describe("pasting", () => {
  it.each([["   \n\t\r\n  "], [""], [null]])("a clipboard holding %j is empty", async (clip) => {
    const fake = shell().on("plugin:clipboard-manager|read_text", () => clip);
    await started(fake);
    fireEvent.click(button("Paste Markdown"));
    const dialog = await screen.findByRole("alertdialog");
    expect(dialog.querySelector("p")!.textContent).toBe("Clipboard is empty.");
    expect(screen.getByRole("button", { name: "Report Error" })).toBeTruthy();
    expect(fake.commands()).not.toContain("parse_markdown");
  });

  it("shows the clipboard's own failure text", async () => {
    const fake = shell().on("plugin:clipboard-manager|read_text", () => Promise.reject("The clipboard contents were not available in the requested format"));
    await started(fake);
    fireEvent.click(button("Paste Markdown"));
    const dialog = await screen.findByRole("alertdialog");
    expect(dialog.querySelector("p")!.textContent).toBe("The clipboard contents were not available in the requested format");
  });

  it("parses the text as read and saves it as pasted content", async () => {
    const fake = shell()
      .on("plugin:clipboard-manager|read_text", () => "  # Hi\n")
      .on("parse_markdown", () => docJson("Hi"))
      .on("save_docx", () => null)
      .on("save_markdown", () => null);
    const { container } = await started(fake);
    fireEvent.click(button("Paste Markdown"));
    await screen.findByText("Pasted Content");
    expect(fake.callsOf("parse_markdown")[0].args).toEqual({ markdown: "  # Hi\n" });
    expect(container.querySelector(".ast-content p")!.textContent).toBe("Hi");
    fireEvent.click(button("Save as DOCX"));
    await waitFor(() => expect(fake.callsOf("save_docx")).toHaveLength(1));
    expect(fake.callsOf("save_docx")[0].args).toEqual({ astJson: docJson("Hi"), sourceDir: null, suggestedName: "Pasted Content" });
    await waitFor(() => expect(button("Save as Markdown").disabled).toBe(false));
    fireEvent.click(button("Save as Markdown"));
    await waitFor(() => expect(fake.callsOf("save_markdown")).toHaveLength(1));
    expect(fake.callsOf("save_markdown")[0].args).toEqual({ astJson: docJson("Hi"), suggestedName: "Pasted Content" });
    expect(screen.getByText("Pasted Content")).toBeTruthy();
  });
});

describe("saving", () => {
  it.each([
    ["/a/b/Doc.docx", "/a/b"],
    ["/Doc.docx", "/"],
    ["C:\\Users\\me\\Doc.docx", "C:\\Users\\me"],
  ])("a document opened from %j is saved as DOCX with source folder %j", async (path, folder) => {
    const fake = shell()
      .on("open_file_path", () => ({ ...opened("x", path), file_name: "Doc.docx" }))
      .on("save_docx", () => null);
    await started(fake);
    act(() => fake.emit("open-file", path));
    await screen.findByText("Doc.docx");
    fireEvent.click(button("Save as DOCX"));
    await waitFor(() => expect(fake.callsOf("save_docx")).toHaveLength(1));
    expect(fake.callsOf("save_docx")[0].args).toMatchObject({ sourceDir: folder, suggestedName: "Doc.docx" });
    await waitFor(() => expect(button("Open").disabled).toBe(false));
    expect(screen.getByText("Doc.docx")).toBeTruthy();
  });

  it("shows the saved file's name and uses its folder for the next DOCX save", async () => {
    const fake = shell()
      .on("open_file_path", () => opened("x", "/in/Doc.md"))
      .on("save_markdown", () => "/x/y.md")
      .on("save_docx", () => "/z/");
    await started(fake);
    act(() => fake.emit("open-file", "/in/Doc.md"));
    await screen.findByText("Doc.md");
    fireEvent.click(button("Save as Markdown"));
    await screen.findByText("y.md");
    fireEvent.click(button("Save as DOCX"));
    await screen.findByText("document.docx");
    expect(fake.callsOf("save_docx")[0].args).toMatchObject({ sourceDir: "/x", suggestedName: "y.md" });
  });

  it("names a save whose path ends in a separator document.md", async () => {
    const fake = shell()
      .on("open_file_path", () => opened("x", "/in/Doc.md"))
      .on("save_markdown", () => "/out/");
    await started(fake);
    act(() => fake.emit("open-file", "/in/Doc.md"));
    await screen.findByText("Doc.md");
    fireEvent.click(button("Save as Markdown"));
    await screen.findByText("document.md");
  });

  it("names an opened document by the number the application holds it under, sending none of it", async () => {
    const fake = shell()
      .on("open_file_path", () => ({ ...opened("x", "/in/Doc.md"), document: 7 }))
      .on("save_markdown", () => "/out/a.md")
      .on("save_docx", () => null);
    await started(fake);
    act(() => fake.emit("open-file", "/in/Doc.md"));
    await screen.findByText("Doc.md");
    fireEvent.click(button("Save as Markdown"));
    await screen.findByText("a.md");
    fireEvent.click(button("Save as DOCX"));
    await waitFor(() => expect(fake.callsOf("save_docx")).toHaveLength(1));
    expect(fake.callsOf("save_markdown")[0].args).toEqual({ document: 7, suggestedName: "Doc.md" });
    expect(fake.callsOf("save_docx")[0].args).toEqual({ document: 7, sourceDir: "/out", suggestedName: "a.md" });
  });

  it("sends the document as compact JSON and shows a save failure", async () => {
    const original = { "pandoc-api-version": [1, 20], meta: {}, blocks: [{ t: "Para", c: [{ t: "Str", c: "é\u0645" }] }] };
    const fake = shell()
      .on("open_file_path", () => ({ ast_json: JSON.stringify(original, null, 2), file_name: "d.md", file_path: "/d.md" }))
      .on("save_markdown", () => Promise.reject({ category: "permission-denied", message: "denied" }));
    await started(fake);
    act(() => fake.emit("open-file", "/d.md"));
    await screen.findByText("d.md");
    fireEvent.click(button("Save as Markdown"));
    const dialog = await screen.findByRole("alertdialog");
    expect(dialog.querySelector("p")!.textContent).toBe("Tavlore does not have permission to access the file.");
    expect(fake.callsOf("save_markdown")[0].args.astJson).toBe(JSON.stringify(original));
    expect(console.error).toHaveBeenCalledWith("Failed to save Markdown:", { category: "permission-denied", message: "denied" });
  });

  it("disables the document buttons but not Settings while busy", async () => {
    const fake = shell();
    const reply = deferred<unknown>();
    fake.on("open_file", () => reply.promise);
    const { container } = await started(fake);
    fireEvent.click(button("Open"));
    expect(container.querySelector(".loading-overlay")).not.toBeNull();
    expect(["Open", "Paste Markdown", "Save as Markdown", "Save as DOCX", "Settings"].map((n) => button(n).disabled)).toEqual([
      true,
      true,
      true,
      true,
      false,
    ]);
    await act(async () => reply.resolve(null));
    expect(container.querySelector(".loading-overlay")).toBeNull();
  });
});

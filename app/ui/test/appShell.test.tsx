import { describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { AppShell } from "../src/AppShell";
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
    await waitFor(() => expect(fake.callsOf("plugin:event|listen")).toHaveLength(3));
    expect(fake.callsOf("plugin:event|listen").map((c) => c.args.event)).toEqual(["show-about", "show-settings", "open-file"]);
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
    await waitFor(() => expect(fake.callsOf("plugin:event|listen")).toHaveLength(3));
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
    expect(fake.callsOf("plugin:event|unlisten")).toHaveLength(3);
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

  it("opens two queued paths and keeps the one that finished last", async () => {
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
    expect(container.querySelector(".ast-content p")!.textContent).toBe("first");
    expect(screen.getByText("first.md")).toBeTruthy();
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

import { describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { ErrorDialog } from "../src/dialogs/ErrorDialog";
import { SettingsDialog, type Settings } from "../src/dialogs/SettingsDialog";
import { AboutDialog } from "../src/dialogs/AboutDialog";
import { deferred, FakeShell } from "./fakeShell";

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const escape = () => fireEvent.keyDown(document, { key: "Escape" });

describe("the error dialog", () => {
  it.each([
    ["file-locked", "The file is in use by another program. Close it and try again."],
    ["file-not-found", "The file could not be found. It may have been moved or deleted."],
    ["permission-denied", "Tavlore does not have permission to access the file."],
    ["invalid-docx-format", "The Word document appears to be corrupted or is in an unsupported format."],
    ["invalid-markdown-format", "The file does not appear to be a valid Markdown file."],
  ])("explains %s in fixed words without a report button", (category, text) => {
    render(<ErrorDialog error={{ category, message: "raw text" }} onClose={() => undefined} />);
    const dialog = screen.getByRole("alertdialog");
    expect(dialog.className).toBe("error-dialog");
    expect(screen.getByRole("heading", { level: 2 }).textContent).toBe("Tavlore");
    expect(dialog.querySelector(".error-dialog-content p")!.textContent).toBe(text);
    expect(screen.queryByRole("button", { name: "Report Error" })).toBeNull();
    expect(document.activeElement).toBe(button("OK"));
  });

  it.each(["unknown", "toString", "something-else"])("shows the message of category %j and offers a report", async (category) => {
    const shell = new FakeShell().install().on("plugin:opener|open_url", () => null);
    render(<ErrorDialog error={{ category, message: "Failed to open file." }} onClose={() => undefined} />);
    expect(screen.getByRole("alertdialog").querySelector("p")!.textContent).toBe("Failed to open file.");
    const footer = [...document.querySelectorAll(".error-dialog-footer button")].map((b) => [b.textContent, b.className]);
    expect(footer).toEqual([
      ["Report Error", "btn btn-secondary"],
      ["OK", "btn btn-primary"],
    ]);
    await act(async () => fireEvent.click(button("Report Error")));
    expect(shell.callsOf("plugin:opener|open_url").map((c) => c.args.url)).toEqual([
      expect.stringMatching(/^https:\/\/[^/]+\/error\/\?message=Failed\+to\+open\+file\.&version=desktop$/),
    ]);
    expect(screen.getByRole("alertdialog")).toBeTruthy();
    expect(document.querySelector(".error-report-failure")).toBeNull();
  });

  it.each([
    ["no https handler", "Failed to find default application for content type \u2018x-scheme-handler/https\u2019"],
    ["a handler that cannot start", "Failed to execute child process \u201cfirefox\u201d (No such file or directory)"],
  ])("says so when the opener finds %s, with the address to copy", async (_name, reason) => {
    new FakeShell().install().on("plugin:opener|open_url", () => Promise.reject(reason));
    render(<ErrorDialog error={{ category: "unknown", message: "Failed to open file." }} onClose={() => undefined} />);
    await act(async () => fireEvent.click(button("Report Error")));
    const note = await screen.findByRole("status");
    expect(note.querySelector("p")!.textContent).toContain(reason);
    const address = screen.getByRole("textbox", { name: "Report address" }) as HTMLInputElement;
    expect(address.readOnly).toBe(true);
    expect(address.value).toMatch(/^https:\/\/[^/]+\/error\/\?message=Failed\+to\+open\+file\.&version=desktop$/);
    expect(screen.getByRole("alertdialog").querySelector("p")!.textContent).toBe("Failed to open file.");
  });

  it("forgets a failed report once another error is shown", async () => {
    new FakeShell().install().on("plugin:opener|open_url", () => Promise.reject("no handler"));
    const { rerender } = render(<ErrorDialog error={{ category: "unknown", message: "first" }} onClose={() => undefined} />);
    await act(async () => fireEvent.click(button("Report Error")));
    await screen.findByRole("status");
    rerender(<ErrorDialog error={{ category: "unknown", message: "second" }} onClose={() => undefined} />);
    expect(screen.queryByRole("status")).toBeNull();
  });

  it.each([
    ["Escape", () => escape(), 1],
    ["a click on the backdrop", () => fireEvent.click(document.querySelector(".error-dialog-backdrop")!), 1],
    ["a click on the panel", () => fireEvent.click(screen.getByRole("alertdialog")), 0],
    ["a click on the text", () => fireEvent.click(screen.getByRole("alertdialog").querySelector("p")!), 0],
    ["OK", () => fireEvent.click(button("OK")), 1],
  ])("%s closes it %i time(s)", (_name, act, closes) => {
    const onClose = vi.fn();
    render(<ErrorDialog error={{ category: "unknown", message: "m" }} onClose={onClose} />);
    act();
    expect(onClose).toHaveBeenCalledTimes(closes);
  });

  it("renders nothing without an error and listens for no key", () => {
    const onClose = vi.fn();
    const { container } = render(<ErrorDialog error={null} onClose={onClose} />);
    escape();
    expect(container.innerHTML).toBe("");
    expect(onClose).not.toHaveBeenCalled();
  });
});

const STORED: Settings = {
  wrap_paragraphs: "Disabled",
  lists_style: "Tight",
  indent_style: "Compact",
  code_blocks_style: "Backticks",
  preserve_html: "Enabled",
  media_path: "media",
  citation_style: "apa",
};

function settingsShell(stored: Settings = STORED) {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  return new FakeShell()
    .install()
    .on("get_settings", () => ({ ...stored }))
    .on("get_telemetry_enabled", () => true)
    .on("plugin:app|version", () => "4.8.1")
    .on("save_settings", () => null)
    .on("set_telemetry_enabled", () => null);
}

const radio = (label: string) => screen.getByLabelText(label) as HTMLInputElement;

describe("the settings dialog", () => {
  it("opens at once, loading, then shows every section with the stored values", async () => {
    const fake = settingsShell();
    const settings = deferred<Settings>();
    fake.on("get_settings", () => settings.promise);
    render(<SettingsDialog isOpen onClose={() => undefined} />);
    expect(document.querySelector(".settings-dialog-header h2")!.textContent).toBe("Settings");
    expect(document.querySelector(".settings-loading")!.textContent).toBe("Loading...");
    expect(document.querySelector(".settings-section")).toBeNull();
    expect(button("Save").disabled).toBe(true);
    fireEvent.click(button("Save"));
    expect(fake.commands().sort()).toEqual(["get_settings", "get_telemetry_enabled", "plugin:app|version"]);
    await act(async () => settings.resolve({ ...STORED }));
    expect(document.querySelector(".settings-loading")).toBeNull();
    const titles = [...document.querySelectorAll(".settings-section-title")].map((t) => t.textContent);
    expect(titles).toEqual(["Paragraphs", "Lists", "Indentation", "Code Blocks"]);
    expect(document.querySelectorAll(".settings-section")).toHaveLength(8);
    expect(radio("Keep paragraphs on single line").checked).toBe(true);
    expect(radio("No empty line between list items").checked).toBe(true);
    expect(radio("Compact indentation (2 spaces)").checked).toBe(true);
    expect(radio("Format with backticks (```)").checked).toBe(true);
    expect(radio("Format with tildes (~~~)").name).toBe("code");
    expect(radio("Preserve HTML content").checked).toBe(true);
    expect((screen.getByLabelText("Subdirectory for images") as HTMLInputElement).value).toBe("media");
    const select = screen.getByLabelText("Citation style") as HTMLSelectElement;
    expect(select.value).toBe("apa");
    expect([...select.options].map((o) => [o.value, o.textContent])).toEqual([
      ["", "None"],
      ["apa", "APA (7th edition)"],
      ["ieee", "IEEE"],
      ["modern-language-association", "MLA (9th edition)"],
      ["vancouver", "Vancouver"],
      ["harvard-cite-them-right", "Harvard"],
      ["american-chemical-society", "ACS"],
      ["american-medical-association", "AMA"],
      ["iso-690-author-date", "ISO 690 (author-date)"],
    ]);
    expect(radio("Help improve Tavlore").checked).toBe(true);
    expect(screen.getByText("Version 4.8.1").className).toBe("settings-version");
  });

  it("stores the edited record first and switches usage data after it, then closes", async () => {
    const fake = settingsShell();
    const onClose = vi.fn();
    render(<SettingsDialog isOpen onClose={onClose} />);
    await screen.findByText("Paragraphs");
    fireEvent.click(radio("Insert soft breaks at 80 characters"));
    fireEvent.click(radio("Preserve HTML content"));
    fireEvent.change(screen.getByLabelText("Subdirectory for images"), { target: { value: " ../pics " } });
    fireEvent.change(screen.getByLabelText("Citation style"), { target: { value: "" } });
    fireEvent.click(radio("Help improve Tavlore"));
    fireEvent.click(button("Save"));
    await waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
    const saves = fake.calls.filter((c) => c.command.startsWith("s"));
    expect(saves).toEqual([
      { command: "save_settings", args: { settings: { ...STORED, wrap_paragraphs: "Enabled", preserve_html: "Disabled", media_path: " ../pics ", citation_style: "" } } },
      { command: "set_telemetry_enabled", args: { enabled: false } },
    ]);
  });

  it("sends an unknown stored value back unchanged and selects no button for it", async () => {
    const fake = settingsShell({ ...STORED, wrap_paragraphs: "Sometimes" });
    render(<SettingsDialog isOpen onClose={() => undefined} />);
    await screen.findByText("Paragraphs");
    expect(radio("Keep paragraphs on single line").checked).toBe(false);
    expect(radio("Insert soft breaks at 80 characters").checked).toBe(false);
    fireEvent.click(button("Save"));
    await waitFor(() => expect(fake.callsOf("save_settings")).toHaveLength(1));
    expect((fake.callsOf("save_settings")[0].args.settings as Settings).wrap_paragraphs).toBe("Sometimes");
  });

  it("alerts a failed store, keeps usage data as it was and stays open with the choices", async () => {
    const fake = settingsShell();
    const reply = deferred<null>();
    fake.on("save_settings", () => reply.promise);
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    const onClose = vi.fn();
    render(<SettingsDialog isOpen onClose={onClose} />);
    await screen.findByText("Paragraphs");
    fireEvent.click(radio("Separate list items by empty line"));
    fireEvent.click(button("Save"));
    expect(button("Saving...").disabled).toBe(true);
    await act(async () => reply.reject("Failed to write preference wrap_paragraphs"));
    expect(alert).toHaveBeenCalledWith("Failed to save settings: Failed to write preference wrap_paragraphs");
    expect(console.error).toHaveBeenCalledWith("Failed to save settings:", "Failed to write preference wrap_paragraphs");
    expect(fake.commands()).not.toContain("set_telemetry_enabled");
    expect(onClose).not.toHaveBeenCalled();
    expect(button("Save").disabled).toBe(false);
    expect(radio("Separate list items by empty line").checked).toBe(true);
  });

  it("alerts a failed usage-data switch after the store", async () => {
    settingsShell().on("set_telemetry_enabled", () => Promise.reject(new Error("busy")));
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    const onClose = vi.fn();
    render(<SettingsDialog isOpen onClose={onClose} />);
    await screen.findByText("Paragraphs");
    fireEvent.click(button("Save"));
    await waitFor(() => expect(alert).toHaveBeenCalledWith("Failed to save settings: Error: busy"));
    expect(onClose).not.toHaveBeenCalled();
  });

  it("loads the stored values again on every opening and asks for the version until it has one", async () => {
    const fake = settingsShell();
    const versions = [Promise.reject("no version"), "4.8.1"];
    fake.on("plugin:app|version", () => versions.shift());
    const { rerender } = render(<SettingsDialog isOpen onClose={() => undefined} />);
    await screen.findByText("Paragraphs");
    expect(document.querySelector(".settings-version")).toBeNull();
    fireEvent.click(radio("Insert soft breaks at 80 characters"));
    rerender(<SettingsDialog isOpen={false} onClose={() => undefined} />);
    expect(document.querySelector(".settings-dialog")).toBeNull();
    rerender(<SettingsDialog isOpen onClose={() => undefined} />);
    await screen.findByText("Version 4.8.1");
    await waitFor(() => expect(radio("Keep paragraphs on single line").checked).toBe(true));
    rerender(<SettingsDialog isOpen={false} onClose={() => undefined} />);
    rerender(<SettingsDialog isOpen onClose={() => undefined} />);
    expect(fake.callsOf("get_settings")).toHaveLength(3);
    expect(fake.callsOf("plugin:app|version")).toHaveLength(2);
  });

  it("opens again at once on the values last stored, without a cancelled change, then on the store's", async () => {
    const fake = settingsShell();
    const { rerender } = render(<SettingsDialog isOpen onClose={() => undefined} />);
    await screen.findByText("Paragraphs");
    fireEvent.click(radio("Insert soft breaks at 80 characters"));
    rerender(<SettingsDialog isOpen={false} onClose={() => undefined} />);
    const reload = deferred<Settings>();
    fake.on("get_settings", () => reload.promise);
    rerender(<SettingsDialog isOpen onClose={() => undefined} />);
    expect(document.querySelector(".settings-loading")).toBeNull();
    expect(radio("Keep paragraphs on single line").checked).toBe(true);
    expect(radio("No empty line between list items").checked).toBe(true);
    await act(async () => reload.resolve({ ...STORED, lists_style: "Loose" }));
    expect(radio("Separate list items by empty line").checked).toBe(true);
  });

  it("closes on Cancel, Escape and the backdrop without storing", async () => {
    const fake = settingsShell();
    const onClose = vi.fn();
    render(<SettingsDialog isOpen onClose={onClose} />);
    await screen.findByText("Paragraphs");
    fireEvent.click(button("Cancel"));
    escape();
    fireEvent.click(document.querySelector(".settings-dialog-backdrop")!);
    fireEvent.click(document.querySelector(".settings-dialog-content")!);
    expect(onClose).toHaveBeenCalledTimes(3);
    expect(fake.commands()).not.toContain("save_settings");
  });
});

describe("the about dialog", () => {
  function aboutShell() {
    return new FakeShell().install().on("plugin:app|version", () => "4.8.1");
  }

  it("asks for the acknowledgments on opening and shows Loading... until they arrive", async () => {
    const text = deferred<string>();
    const fake = aboutShell().on("get_acknowledgments", () => text.promise);
    const onClose = vi.fn();
    render(<AboutDialog isOpen onClose={onClose} />);
    expect(fake.commands()).toContain("get_acknowledgments");
    expect(screen.getByRole("heading", { level: 2 }).textContent).toBe("About Tavlore");
    expect(await screen.findByText("Version 4.8.1")).toBeTruthy();
    expect((screen.getByAltText("Tavlore") as HTMLImageElement).getAttribute("src")).toMatch(/icon\.png$/);
    expect(screen.getByText("Markdown and Word document converter").className).toBe("about-description");
    fireEvent.click(button("View Open Source Acknowledgments"));
    expect(screen.getByRole("heading", { level: 2 }).textContent).toBe("Acknowledgments");
    expect(document.querySelector(".about-dialog")!.className).toBe("about-dialog about-dialog-expanded");
    expect(document.querySelector(".acknowledgments-loading")!.textContent).toBe("Loading...");
    await act(async () => text.resolve("React — MIT\nKaTeX — MIT"));
    expect(document.querySelector("pre.acknowledgments-text")!.textContent).toBe("React — MIT\nKaTeX — MIT");
    escape();
    expect(screen.getByRole("heading", { level: 2 }).textContent).toBe("About Tavlore");
    expect(onClose).not.toHaveBeenCalled();
    escape();
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("shows a failure in place of the text and never asks again", async () => {
    const fake = aboutShell().on("get_acknowledgments", () => Promise.reject("Failed to read acknowledgments"));
    const { rerender } = render(<AboutDialog isOpen onClose={() => undefined} />);
    fireEvent.click(button("View Open Source Acknowledgments"));
    expect((await screen.findByText("Failed to read acknowledgments")).className).toBe("acknowledgments-error");
    fireEvent.click(document.querySelector(".about-dialog-backdrop")!);
    expect(screen.getByRole("heading", { level: 2 }).textContent).toBe("About Tavlore");
    fireEvent.click(button("View Open Source Acknowledgments"));
    fireEvent.click(button("Back"));
    rerender(<AboutDialog isOpen={false} onClose={() => undefined} />);
    rerender(<AboutDialog isOpen onClose={() => undefined} />);
    expect(fake.callsOf("get_acknowledgments")).toHaveLength(1);
    expect(fake.callsOf("plugin:app|version")).toHaveLength(1);
  });

  it("closes from the information view with Close and the backdrop", () => {
    aboutShell().on("get_acknowledgments", () => "t");
    const onClose = vi.fn();
    render(<AboutDialog isOpen onClose={onClose} />);
    fireEvent.click(button("Close"));
    fireEvent.click(document.querySelector(".about-dialog-backdrop")!);
    fireEvent.click(document.querySelector(".about-info")!);
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});

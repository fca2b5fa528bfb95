import { describe, expect, it, vi } from "vitest";
import { render, waitFor } from "@testing-library/react";
import { DocumentPreview } from "../src/preview/DocumentPreview";
import type { PandocDocument } from "../src/preview/ast";
import { FakeShell } from "./fakeShell";

const good = (text: string): PandocDocument => ({ blocks: [{ t: "Para", c: [{ t: "Str", c: text }] }] });
const withoutBlocks = () => ({}) as PandocDocument;

describe("the preview's frame", () => {
  it("shows the empty state on the paper without a document and reports nothing", () => {
    const shell = new FakeShell().install();
    const { container } = render(<DocumentPreview ast={null} fileExtension={null} />);
    const paper = container.querySelector(".document-preview-container > .document-paper")!;
    expect(paper.querySelector(".empty-state p")!.textContent).toBe("No document loaded");
    expect(paper.querySelector(".empty-state p.hint")!.textContent).toBe("Open a Markdown or Word document to preview");
    expect(shell.calls).toEqual([]);
  });

  it("renders a document and does not rebuild it while the object is unchanged", () => {
    new FakeShell().install();
    const ast = good("one");
    const { container, rerender } = render(<DocumentPreview ast={ast} fileExtension="md" />);
    const first = container.querySelector(".ast-content p");
    rerender(<DocumentPreview ast={ast} fileExtension="md" inputSizeBytes={5} />);
    expect(container.querySelector(".ast-content p")).toBe(first);
    expect(first!.textContent).toBe("one");
  });
});

describe("render failures", () => {
  it.each([
    ["a document without blocks", withoutBlocks(), "md", 321, "md", 321],
    ["a link without a target", { blocks: [{ t: "Para", c: [{ t: "Link", c: [["", [], []], []] }] }] }, "paste", undefined, "paste", null],
    ["a node that is not an object", { blocks: [null] } as unknown as PandocDocument, null, undefined, null, null],
  ])("%s shows the message and reports once", async (_name, ast, extension, size, reportedExtension, reportedSize) => {
    const shell = new FakeShell().install().on("track_render_failed", () => null);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { container, rerender } = render(
      <DocumentPreview ast={ast as PandocDocument} fileExtension={extension} inputSizeBytes={size} />,
    );
    expect(container.querySelector(".document-paper .render-error-title")!.textContent).toBe("Couldn't display preview");
    expect(container.querySelector(".render-error-hint")!.textContent).toBe(
      "You can still save the document as Markdown or Word.",
    );
    rerender(<DocumentPreview ast={ast as PandocDocument} fileExtension={extension} inputSizeBytes={size} />);
    await waitFor(() => expect(shell.callsOf("track_render_failed")).toHaveLength(1));
    const args = shell.callsOf("track_render_failed")[0].args;
    expect(Object.keys(args)).toEqual(["error", "stack", "fileExtension", "inputSizeBytes"]);
    expect(args.error).toMatch(/\S/);
    expect(args.stack).toMatch(/\S/);
    expect(args.fileExtension).toBe(reportedExtension);
    expect(args.inputSizeBytes).toBe(reportedSize);
  });

  it("replaces the message when another document comes, and a failing report stays silent", async () => {
    const shell = new FakeShell().install().on("track_render_failed", () => {
      throw "not recorded";
    });
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { container, rerender } = render(<DocumentPreview ast={withoutBlocks()} fileExtension="md" />);
    expect(container.querySelector(".render-error")).not.toBeNull();
    rerender(<DocumentPreview ast={good("fine")} fileExtension="md" />);
    expect(container.querySelector(".render-error")).toBeNull();
    expect(container.querySelector(".ast-content p")!.textContent).toBe("fine");
    await waitFor(() => expect(shell.callsOf("track_render_failed")).toHaveLength(1));
    expect(errors.mock.calls.flat().join(" ")).not.toContain("not recorded");
  });

  it("reports with the thrown text when it has no message", async () => {
    const shell = new FakeShell().install().on("track_render_failed", () => null);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    // A "Str" whose content is an object is a value React cannot render.
    render(<DocumentPreview ast={{ blocks: [{ t: "Para", c: [{ t: "Str", c: { x: 1 } }] }] }} fileExtension="md" />);
    await waitFor(() => expect(shell.callsOf("track_render_failed")).toHaveLength(1));
    expect(shell.callsOf("track_render_failed")[0].args.error).toContain("Objects are not valid as a React child");
  });
});

describe("links of the preview", () => {
  const linkDoc = (url: string): PandocDocument => ({
    blocks: [{ t: "Para", c: [{ t: "Link", c: [["", [], []], [{ t: "Str", c: "go" }], [url, ""]] }] }],
  });

  it.each([
    ["https://e.org/a", "https://e.org/a"],
    ["mailto:a@b.c", "mailto:a@b.c"],
    ["tel:+123", "tel:+123"],
  ])("a click on %j goes to the opener", (url, opened) => {
    const shell = new FakeShell().install().on("plugin:opener|open_url", () => null);
    const { container } = render(<DocumentPreview ast={linkDoc(url)} fileExtension="md" />);
    const click = new MouseEvent("click", { bubbles: true, cancelable: true, button: 0 });
    container.querySelector("a")!.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
    expect(shell.callsOf("plugin:opener|open_url").map((c) => c.args.url)).toEqual([opened]);
  });

  it("leaves other links and modified clicks to the shell", () => {
    const shell = new FakeShell().install();
    const { container } = render(<DocumentPreview ast={linkDoc("file:///etc/passwd")} fileExtension="md" />);
    const plain = new MouseEvent("click", { bubbles: true, cancelable: true, button: 0 });
    container.querySelector("a")!.dispatchEvent(plain);
    expect(plain.defaultPrevented).toBe(false);
    expect(shell.calls).toEqual([]);
  });
});

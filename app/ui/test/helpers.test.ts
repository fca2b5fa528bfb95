import { describe, expect, it } from "vitest";
import { baseName, fileExtensionOf, folderOf } from "../src/paths";
import { normalizeError } from "../src/errors";
import { isRemoteUrl, imageAltText } from "../src/preview/inlines";
import { hasRtlChar } from "../src/preview/rtl";
import { trustMathCommand } from "../src/preview/math";
import { TypesetCache } from "../src/preview/context";
import { errorReportUrl } from "../src/dialogs/ErrorDialog";

describe("path rules", () => {
  it.each([
    ["/a/b/Doc.md", "Doc.md", "/a/b"],
    ["/Doc.md", "Doc.md", "/"],
    ["C:\\Doc.md", "Doc.md", "C:\\"],
    ["C:\\x\\y/Doc.md", "Doc.md", "C:\\x\\y"],
    ["a\\b/c\\Doc.md", "Doc.md", "a\\b/c"],
    ["Doc.md", "Doc.md", "."],
    ["/x/y/", "", "/x/y"],
  ])("%s has base name %j and folder %j", (path, base, folder) => {
    expect(baseName(path)).toBe(base);
    expect(folderOf(path)).toBe(folder);
  });

  it.each([
    ["", "", null],
    ["Pasted Content", "", "paste"],
    ["Report.DOCX", "/a/Report.DOCX", "docx"],
    ["archive.tar.gz", "/a/archive.tar.gz", "gz"],
    ["notes", "/a/notes", null],
    ["notes.", "/a/notes.", null],
    ["x", "/a.b/notes", null],
    ["x", "C:\\docs\\.bashrc", "bashrc"],
  ])("name %j, path %j has extension %j", (name, path, extension) => {
    expect(fileExtensionOf(name, path)).toBe(extension);
  });
});

describe("normalizeError", () => {
  const fallback = "Failed to open file.";
  it.each([
    ["a user error", { category: "file-not-found", message: "Gone" }, { message: "Gone", category: "file-not-found" }],
    ["a non-text message", { category: "file-locked", message: 5 }, { message: fallback, category: "file-locked" }],
    ["a non-text category", { category: null, message: "m" }, { message: "m", category: "unknown" }],
    ["a bare text", "Command x not found", { message: "Command x not found", category: "unknown" }],
    ["an exception", new SyntaxError("bad JSON"), { message: "SyntaxError: bad JSON", category: "unknown" }],
    ["null", null, { message: fallback, category: "unknown" }],
    ["undefined", undefined, { message: fallback, category: "unknown" }],
    ["false", false, { message: fallback, category: "unknown" }],
    ["zero", 0, { message: fallback, category: "unknown" }],
    ["empty text", "", { message: fallback, category: "unknown" }],
    ["a number", 42, { message: "42", category: "unknown" }],
    ["an object without text form", Object.create(null), { message: "[object Object]", category: "unknown" }],
  ])("%s", (_name, failure, expected) => {
    expect(normalizeError(failure, fallback)).toEqual(expected);
  });
});

describe("remote image addresses", () => {
  it.each([
    ["http://example.com/a.png", true],
    ["https://example.com/a.png", true],
    ["HTTP://EXAMPLE.COM/A.PNG", true],
    ["HtTpS://example.com/a.png", true],
    ["//example.com/a.png", true],
    ["\\\\example.com/a.png", true],
    ["  https://example.com/a.png", true],
    ["ht\ttps://example.com/a.png", true],
    ["https:example.com/a.png", true],
    ["data:image/png;base64,iVBORw0KGgo=", false],
    ["images/a.png", false],
    ["/home/me/a.png", false],
    ["httpdocs/a.png", false],
    ["", false],
  ])("%j is remote: %s", (url, remote) => {
    expect(isRemoteUrl(url)).toBe(remote);
  });

  it("builds alt text from the Str inlines standing directly in the description", () => {
    const description = [
      { t: "Str", c: "A" },
      { t: "Space" },
      { t: "Str", c: "cat" },
      { t: "Emph", c: [{ t: "Str", c: "hidden" }] },
    ];
    expect(imageAltText(description)).toBe("Acat");
  });
});

describe("right-to-left characters", () => {
  it.each([
    ["English", false],
    ["English \u0627", true],
    ["\u05D0", true],
    ["\u08FF", true],
    ["\u0900", false],
    ["\uFB1D", true],
    ["\uFDFF", true],
    ["\uFE00", false],
    ["\uFE70", true],
    ["zero width \uFEFF", true],
    ["\u{10900}", false],
    ["", false],
  ])("%j: %s", (text, rtl) => {
    expect(hasRtlChar(text)).toBe(rtl);
  });
});

describe("formula trust", () => {
  it.each([
    ["\\href", "https", true],
    ["\\href", "http", true],
    ["\\url", "mailto", true],
    ["\\href", "javascript", false],
    ["\\href", "ftp", false],
    ["\\href", "_relative", false],
    ["\\href", undefined, false],
    ["\\includegraphics", "https", false],
    ["\\htmlClass", undefined, false],
    ["\\htmlId", undefined, false],
    ["\\htmlStyle", undefined, false],
    ["\\htmlData", undefined, false],
  ])("%s with protocol %j: %s", (command, protocol, trusted) => {
    expect(trustMathCommand({ command, protocol })).toBe(trusted);
  });
});

describe("typeset formulas", () => {
  // Each step sets or gets a key; after it, the keys the cache holds.
  it.each([
    ["fill to the budget", [["a", 4], ["b", 4], ["c", 2]], ["a", "b", "c"]],
    ["the oldest go first", [["a", 4], ["b", 4], ["c", 4]], ["b", "c"]],
    ["a use makes a formula the newest", [["a", 4], ["b", 4], ["a"], ["c", 4]], ["a", "c"]],
    ["as many go as make room", [["a", 2], ["b", 2], ["c", 2], ["d", 8]], ["c", "d"]],
    ["one over the budget is not kept and keeps the rest", [["a", 4], ["b", 11]], ["a"]],
    ["one set again counts once", [["a", 4], ["a", 6], ["b", 4]], ["a", "b"]],
  ] as [string, [string, number?][], string[]][])("%s", (_, steps, held) => {
    const cache = new TypesetCache(10);
    for (const [key, length] of steps) {
      if (length === undefined) expect(cache.get(key)).toBeDefined();
      else cache.set(key, key.repeat(length));
    }
    expect(["a", "b", "c", "d"].filter((key) => cache.get(key) !== undefined)).toEqual(held);
  });

  it("gives back the markup it was given", () => {
    const cache = new TypesetCache(10);
    cache.set("a", "<b>x</b>");
    expect(cache.get("a")).toBe("<b>x</b>");
  });
});

describe("error report address", () => {
  it.each([
    ["Failed to open file.", "message=Failed+to+open+file.&version=desktop"],
    ["a&b=c ü/?", "message=a%26b%3Dc+%C3%BC%2F%3F&version=desktop"],
  ])("%j", (message, query) => {
    const url = new URL(errorReportUrl(message));
    expect(url.protocol).toBe("https:");
    expect(url.pathname).toBe("/error/");
    expect(url.search).toBe(`?${query}`);
  });
});

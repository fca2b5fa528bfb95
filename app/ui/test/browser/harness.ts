// Serves the built page from dist/ on the loopback interface and drives
// Debian's Chromium through playwright-core, with a scripted stand-in for the
// shell's entry object.
import { createServer, type Server } from "node:http";
import { existsSync, mkdirSync, readFileSync, statSync } from "node:fs";
import { extname, join, normalize, resolve } from "node:path";
import type { AddressInfo } from "node:net";
import { chromium, type Browser, type Page } from "playwright-core";

export const UI_DIR = resolve(import.meta.dirname, "../..");
export const DIST = join(UI_DIR, "dist");
// Screenshots and bench figures; scripts/test-ui keeps them under the build folder.
export const RESULTS = process.env.TAVLORE_UI_RESULTS ? resolve(process.env.TAVLORE_UI_RESULTS) : join(UI_DIR, "test-results");
export const CHROMIUM = process.env.CHROMIUM_PATH || "/usr/bin/chromium";
export const available = existsSync(CHROMIUM) && existsSync(join(DIST, "index.html"));

const TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".woff2": "font/woff2",
  ".woff": "font/woff",
  ".ttf": "font/ttf",
};

export interface StaticServer {
  origin: string;
  requested: string[];
  close(): Promise<void>;
}

// Serves dist/, and the extra texts under their paths.
export async function serveDist(extra: Record<string, string> = {}): Promise<StaticServer> {
  const requested: string[] = [];
  const server: Server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? "/", "http://x").pathname);
    requested.push(path);
    if (Object.hasOwn(extra, path)) {
      response.writeHead(200, { "Content-Type": "application/json" });
      response.end(extra[path]);
      return;
    }
    const file = normalize(join(DIST, path === "/" ? "index.html" : path));
    if (!file.startsWith(DIST) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream" });
    response.end(readFileSync(file));
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://127.0.0.1:${port}`,
    requested,
    close: () => new Promise((done) => server.close(() => done())),
  };
}

export function launch(): Promise<Browser> {
  return chromium.launch({
    executablePath: CHROMIUM,
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
    ],
  });
}

// The stand-in entry object. Each command answers from `window.__answers`
// ({ value } or { failure }; with `astJsonFrom`, the value is an object whose
// "ast_json" is fetched from that address, so that a large document reaches
// the page as a page's load does, not through the driver); events are
// listened for as the shell does and sent with `window.__emit`; every
// invocation lands in `window.__calls`.
function shellStub() {
  type Answer = { value?: unknown; failure?: unknown; astJsonFrom?: string };
  const w = window as unknown as {
    __answers: Record<string, Answer>;
    __calls: { command: string; args: Record<string, unknown> }[];
    __emit: (event: string, payload: unknown) => void;
    __TAVLORE__: unknown;
  };
  const callbacks = new Map<number, (message: unknown) => void>();
  const listeners: { event: string; handler: number; id: number }[] = [];
  let next = 1;
  w.__answers = {};
  w.__calls = [];
  w.__emit = (event, payload) => {
    for (const l of listeners.filter((x) => x.event === event)) callbacks.get(l.handler)?.({ event, id: l.id, payload });
  };
  w.__TAVLORE__ = {
    invoke(command: string, args: Record<string, unknown> = {}) {
      w.__calls.push({ command, args });
      if (command === "plugin:event|listen") {
        const id = next++;
        listeners.push({ event: args.event as string, handler: args.handler as number, id });
        return Promise.resolve(id);
      }
      const answer = w.__answers[command];
      if (!answer) return Promise.reject(`Command ${command} not found`);
      if (answer.astJsonFrom !== undefined) {
        return fetch(answer.astJsonFrom)
          .then((response) => response.text())
          .then((text) => ({ ...(answer.value as object), ast_json: text }));
      }
      return "failure" in answer ? Promise.reject(answer.failure) : Promise.resolve(answer.value ?? null);
    },
    transformCallback(callback: (message: unknown) => void) {
      const id = next++;
      callbacks.set(id, callback);
      return id;
    },
    unregisterCallback(id: number) {
      callbacks.delete(id);
    },
  };
}

export interface Opened {
  page: Page;
  consoleErrors: string[];
}

export async function openPage(browser: Browser, origin: string, options: Parameters<Browser["newPage"]>[0] = {}): Promise<Opened> {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 }, ...options });
  const consoleErrors: string[] = [];
  page.on("console", (message) => {
    if (message.type() === "error") consoleErrors.push(message.text());
  });
  page.on("pageerror", (error) => consoleErrors.push(String(error)));
  await page.addInitScript(shellStub);
  await page.goto(`${origin}/`);
  await page.waitForFunction(() =>
    (window as unknown as { __calls: { command: string }[] }).__calls.some((c) => c.command === "frontend_ready"),
  );
  return { page, consoleErrors };
}

export async function answer(page: Page, command: string, reply: { value?: unknown; failure?: unknown; astJsonFrom?: string }) {
  await page.evaluate(([c, r]) => {
    (window as unknown as { __answers: Record<string, unknown> }).__answers[c as string] = r;
  }, [command, reply] as const);
}

export async function calls(page: Page, command: string): Promise<Record<string, unknown>[]> {
  return page.evaluate(
    (c) =>
      (window as unknown as { __calls: { command: string; args: Record<string, unknown> }[] }).__calls
        .filter((x) => x.command === c)
        .map((x) => x.args),
    command,
  );
}

// Opens a document the way the application sends one: an "open-file" event
// answered by "open_file_path".
export async function showDocument(page: Page, document: unknown, filePath = "/docs/rich.md") {
  const astJson = typeof document === "string" ? document : JSON.stringify(document);
  await answer(page, "open_file_path", {
    value: { ast_json: astJson, file_name: filePath.split("/").pop(), file_path: filePath },
  });
  await page.evaluate((path) => (window as unknown as { __emit: (e: string, p: unknown) => void }).__emit("open-file", path), filePath);
}

export function resultPath(name: string): string {
  mkdirSync(RESULTS, { recursive: true });
  return join(RESULTS, name);
}

// The runs of a document's blocks as the application sends them, 100 blocks
// and then 500 each, served under /runs/0.json, /runs/1.json, ...
export function servedRuns(documentJson: string): Record<string, string> {
  const blocks = (JSON.parse(documentJson) as { blocks: unknown[] }).blocks;
  const served: Record<string, string> = {};
  for (let at = 0, size = 100, run = 0; at < blocks.length; at += size, size = 500, run++) {
    served[`/runs/${run}.json`] = JSON.stringify(blocks.slice(at, at + size));
  }
  return served;
}

// Has the stand-in shell answer every "open_file_path" as the application
// does for an open the page numbers: the `count` runs of servedRuns, fetched
// past the driver, sent as "document-blocks" events, and only then the answer
// without them. With `pauseAfter`, the stand-in waits after that run for two
// frames of the page and notes whether its first text was on show by then,
// in `window.__shownAfterRun`.
export async function streamOpens(page: Page, count: number, pauseAfter = -1) {
  await page.evaluate(
    ([runs, pause]) => {
      type Invoke = (command: string, args: Record<string, unknown>) => Promise<unknown>;
      const w = window as unknown as {
        __TAVLORE__: { invoke: Invoke };
        __emit: (event: string, payload: unknown) => void;
        __shownAfterRun: { run: number; shown: boolean }[];
      };
      const invoke = w.__TAVLORE__.invoke;
      const frame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done)));
      w.__shownAfterRun = [];
      w.__TAVLORE__.invoke = async (command, args) => {
        if (command !== "open_file_path") return invoke(command, args);
        for (let run = 0; run < runs; run++) {
          const blocks = await (await fetch(`/runs/${run}.json`)).text();
          w.__emit("document-blocks", { stream: args.stream, run, blocks });
          if (run !== pause) continue;
          await frame();
          await frame();
          const first = document.querySelector(".ast-content .ast-chunk > *");
          w.__shownAfterRun.push({ run, shown: first !== null && first.getBoundingClientRect().height > 0 });
        }
        return { stream: args.stream, runs, file_name: String(args.path).split("/").pop(), file_path: args.path };
      };
    },
    [count, pauseAfter] as const,
  );
}

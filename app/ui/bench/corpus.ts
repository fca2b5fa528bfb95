// The generated benchmark document as Pandoc JSON: the ~N byte Markdown corpus
// made with the C++ build's bench tools (build/bench/corpus_gen and
// markdown_json, BENCH_BUILD_DIR naming another build), or the file named by
// PREVIEW_BENCH_JSON; null when neither is there.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { UI_DIR } from "../test/browser/harness";

const BENCH_TOOLS = resolve(UI_DIR, process.env.BENCH_BUILD_DIR ?? "../../build", "bench");

export function corpusJson(bytes: number): string | null {
  if (process.env.PREVIEW_BENCH_JSON) return readFileSync(process.env.PREVIEW_BENCH_JSON, "utf8");
  const generate = join(BENCH_TOOLS, "corpus_gen");
  const toJson = join(BENCH_TOOLS, "markdown_json");
  if (!existsSync(generate) || !existsSync(toJson)) return null;
  const markdown = join(mkdtempSync(join(tmpdir(), "preview-bench-")), "corpus.md");
  execFileSync(generate, ["--markdown", markdown, String(bytes)]);
  return execFileSync(toJson, [markdown], { maxBuffer: 1 << 30 }).toString("utf8");
}


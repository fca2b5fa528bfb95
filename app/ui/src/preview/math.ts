import katex from "katex";

// Only links may pass KaTeX's trust decision, and only to web and mail
// addresses. Images, classes, ids, styles and data attributes stay untrusted:
// they would fetch from the network or restyle the page.
const TRUSTED_COMMANDS = new Set(["\\href", "\\url"]);
const TRUSTED_PROTOCOLS = new Set(["http", "https", "mailto"]);

export function trustMathCommand(context: { command: string; protocol?: string }): boolean {
  return TRUSTED_COMMANDS.has(context.command) && TRUSTED_PROTOCOLS.has(context.protocol ?? "");
}

export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (ch) => `&#${ch.charCodeAt(0)};`);
}

// KaTeX's markup for one formula. TeX it cannot parse comes back as its own
// "katex-error" element; any other failure shows the source as text.
export function renderMath(tex: string, displayMode: boolean): string {
  try {
    return katex.renderToString(tex, { displayMode, throwOnError: false, trust: trustMathCommand });
  } catch {
    return `<span class="math-error">${escapeHtml(tex)}</span>`;
  }
}

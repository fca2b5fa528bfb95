import { defineConfig, type Plugin } from "vite";
import react from "@vitejs/plugin-react";

// The policy the shell serves the page with. The built page carries it as
// well, so the browser tests run the page under the same rules (no inline
// script, no eval, nothing fetched from the network).
export const CONTENT_SECURITY_POLICY =
  "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; " +
  "font-src 'self' data:; connect-src 'none'; object-src 'none'; base-uri 'none'";

function contentSecurityPolicy(): Plugin {
  const charset = '<meta charset="UTF-8" />';
  const policy = `<meta http-equiv="Content-Security-Policy" content="${CONTENT_SECURITY_POLICY}" />`;
  return {
    name: "tavlore-content-security-policy",
    apply: "build",
    // Right after the character set, before anything the policy governs.
    transformIndexHtml: (html) => html.replace(charset, `${charset}\n    ${policy}`),
  };
}

export default defineConfig({
  // Relative asset paths: the shell serves the files from its own origin.
  base: "./",
  plugins: [react(), contentSecurityPolicy()],
  build: {
    outDir: "dist",
    // One script and one stylesheet.
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
    // React, KaTeX and the page make one script of about 500 kB.
    chunkSizeWarningLimit: 1024,
  },
  test: {
    environment: "jsdom",
    include: ["test/*.test.{ts,tsx}"],
    setupFiles: ["test/setup.ts"],
    // Generous limits that only catch a hang: on a loaded machine the first
    // render of a file alone can take several seconds.
    testTimeout: 60_000,
    hookTimeout: 60_000,
    // Two workers: each must start within the runner's fixed minute, which a
    // worker per core (each setting up its own jsdom) misses on a loaded machine.
    maxWorkers: 2,
  },
});

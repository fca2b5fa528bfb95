import { defineConfig } from "vitest/config";

// The page's browser tests: Debian's Chromium, driven by playwright-core,
// against the built page in dist/ (run `npm run build` first).
export default defineConfig({
  test: {
    environment: "node",
    include: ["test/browser/*.test.ts"],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});

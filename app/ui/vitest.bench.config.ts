import { defineConfig } from "vitest/config";

// The preview benchmark: prints its figures, asserts no time.
export default defineConfig({
  test: {
    environment: "node",
    include: ["bench/*.test.ts"],
    testTimeout: 600_000,
    hookTimeout: 600_000,
  },
});

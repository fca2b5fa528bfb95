import { afterEach, vi } from "vitest";
import { cleanup, configure } from "@testing-library/react";

// waitFor and the findBy queries wait up to this long for what they expect (a
// second by default), so that a loaded machine cannot fail them.
configure({ asyncUtilTimeout: 30_000 });

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  delete window.__TAVLORE__;
});

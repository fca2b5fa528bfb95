// The record a failure is shown with, shaped like the application's user error.
export interface PageError {
  message: string;
  category: string;
}

// The text form of any failure value: a text unchanged, an exception as
// "Name: message", anything else as its string conversion.
export function textOf(failure: unknown): string {
  if (typeof failure === "string") return failure;
  try {
    return String(failure);
  } catch {
    return Object.prototype.toString.call(failure);
  }
}

export function normalizeError(failure: unknown, fallback: string): PageError {
  if (typeof failure === "object" && failure !== null && "message" in failure && "category" in failure) {
    const { message, category } = failure as { message: unknown; category: unknown };
    return {
      message: typeof message === "string" ? message : fallback,
      category: typeof category === "string" ? category : "unknown",
    };
  }
  if (!failure) return { message: fallback, category: "unknown" };
  return { message: textOf(failure), category: "unknown" };
}

// The page's only door to the application. The window shell injects its entry
// object as `window.__TAVLORE__` before any page script runs:
//
//   invoke(command, args) -> Promise   resolves with the command's value,
//                                      rejects with its failure value
//   transformCallback(fn, once) -> id  registers a function the shell may call
//                                      by id (event delivery)
//   unregisterCallback(id)             forgets such a function
//
// Events are subscribed with "plugin:event|listen" naming a registered
// callback, which then receives { event, id, payload } for every event, and
// removed with "plugin:event|unlisten". A callback that returns a promise
// holds the events after it back until the promise has settled. Nothing else
// in the page touches the entry object.

export type Unlisten = () => void;

interface ShellEntry {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  transformCallback(callback: (message: unknown) => unknown, once?: boolean): number;
  unregisterCallback(id: number): void;
}

interface EventMessage {
  event: string;
  id: number;
  payload: unknown;
}

declare global {
  interface Window {
    __TAVLORE__?: ShellEntry;
  }
}

function entry(): ShellEntry {
  const found = window.__TAVLORE__;
  if (!found) throw new Error("The application bridge is not available.");
  return found;
}

export function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return entry().invoke(command, args) as Promise<T>;
  } catch (failure) {
    return Promise.reject(failure);
  }
}

// Resolves once the shell has registered the subscription, with the function
// that removes it again. The shell hands the next events on once the
// handler's promise, when it returns one, has settled.
export async function listen<T = unknown>(event: string, handler: (payload: T) => void | Promise<void>): Promise<Unlisten> {
  const shell = entry();
  const callbackId = shell.transformCallback((message) => handler((message as EventMessage).payload as T));
  let eventId: unknown;
  try {
    eventId = await invoke("plugin:event|listen", { event, target: { kind: "Any" }, handler: callbackId });
  } catch (failure) {
    shell.unregisterCallback(callbackId);
    throw failure;
  }
  return () => {
    shell.unregisterCallback(callbackId);
    invoke("plugin:event|unlisten", { event, eventId }).catch(() => undefined);
  };
}

export function readClipboardText(): Promise<string | null> {
  return invoke<string | null>("plugin:clipboard-manager|read_text");
}

export function getVersion(): Promise<string> {
  return invoke<string>("plugin:app|version");
}

// Hands a link to the system's default handler; the result is not awaited.
export function openUrl(url: string): void {
  invoke("plugin:opener|open_url", { url }).catch((failure) => console.error("Failed to open link:", failure));
}

// A scriptable stand-in for the shell's entry object: every command is
// answered by a handler of the test (or fails with "Command … not found"),
// every call is recorded, and events reach the page's listeners.

type Handler = (args: Record<string, unknown>) => unknown;

export interface Call {
  command: string;
  args: Record<string, unknown>;
}

export class FakeShell {
  calls: Call[] = [];
  handlers = new Map<string, Handler>();
  private callbacks = new Map<number, (message: unknown) => unknown>();
  private listeners: { event: string; handler: number; eventId: number }[] = [];
  private nextId = 1;

  constructor() {
    this.handlers.set("plugin:event|listen", (args) => {
      const eventId = this.nextId++;
      this.listeners.push({ event: args.event as string, handler: args.handler as number, eventId });
      return eventId;
    });
    this.handlers.set("plugin:event|unlisten", (args) => {
      this.listeners = this.listeners.filter((l) => l.eventId !== args.eventId);
      return null;
    });
  }

  on(command: string, handler: Handler): this {
    this.handlers.set(command, handler);
    return this;
  }

  install(): this {
    window.__TAVLORE__ = {
      invoke: async (command, args = {}) => {
        this.calls.push({ command, args });
        const handler = this.handlers.get(command);
        if (!handler) throw `Command ${command} not found`;
        return handler(args);
      },
      transformCallback: (callback) => {
        const id = this.nextId++;
        this.callbacks.set(id, callback);
        return id;
      },
      unregisterCallback: (id) => {
        this.callbacks.delete(id);
      },
    };
    return this;
  }

  // What each listener's callback returned.
  emit(event: string, payload: unknown): unknown[] {
    return this.listeners.filter((x) => x.event === event).map((l) => this.callbacks.get(l.handler)?.({ event, id: l.eventId, payload }));
  }

  listenedEvents(): string[] {
    return this.listeners.map((l) => l.event);
  }

  commands(): string[] {
    return this.calls.map((c) => c.command);
  }

  callsOf(command: string): Call[] {
    return this.calls.filter((c) => c.command === command);
  }
}

// A promise the test settles by hand.
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (failure: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

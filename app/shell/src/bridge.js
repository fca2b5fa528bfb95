// Injected by the window shell at document start into the top frame of the
// embedded page, and nowhere else. Defines the page's entry object,
// window.__TAVLORE__:
//   invoke(command, args)         -> Promise: resolves with the command's JSON
//                                    result, rejects with its failure value.
//                                    Built-in commands are named
//                                    "plugin:" + area + "|" + command, such as
//                                    "plugin:app|version" and
//                                    "plugin:clipboard-manager|read_text".
//   transformCallback(fn, once)   -> id: registers a function the shell may
//                                    call by its id.
//   unregisterCallback(id)           forgets it.
// An event subscription is "plugin:event|listen" with {event, handler: id};
// it resolves with the subscription's id, and the callback then receives
// {event, id, payload} for each event; "plugin:event|unlisten" with
// {event, eventId} ends it. A callback that returns a promise holds the
// events after it back until the promise has settled.
// The script also hands link clicks that ask for a new window (or are made
// with Control or Shift) to the system's opener, and turns alert boxes into
// native message dialogs.
//
// Every call travels as one message carrying this page's token and comes back
// as one JSON text, {"ok":true,"value":...} or {"ok":false,"error":...}.
(() => {
  'use strict';
  const token = '@TOKEN@';
  const channel = window.webkit.messageHandlers.tavlore;
  const send = channel.postMessage.bind(channel);
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const callbacks = new Map();
  let nextCallback = 1;

  function invoke(command, args) {
    const bytes = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
    let text;
    try {
      text = bytes ? '' : stringify(args === undefined ? {} : args);
    } catch (error) {
      return Promise.reject(String(error));
    }
    return send({ token, command: String(command), args: text, bytes }).then((reply) => {
      const answer = parse(reply);
      if (answer.ok) return answer.value;
      throw answer.error;
    });
  }

  function transformCallback(callback, once = false) {
    const id = nextCallback++;
    callbacks.set(id, { callback, once });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  // Hands an event of a subscription to a registered callback; what the
  // callback returns.
  function deliverOne({ callback, event, id, payload }) {
    const entry = callbacks.get(callback);
    if (entry === undefined) return undefined;
    if (entry.once) callbacks.delete(callback);
    try {
      return entry.callback({ event, id, payload });
    } catch (error) {
      console.error(error);
      return undefined;
    }
  }

  function deliverFrom(events, from) {
    for (let next = from; next < events.length; next++) {
      const held = deliverOne(events[next]);
      if (held !== null && typeof held === 'object' && typeof held.then === 'function') {
        const rest = () => deliverFrom(events, next + 1);
        return Promise.resolve(held).then(rest, rest);
      }
    }
    return undefined;
  }

  // Called by the shell with the JSON text of the events held for the page,
  // in order: a callback's promise holds the events after it back until it
  // has settled, and the shell's call ends with the last.
  function deliver(eventsText) {
    return deliverFrom(parse(eventsText), 0);
  }

  const OPENED_SCHEMES = ['http:', 'https:', 'mailto:', 'tel:'];

  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.target instanceof Element ? event.target.closest('a[href], area[href]') : null;
    if (link === null) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(link.href, document.baseURI);
    } catch {
      return;
    }
    if (!OPENED_SCHEMES.includes(url.protocol)) return;
    event.preventDefault();
    invoke('plugin:opener|open_url', { url: url.href }).catch(() => {});
  });

  const fixed = (value) => ({ value, writable: false, enumerable: false, configurable: false });
  Object.defineProperty(window, 'alert', fixed((message) => {
    invoke('plugin:dialog|message', { message: message === undefined ? '' : String(message) }).catch(() => {});
  }));
  Object.defineProperty(window, '__TAVLORE__', fixed(Object.freeze({ invoke, transformCallback, unregisterCallback })));
  Object.defineProperty(window, '__TAVLORE_DELIVER__', fixed(deliver));
})();

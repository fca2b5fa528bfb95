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
// {event, eventId} ends it.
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

  // Called by the shell to hand an event of a subscription, its payload as
  // JSON text, to a registered callback.
  function deliver(callback, event, subscription, payloadText) {
    const entry = callbacks.get(callback);
    if (entry === undefined) return;
    if (entry.once) callbacks.delete(callback);
    try {
      entry.callback({ event, id: subscription, payload: parse(payloadText) });
    } catch (error) {
      console.error(error);
    }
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

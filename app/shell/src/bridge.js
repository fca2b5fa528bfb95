// Injected by the window shell at document start into the top frame of the
// embedded page, and nowhere else. Defines the page's entry object,
// window.__TAVLORE__:
//   invoke(command, args)  -> Promise: resolves with the command's JSON
//                             result, rejects with its failure value.
//                             Built-in commands are named
//                             "plugin:" + area + "|" + command, for example
//                             "plugin:app|version" (the application version)
//                             and "plugin:clipboard-manager|read_text".
//   listen(event, handler) -> Promise: resolves, once the subscription is
//                             registered, with a function that removes it;
//                             the handler receives each event's payload.
// It also hands link clicks that ask for a new window (or are made with
// Control or Shift) to the system's opener, and turns alert boxes into native
// message dialogs.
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
  const listeners = new Map();
  let nextListener = 1;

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

  function listen(event, handler) {
    const id = nextListener++;
    return invoke('plugin:event|listen', { event, handler: id }).then(() => {
      listeners.set(id, { event, handler });
      return () => {
        listeners.delete(id);
        return invoke('plugin:event|unlisten', { event, eventId: id });
      };
    });
  }

  // Called by the shell with each application-wide event.
  function deliver(event, payload) {
    for (const listener of [...listeners.values()]) {
      if (listener.event !== event) continue;
      try {
        listener.handler(payload);
      } catch (error) {
        console.error(error);
      }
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
  Object.defineProperty(window, '__TAVLORE__', fixed(Object.freeze({ invoke, listen })));
  Object.defineProperty(window, '__TAVLORE_DELIVER__', fixed(deliver));
})();

// The smoke test's page: it completes the start-up handshake through the
// bridge, runs a few commands, tries what it must not do, and sends what it
// saw with the command "smoke_done", on which the test build ends.
const shell = window.__TAVLORE__;

const settle = (promise) =>
  promise.then((value) => ({ ok: true, value }), (error) => ({ ok: false, error }));

const openFile = new Promise((resolve) => {
  const handler = shell.transformCallback((message) => resolve(message));
  shell.invoke('plugin:event|listen', { event: 'open-file', handler }).then(() => shell.invoke('frontend_ready'));
});

// Leaving the page is refused: the page stays, and its script goes on.
window.location.assign('file:///etc/hostname');
await new Promise((resolve) => setTimeout(resolve, 300));

const report = {
  opened: await openFile,
  settings: await settle(shell.invoke('get_settings')),
  parsed: await settle(shell.invoke('parse_markdown', { markdown: '# Smoke\n\nText with $x^2$.\n' })),
  missingArgument: await settle(shell.invoke('parse_markdown', {})),
  unknown: await settle(shell.invoke('getSettings')),
  version: await settle(shell.invoke('plugin:app|version')),
  title: await settle(shell.invoke('plugin:window|title')),
  setTitle: await settle(shell.invoke('plugin:window|set_title', { value: 'changed' })),
  openPath: await settle(shell.invoke('plugin:opener|open_path', { path: '/etc' })),
  openFileUrl: await settle(shell.invoke('plugin:opener|open_url', { url: 'file:///etc/hostname' })),
  forgedToken: await settle(
    window.webkit.messageHandlers.tavlore
      .postMessage({ token: 'forged', command: 'get_settings', args: '{}', bytes: false })
      .then(JSON.parse),
  ),
  inlineScriptRan: window.inlineScriptRan === true,
  location: window.location.href,
  titleAfter: await settle(shell.invoke('plugin:window|title')),
};
shell.invoke('smoke_done', report);

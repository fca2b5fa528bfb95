// The smoke test's page: it completes the start-up handshake through the
// bridge, runs a few commands, tries what it must not do, and sends what it
// saw with the command "smoke_done", on which the test build ends. It asks
// the test build for real clicks with "smoke_click".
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
// Requests for a new window, each made by a real click: only the https one
// reaches the system's opener, which the test run records.
const NEW_WINDOWS = ['https://example.invalid/error/?message=smoke', 'http://example.invalid/plain', 'file:///etc/hostname'];
report.newWindowClicks = [];
for (const url of NEW_WINDOWS) {
  const button = document.createElement('button');
  button.textContent = 'New window';
  Object.assign(button.style, { position: 'fixed', left: '0', top: '0', width: '200px', height: '100px' });
  const clicked = new Promise((resolve) => button.addEventListener('click', () => resolve(window.open(url, '_blank') === null)));
  document.body.append(button);
  await shell.invoke('smoke_click', { x: 100, y: 50 }).catch(() => undefined);
  report.newWindowClicks.push(await Promise.race([clicked, new Promise((resolve) => setTimeout(() => resolve('no click'), 5000))]));
  button.remove();
}
shell.invoke('smoke_done', report);

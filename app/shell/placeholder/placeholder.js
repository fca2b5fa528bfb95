// The placeholder's start-up handshake: it takes the documents the
// application holds back for the page and shows the last one's path.
const shell = window.__TAVLORE__;
const handler = shell.transformCallback(({ payload }) => {
  document.getElementById('opened-path').textContent = payload;
  document.getElementById('opened').hidden = false;
});
shell.invoke('plugin:event|listen', { event: 'open-file', handler }).then(() => shell.invoke('frontend_ready'));

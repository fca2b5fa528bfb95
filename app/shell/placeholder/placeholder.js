// The placeholder's start-up handshake: it takes the documents the
// application holds back for the page and shows the last one's path.
const shell = window.__TAVLORE__;
shell.listen('open-file', (path) => {
  document.getElementById('opened-path').textContent = path;
  document.getElementById('opened').hidden = false;
}).then(() => shell.invoke('frontend_ready'));

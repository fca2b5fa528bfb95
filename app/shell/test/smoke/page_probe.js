// Runs in the real page of the page smoke build, before the page's own
// script: it notes every console error, uncaught failure and refusal of the
// content security policy, waits until the document given on the command
// line is on the paper and named in the toolbar, or the error dialog says why
// it is not (and asks for the error report when the dialog offers one), then
// opens another document by typing its path into the open chooser, and sends
// what it saw with the command "smoke_done", on which the test build ends.
(() => {
  const problems = [];
  const consoleError = console.error.bind(console);
  console.error = (...args) => {
    problems.push(`console: ${args.map(String).join(' ')}`);
    consoleError(...args);
  };
  window.addEventListener('error', (e) => problems.push(`error: ${e.message}`));
  window.addEventListener('unhandledrejection', (e) => problems.push(`rejection: ${e.reason}`));
  document.addEventListener('securitypolicyviolation', (e) => problems.push(`policy: ${e.violatedDirective} ${e.blockedURI}`));

  const until = (test, limit) =>
    new Promise((done) => {
      const started = Date.now();
      const poll = () => (test() || Date.now() - started > limit ? done(test()) : setTimeout(poll, 100));
      poll();
    });

  window.addEventListener('DOMContentLoaded', async () => {
    // The document shows before its open answers with the file's name.
    const opened = () => document.querySelector('.ast-content h1') !== null && document.querySelector('.toolbar .file-name') !== null;
    await until(() => opened() || document.querySelector('.error-dialog') !== null, 60000);
    const error = document.querySelector('.error-dialog-content p')?.textContent ?? null;
    // An error the dialog offers to report: the report goes to the system's
    // opener, and the dialog says so when that fails.
    const reportButton = [...document.querySelectorAll('.error-dialog-footer button')].find((b) => b.textContent === 'Report Error');
    reportButton?.click();
    if (reportButton) await until(() => document.querySelector('.error-report-failure') !== null, 3000);
    // True only once the family's faces for the text are loaded; the web view
    // loads them as it lays the formula out, so give it the time it takes.
    const loaded = (family) => document.fonts.check(`16px ${family}`, 'x2');
    if (error === null) await until(() => loaded('KaTeX_Main') && loaded('KaTeX_Math'), 30000);
    const fileName = () => document.querySelector('.toolbar .file-name')?.textContent ?? null;
    const heading = () => document.querySelector('.ast-content h1')?.textContent ?? null;
    const first = {
      fileName: fileName(),
      heading: heading(),
      formula: document.querySelector('.ast-content .math-inline .katex annotation')?.textContent ?? null,
    };
    let typed = null;
    // The toolbar's tooltip shows on hover and is gone after a click, and
    // stays away over the dialog the click opened ("smoke_tooltips" prints
    // how many are on the screen).
    if (error === null) {
      const box = document.querySelector('.toolbar .btn[title=Settings]').getBoundingClientRect();
      const at = { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
      const invoke = (command, args) => window.__TAVLORE__.invoke(command, args).catch(() => undefined);
      const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
      await invoke('smoke_hover', { x: at.x - 1, y: at.y });
      await invoke('smoke_hover', at);
      await sleep(2000);
      await invoke('smoke_tooltips', {});
      await invoke('smoke_click', at);
      await until(() => document.querySelector('.settings-dialog') !== null, 5000);
      await sleep(1500);
      await invoke('smoke_tooltips', {});
      document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
      await until(() => document.querySelector('.settings-dialog') === null, 5000);
      // The open chooser takes a path typed at once after Ctrl+L, before it
      // has drawn its location bar ("smoke_type_path" types it, with Return).
      const openButton = document.querySelector('.toolbar .btn[title=Open]');
      await until(() => !openButton.disabled, 20000);
      const open = openButton.getBoundingClientRect();
      await invoke('smoke_type_path', { path: 'typed.md' });
      await invoke('smoke_click', { x: Math.round(open.left + open.width / 2), y: Math.round(open.top + open.height / 2) });
      await until(() => fileName() === 'typed.md' && heading() === 'Typed', 20000);
      typed = { fileName: fileName(), heading: heading() };
    }
    window.__TAVLORE__.invoke('smoke_done', {
      toolbar: [...document.querySelectorAll('.toolbar button')].map((b) => b.textContent.trim()),
      ...first,
      typed,
      error,
      reportable: reportButton !== undefined,
      reportFailure: document.querySelector('.error-report-failure p')?.textContent ?? null,
      reportAddress: document.querySelector('.error-report-address')?.value ?? null,
      katexFonts: ['KaTeX_Main', 'KaTeX_Math'].filter(loaded),
      problems,
    });
  });
})();

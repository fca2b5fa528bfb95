// The page benchmark's probe, run in the real page of the page smoke build in
// place of page_probe.js (page_bench.py names it): for the document given on
// the command line it times the first text painted and the whole document
// shown, asks for the web process's memory once it is shown, times a click on
// Settings to its dialog painted and a click on "Save as Markdown" to the save
// chooser (timed by the build), then has the running window open the document
// four times more, with the memory after each, then a small document
// ("small.md", beside it) with the memory after it, and sends the figures
// with "smoke_done". Times are milliseconds on the page's clock, which starts at
// its load, and the first text also as Date.now().
(() => {
  // The page's parses of a long text, and when each open began (the busy
  // overlay shown), as Date.now(): with the build's "answered" lines they
  // tell the conversion, the transfer, the parse and the first chunk apart.
  const parses = [];
  const parse = JSON.parse;
  JSON.parse = (text, reviver) => {
    if (typeof text !== 'string' || text.length < 1000000) return parse(text, reviver);
    const started = Date.now();
    const value = parse(text, reviver);
    parses.push({ started, ended: Date.now(), length: text.length });
    return value;
  };
  const busy = [];
  new MutationObserver(() => {
    const shown = document.querySelector('.loading-overlay') !== null;
    if (shown !== (busy.length % 2 === 1)) busy.push(Date.now());
  }).observe(document, { childList: true, subtree: true });
  const invoke = (command, args) => window.__TAVLORE__.invoke(command, args).catch(() => undefined);
  const afterFrame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done)));
  const until = (test) =>
    new Promise((done) => {
      const poll = () => (test() ? done() : setTimeout(poll, 5));
      poll();
    });
  const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
  const firstText = '.ast-content > :not(.ast-chunk), .ast-content > .ast-chunk > *';
  const whole = () => document.querySelector('.ast-content:not([aria-busy])') && !document.querySelector('.loading-overlay');
  const centre = (selector) => {
    const box = document.querySelector(selector).getBoundingClientRect();
    return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
  };

  // Resolves with the time the first text of the next document was painted.
  const nextDocument = (previous) =>
    until(() => {
      const shown = document.querySelector('.ast-content');
      return shown !== null && shown !== previous && shown.querySelector(firstText.replaceAll('.ast-content > ', ':scope > ')) !== null;
    })
      .then(afterFrame)
      .then(() => ({ at: performance.now(), epoch: Date.now() }));

  window.addEventListener('DOMContentLoaded', async () => {
    // The first text may show before the open answers with the file's name.
    const firstOpen = nextDocument(null);
    const path = await new Promise((done) => {
      const seen = setInterval(() => {
        const name = document.querySelector('.toolbar .file-name');
        if (name) {
          clearInterval(seen);
          done(name.textContent);
        }
      }, 5);
    });
    const figures = { opens: [] };
    let shown = null;
    let first = await firstOpen;
    figures.firstText = first.at;
    figures.firstTextEpoch = first.epoch;
    await until(whole);
    figures.shown = performance.now();
    await sleep(2000);
    await invoke('smoke_rss', {});

    let clicked = 0;
    document.addEventListener('click', () => (clicked = performance.now()), { capture: true });
    await invoke('smoke_click', centre('.toolbar .btn[title=Settings]'));
    await until(() => document.querySelector('.settings-dialog'));
    await afterFrame();
    figures.settings = performance.now() - clicked;
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    await until(() => !document.querySelector('.settings-dialog'));

    await invoke('smoke_click', { ...centre('.toolbar .btn[title="Save as Markdown"]'), chooser: true });
    await until(() => document.querySelector('.loading-overlay'));
    await until(() => !document.querySelector('.loading-overlay'));

    for (let open = 0; open < 4; open++) {
      shown = document.querySelector('.ast-content');
      const asked = performance.now();
      const next = nextDocument(shown);
      // The file name: the build runs in the document's folder.
      await invoke('smoke_open', { path });
      first = await next;
      await until(whole);
      figures.opens.push({ firstText: first.at - asked, firstTextEpoch: first.epoch, shown: performance.now() - asked });
      await sleep(2000);
      await invoke('smoke_rss', {});
    }
    // A small document after them: what stays of the long one.
    shown = document.querySelector('.ast-content');
    await invoke('smoke_open', { path: 'small.md' });
    await until(() => document.querySelector('.ast-content') !== shown && whole());
    await sleep(2000);
    await invoke('smoke_rss', {});
    figures.parses = parses;
    figures.busy = busy;
    invoke('smoke_done', figures);
  });
})();

// The page memory test's probe, run in the real page of the page smoke build
// in place of page_probe.js (page_memory.py names it): once the document
// given on the command line is shown whole and the page has settled, it asks
// for the memory a few times ("smoke_rss"), then has the running window
// open the same document again (OPENS times in all), then a small document,
// with the memory after each, and ends (a window that opened the small
// document first ends after its first samples, the small document's alone) ("smoke_done") with the time (Date.now()) of the first frame
// that showed each open's first text.
(() => {
  const OPENS = 8;
  // Samples of the memory after each open: it swings by tens of MB as the
  // heap's collections come and go, and the test takes the lowest.
  const SAMPLES = 5;
  const invoke = (command, args) => window.__TAVLORE__.invoke(command, args).catch(() => undefined);
  const until = (test) =>
    new Promise((done) => {
      const poll = () => (test() ? done() : setTimeout(poll, 5));
      poll();
    });
  const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
  const whole = () => document.querySelector('.ast-content:not([aria-busy])') && !document.querySelector('.loading-overlay');
  // A new document's element with text in it is seen as the task that made
  // it ends, and the frame is asked for there, so it is the first to show it.
  const painted = [];
  let lastShown = null;
  new MutationObserver(() => {
    const shown = document.querySelector('.ast-content');
    if (shown === null || shown === lastShown || shown.querySelector('p, h1, h2, h3, ul, ol, table, pre') === null) return;
    lastShown = shown;
    requestAnimationFrame(() => painted.push(Date.now()));
  }).observe(document, { childList: true, subtree: true });
  window.addEventListener('DOMContentLoaded', async () => {
    await until(() => document.querySelector('.toolbar .file-name') && whole());
    // The file name: the build runs in the document's folder.
    const path = document.querySelector('.toolbar .file-name').textContent;
    // After the last open of the long document, a small one ("small.md", beside it).
    for (let open = 1; ; open++) {
      await sleep(2000);
      for (let sample = 0; sample < SAMPLES; sample++) {
        await invoke('smoke_rss', {});
        await sleep(400);
      }
      if (open > OPENS || path === 'small.md') break;
      const shown = document.querySelector('.ast-content');
      await invoke('smoke_open', { path: open === OPENS ? 'small.md' : path });
      await until(() => document.querySelector('.ast-content') !== shown && whole());
    }
    invoke('smoke_done', { painted });
  });
})();

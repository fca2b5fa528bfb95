// The page memory test's probe, run in the real page of the page smoke build
// in place of page_probe.js (page_memory.py names it): once the document
// given on the command line is shown whole and the page has settled, it asks
// for the web process's memory ("smoke_rss") and ends ("smoke_done").
(() => {
  const invoke = (command, args) => window.__TAVLORE__.invoke(command, args).catch(() => undefined);
  const until = (test) =>
    new Promise((done) => {
      const poll = () => (test() ? done() : setTimeout(poll, 5));
      poll();
    });
  const whole = () => document.querySelector('.ast-content:not([aria-busy])') && !document.querySelector('.loading-overlay');
  window.addEventListener('DOMContentLoaded', async () => {
    await until(() => document.querySelector('.toolbar .file-name') && whole());
    await new Promise((done) => setTimeout(done, 2000));
    await invoke('smoke_rss', {});
    invoke('smoke_done', { shown: performance.now() });
  });
})();

#!/usr/bin/env python3
"""The web process's memory with a long document: starts the page smoke build
under a virtual display with memory_probe.js in the page and a generated
document of 5 MB of Markdown on the command line, and checks the resident
memory of the web process once the document is shown whole (the lowest of a
few samples, as collections move it by tens of MB): at most 400 MB
after the first open, and, after the running window has opened it OPENS
times in all, no growth from one open to the next: the lowest of the last
three opens at most GROWTH_MB more than the lowest of the first three.
What an open leaves resident is set less by what the page keeps than by
the capacity its script heap reached at the open's peak: the live heap after
a collection is the same after every open (55-58 MB), while the capacity
kept is 100-180 MB, so one open settles 60-90 MB above or below the one
before it, and on a loaded machine the lowest of three opens has come 74 MB
above the lowest of three before them (318 and 392 MB). A replaced document
that stayed alive would add its live size, 55 MB or more, with every open,
and one kept until the old generation's full collection added about 50 MB:
either adds 250 MB or more from the first three opens to the last three,
which the margin, above that spread and well below those, tells apart.
It also checks
that each open's first text was painted before the page was handed the
second run of its blocks: a burst of runs kept it off the screen for
seconds. Runs held back behind another call (the first open's, behind the
call that told the page to open) reach the page in one call, which the page
takes in order, the runs after the first once it is painted: there the
second run is handed on with the first.
Painting through the compositor's GL layers on a display without a GPU took
it to about 510 MB; delivering each run of blocks as script source, which
the web process compiles and keeps, added 30-120 MB more; under
generational collection each open added about 50 MB.
It checks the application's own process too, which holds the shown document's
text for saving and passes each open's tens of megabytes of text on to the
page: the lowest of the last three opens at most OWN_GROWTH more than the
first open, and after a small document opened last, at most OWN_SMALL more
than a window that opened only the small document (run for the comparison).
A leaked reference to each call's events, and the freed text kept by the
allocator, took it from about 300 MB after the first open to 610 MB after
five, where it stayed with the small document; the texts of the two latest
opens held for saving, the parser's memory kept for its next parse and freed
text left at the top of a thread's heap kept it at about 260 MB after the
small document, which alone takes about 150. Exits 77 (skipped) without
xvfb-run, dbus-run-session or the page's build.

Usage: page_memory.py EMBEDDED_PAGE_DIR TAVLORE_PAGE_SMOKE_PROGRAM CORPUS_GEN_PROGRAM
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_smoke  # noqa: E402

LIMIT_MB = 400
OPENS = 8  # memory_probe.js's opens
SAMPLES = 5  # memory_probe.js's samples after each open
GROWTH_MB = 120
OWN_GROWTH = 0.10
OWN_SMALL = 1.15
MARKDOWN_BYTES = 5_000_000


def main():
    page_dir, program, corpus_gen = sys.argv[1:4]
    if not shutil.which("xvfb-run") or not shutil.which("dbus-run-session"):
        print("xvfb-run or dbus-run-session missing: skipped")
        return 77
    if not os.path.exists(os.path.join(page_dir, "index.html")) or os.path.basename(page_dir.rstrip("/")) != "dist":
        print(f"skipped: tavlore embeds the placeholder page ({page_dir})")
        return 77
    with tempfile.TemporaryDirectory(prefix="tavlore-memory-") as home:
        subprocess.run([corpus_gen, "--markdown", f"{home}/long.md", str(MARKDOWN_BYTES)], check=True,
                       stdout=subprocess.DEVNULL)
        with open(f"{home}/small.md", "w") as small:
            small.write("# A small document\n\nOne paragraph of *text*.\n")
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_DATA_HOME=f"{home}/data",
                   XDG_CACHE_HOME=f"{home}/cache", XDG_RUNTIME_DIR=f"{home}/runtime", NO_AT_BRIDGE="1",
                   GTK_A11Y="none",
                   TAVLORE_PAGE_PROBE=os.path.join(os.path.dirname(os.path.abspath(__file__)), "memory_probe.js"))
        for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "MIRVEL_TELEMETRY_HOST", "MIRVEL_TELEMETRY_KEY"):
            env.pop(key, None)
        os.mkdir(f"{home}/runtime", 0o700)
        run = run_window(program, home, env, "long.md", OPENS + 1)
        small_run = run and run_window(program, home, env, "small.md", 1)
    if not small_run:
        return 1
    lines = run.stdout.splitlines()
    samples = rss_samples(lines, "rss (WebKitWebProces")
    own_samples = rss_samples(lines, "rss self ")
    # The small document alone: the level of the window's first open of it.
    small_alone = min(rss_samples(small_run.stdout.splitlines(), "rss self "))
    reports = run_smoke.reports_of(run)
    # The level each open settles at: the lowest of its samples, as the heap's
    # collections move the memory by tens of MB from one sample to the next.
    rss = [min(samples[open * SAMPLES:(open + 1) * SAMPLES]) for open in range(OPENS)]
    first, last = min(rss[:3]), min(rss[-3:])
    print(f"web process RSS with the long document shown: {rss[0]:.0f} MB after the first open (limit {LIMIT_MB}), "
          f"after each open: {', '.join(f'{mb:.0f}' for mb in rss)} MB (the lowest of the last three "
          f"{last:.0f}, limit {first + GROWTH_MB:.0f})")
    own = [min(own_samples[open * SAMPLES:(open + 1) * SAMPLES]) for open in range(OPENS + 1)]
    own_last = min(own[-4:-1])
    print(f"application process RSS after each open: {', '.join(f'{mb:.0f}' for mb in own[:-1])} MB (the lowest "
          f"of the last three {own_last:.0f}, limit {own[0] * (1 + OWN_GROWTH):.0f}); after the small document "
          f"{own[-1]:.0f} MB (limit {small_alone * OWN_SMALL:.0f}; the small document alone {small_alone:.0f} MB)")
    memory_ok = (rss[0] <= LIMIT_MB and last <= first + GROWTH_MB and own_last <= own[0] * (1 + OWN_GROWTH)
                 and own[-1] <= small_alone * OWN_SMALL)
    first_text_ok = first_text_first(lines, reports[0]["painted"])
    return 0 if memory_ok and first_text_ok else 1


def run_window(program, home, env, document, opens):
    """The window's run with the probe, the document named on its command line,
    measured after that many opens; None, its output printed, when it did not
    end or gave no memory figures."""
    # A guard against a hang, not a time budget.
    try:
        run = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "dbus-run-session", "--",
                              os.path.abspath(program), document], cwd=home, env=env, capture_output=True,
                             text=True, timeout=600, start_new_session=True)
    except subprocess.TimeoutExpired as e:
        print("tavlore did not end; its output:\n", e.stdout, e.stderr)
        return None
    lines = run.stdout.splitlines()
    samples = rss_samples(lines, "rss (WebKitWebProces")
    if not run_smoke.reports_of(run) or len(samples) != opens * SAMPLES or \
            len(rss_samples(lines, "rss self ")) != len(samples):
        print("no memory figures; the output:\n", run.stdout[-3000:], run.stderr[-3000:])
        return None
    return run


def rss_samples(lines, prefix):
    """The resident memory in MB of each sample whose line begins with prefix."""
    return [int(line.split()[2]) / 1024 for line in lines if line.startswith(prefix)]


def first_text_first(lines, painted):
    """Whether each open's first text was painted before its second run was handed
    to the page, unless the two went in one call: the opens' runs parted by the
    probe's opens. An event's line: "event TIME CALL NAME"."""
    first_calls, second_runs = [], []
    runs = 0
    for line in lines:
        if line.startswith("event ") and line.endswith(" document-blocks"):
            runs += 1
            _, time, call, _ = line.split()
            if runs == 1:
                first_calls.append(call)
            elif runs == 2:
                second_runs.append((int(time), call))
        elif line.startswith("answered ") and line.endswith(" smoke_open"):
            runs = 0
    ahead = [p <= time or call == first_call
             for p, first_call, (time, call) in zip(painted, first_calls, second_runs)]
    print(f"first text painted before the second run was handed on, or the two in one call: {ahead} "
          f"(painted {painted}, second runs {second_runs}, first runs' calls {first_calls})")
    return len(painted) == OPENS + 1 and len(second_runs) == OPENS and all(ahead)

if __name__ == "__main__":
    sys.exit(main())

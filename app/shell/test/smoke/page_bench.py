#!/usr/bin/env python3
"""The desktop application with the generated ~5 MB document in WebKitGTK:
starts the page smoke build under a virtual display with bench_probe.js in
the page and the document on the command line, and prints the time to the
first text (from the start of the program, and in the running window for
each later open), the memory of the application's process and of the web
process after each of five opens and after a small document opened after
them, and the time from a click to the Settings dialog and to the save
chooser. Prints, for
comparison, the command line's time for the same conversion. Asserts nothing.

Usage: page_bench.py BUILD_DIR [BYTES]   (BYTES of Markdown, 5000000 by default)
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_smoke  # noqa: E402


def main():
    build = os.path.abspath(sys.argv[1])
    size = sys.argv[2] if len(sys.argv) > 2 else "5000000"
    program = f"{build}/app/shell/tavlore_page_smoke"
    if not shutil.which("xvfb-run") or not os.path.exists(program):
        print("xvfb-run or the page smoke build missing")
        return 77
    with tempfile.TemporaryDirectory(prefix="tavlore-bench-") as home:
        document = f"{home}/corpus.md"
        subprocess.run([f"{build}/bench/corpus_gen", "--markdown", document, size], check=True,
                       stdout=subprocess.DEVNULL)
        with open(f"{home}/small.md", "w") as small:
            small.write("# A small document\n\nOne paragraph of *text*.\n")
        started = time.monotonic()
        subprocess.run([f"{build}/bench/markdown_json", document], check=True, stdout=subprocess.DEVNULL)
        command_line = time.monotonic() - started
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_DATA_HOME=f"{home}/data",
                   XDG_CACHE_HOME=f"{home}/cache", XDG_RUNTIME_DIR=f"{home}/runtime", NO_AT_BRIDGE="1",
                   GTK_A11Y="none", GDK_CORE_DEVICE_EVENTS="1",
                   TAVLORE_PAGE_PROBE=os.path.join(os.path.dirname(os.path.abspath(__file__)), "bench_probe.js"))
        for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "MIRVEL_TELEMETRY_HOST", "MIRVEL_TELEMETRY_KEY"):
            env.pop(key, None)
        os.mkdir(f"{home}/runtime", 0o700)
        run_smoke.add_opener(home)
        run = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "dbus-run-session", "--", program,
                              "corpus.md"], cwd=home, env=env, capture_output=True, text=True, timeout=900,
                             start_new_session=True)
    lines = run.stdout.splitlines()
    reports = run_smoke.reports_of(run)
    if not reports:
        print(run.stdout[-3000:], run.stderr[-3000:])
        return 1
    report = reports[0]
    start = next(int(line.split()[1]) for line in lines if line.startswith("started "))
    rss = [line.split() for line in lines if line.startswith("rss (WebKitWebProces")]
    own = [line.split() for line in lines if line.startswith("rss self ")]
    chooser = [float(line.split()[1]) for line in lines if line.startswith("chooser ")]
    print(f"page bench: {int(size) / 1e6:.1f} MB of Markdown, load average {os.getloadavg()[0]:.1f}")
    print(f"page bench: command line (markdown_json) {command_line * 1000:.0f} ms")
    print(f"page bench: first text {report['firstTextEpoch'] - start:.0f} ms from the program's start "
          f"({report['firstText']:.0f} ms on the page's clock), whole document shown at {report['shown']:.0f} ms")
    for number, opened in enumerate(report["opens"], start=2):
        print(f"page bench: open {number} in the running window: first text {opened['firstText']:.0f} ms, "
              f"shown {opened['shown']:.0f} ms")
    for name, figures in (("application process", own), ("web process", rss)):
        print(f"page bench: {name} RSS after each open, the small document last (MB): "
              + ", ".join(f"{int(r[2]) / 1024:.0f}" for r in figures)
              + "; PSS: " + ", ".join(f"{int(r[3]) / 1024:.0f}" for r in figures))
    answered = [int(line.split()[1]) for line in lines if line.startswith("answered ") and line.endswith(" open_file_path")]
    busy_starts = report["busy"][0::2]
    first_texts = [report["firstTextEpoch"]] + [o["firstTextEpoch"] for o in report["opens"]]
    for number, (answer, first_text) in enumerate(zip(answered, first_texts), start=1):
        began = max((b for b in busy_starts if b <= answer), default=answer)
        parses = [p for p in report["parses"] if answer <= p["started"] <= first_text]
        steps = f"conversion {answer - began} ms"
        if parses:
            steps += (f", transfer {parses[0]['started'] - answer} ms, parse of {parses[0]['length'] / 1e6:.1f} M "
                      f"characters {parses[0]['ended'] - parses[0]['started']} ms, first chunk {first_text - parses[-1]['ended']} ms")
        elif first_text < answer:
            steps += f", first text {answer - began - (answer - first_text)} ms into it, {answer - first_text} ms before the answer"
        else:
            steps += f", transfer and first chunk {first_text - answer} ms (no parse of the whole text)"
        print(f"page bench: open {number}: {steps}")
    print(f"page bench: Settings dialog {report['settings']:.0f} ms after its click; save chooser "
          + (f"{chooser[0]:.0f} ms" if chooser else "not seen") + " after its click")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Times "write", "reformat" and "format" through the mirvel host against the
cmark-gfm command-line tool parsing and rendering the same Markdown back to
CommonMark, the floor of any conversion of that Markdown.

Usage: bench/reformat_bench.py [--start-up] [BUILD_DIR]   (default: build)

For generated documents of about 200 KB and 5 MB it prints, per command, the
best wall time of a few runs, the throughput in MB/s of Markdown input, the
peak memory of the process, and the ratios of write and reformat to cmark-gfm.
Then, for "write", its floor: cmark-gfm rendering every node of the same
Markdown as XML (`-t xml`), the least any Markdown-to-XML conversion does;
the two run in turns, and the ratio is of their median processor times.
First it prints the start-up cost of whole processes: `mirvel --help`,
"reformat" of a one-line file to a file and to standard output, and cmark-gfm
on the same file, run in turns many times over, each with the best and the
median wall and processor time (user + system) and its page faults; then the
ratios of reformat to standard output against cmark-gfm, the start-up
target. With --start-up it stops there.
"""

import os
import subprocess
import sys
import tempfile
import time

ARGS = [a for a in sys.argv[1:] if a != "--start-up"]
START_UP_ONLY = "--start-up" in sys.argv[1:]
BUILD = ARGS[0] if ARGS else "build"
HOST = os.path.join(BUILD, "mirvel/host/mirvel")
CORPUS_GEN = os.path.join(BUILD, "bench/corpus_gen")
RUNS = 3
START_UP_RUNS = 200
XML_FLOOR_RUNS = 5
CMARK_GFM = ["cmark-gfm", "-e", "table", "-e", "strikethrough", "-e", "tasklist"]


def run_once(argv, allowed_status=(0,)):
    """Wall seconds, peak resident memory (MiB), processor seconds and page faults
    of one run of argv (its standard output into a pipe that is drained)."""
    start = time.perf_counter()
    process = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    process.stdout.close()
    if os.waitstatus_to_exitcode(status) not in allowed_status:
        sys.exit(f"failed: {' '.join(argv)}")
    return (seconds, usage.ru_maxrss / 1024, usage.ru_utime + usage.ru_stime,
            usage.ru_minflt + usage.ru_majflt)


def best(argv):
    runs = [run_once(argv) for _ in range(RUNS)]
    return min(r[0] for r in runs), max(r[1] for r in runs)


def start_up(tmp):
    """Prints the cost of starting a process that does next to nothing."""
    one_line = os.path.join(tmp, "one.md")
    with open(one_line, "w") as out:
        out.write("Hello *world*.\n")
    commands = {
        # The host prints its usage and exits 1 on --help.
        "mirvel --help": ([HOST, "--help"], (0, 1)),
        "reformat": ([HOST, "reformat", one_line, os.path.join(tmp, "one.out.md"), tmp], (0,)),
        "reformat -": ([HOST, "reformat", one_line, "-", tmp], (0,)),
        "cmark-gfm": ([*CMARK_GFM, "-t", "commonmark", one_line], (0,)),
    }
    # In turns, so that a change of the machine's load falls on every command alike.
    runs = {name: [] for name in commands}
    for _ in range(START_UP_RUNS):
        for name, (argv, allowed) in commands.items():
            runs[name].append(run_once(argv, allowed))
    figures = {}
    for name, rows in runs.items():
        wall = sorted(r[0] for r in rows)
        cpu = sorted(r[2] for r in rows)
        faults = min(r[3] for r in rows)
        figures[name] = {"best": (wall[0], cpu[0]),
                         "median": (wall[len(wall) // 2], cpu[len(cpu) // 2])}
        print(f"start-up {name:<14} wall best {wall[0] * 1000:5.2f} ms "
              f"median {wall[len(wall) // 2] * 1000:5.2f} ms  "
              f"cpu best {cpu[0] * 1000:5.2f} ms median {cpu[len(cpu) // 2] * 1000:5.2f} ms  "
              f"page faults {faults}")
    for name in ("reformat -", "reformat"):
        for which in ("best", "median"):
            wall, cpu = (figures[name][which][i] / max(figures["cmark-gfm"][which][i], 1e-6)
                         for i in (0, 1))
            print(f"start-up {name} / cmark-gfm ({which}): wall {wall:.2f}  cpu {cpu:.2f}")


def main():
    with tempfile.TemporaryDirectory() as tmp:
        start_up(tmp)
        if START_UP_ONLY:
            return
        results = {}
        for label, size in (("200 KB", 200_000), ("5 MB", 5_000_000)):
            md = os.path.join(tmp, f"doc{size}.md")
            subprocess.run([CORPUS_GEN, "--markdown", md, str(size)], check=True)
            js = os.path.join(tmp, f"doc{size}.json")
            with open(js, "wb") as out:
                out.write(json_of(md))
            mb = os.path.getsize(md) / 1e6
            commands = {
                "cmark-gfm": [*CMARK_GFM, "-t", "commonmark", md],
                "write": [HOST, "write", md, os.path.join(tmp, "out.docx"), tmp],
                "reformat": [HOST, "reformat", md, os.path.join(tmp, "out.md"), tmp],
                "format": [HOST, "format", js, os.path.join(tmp, "out2.md"), tmp],
            }
            for name, argv in commands.items():
                seconds, memory = best(argv)
                results[(label, name)] = seconds
                print(f"{label:>6} {name:<9} {seconds * 1000:8.1f} ms "
                      f"{mb / seconds:7.1f} MB/s  peak {memory:7.1f} MiB")
            for name in ("write", "reformat"):
                ratio = results[(label, name)] / results[(label, "cmark-gfm")]
                print(f"{label:>6} {name} / cmark-gfm: {ratio:.2f}")
            write_against_xml_floor(label, md, commands["write"])
        for name in ("cmark-gfm", "write", "reformat", "format"):
            growth = results[("5 MB", name)] / results[("200 KB", name)]
            print(f"time growth 200 KB -> 5 MB, {name}: {growth:.1f}x (size 25x)")


def write_against_xml_floor(label, md, write):
    """Prints the median processor time of "write" against cmark-gfm -t xml."""
    xml = [*CMARK_GFM, "-t", "xml", md]
    write_runs, xml_runs = [], []
    for _ in range(XML_FLOOR_RUNS):
        write_runs.append(run_once(write))
        xml_runs.append(run_once(xml))
    cpu_write = sorted(r[2] for r in write_runs)[XML_FLOOR_RUNS // 2]
    cpu_xml = sorted(r[2] for r in xml_runs)[XML_FLOOR_RUNS // 2]
    peak = max(r[1] for r in write_runs)
    print(f"{label:>6} write / cmark-gfm -t xml (processor, median of {XML_FLOOR_RUNS}): "
          f"{cpu_write / cpu_xml:.2f}  ({cpu_write * 1000:.1f} ms against "
          f"{cpu_xml * 1000:.1f} ms; write's peak {peak:.1f} MiB)")


def json_of(markdown_path):
    """The Pandoc JSON of a Markdown file, made with the library's parser."""
    probe = os.path.join(BUILD, "bench/markdown_json")
    return subprocess.run([probe, markdown_path], check=True, capture_output=True).stdout


if __name__ == "__main__":
    main()

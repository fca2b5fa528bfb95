#!/usr/bin/env python3
"""Reading memory follows the input: two sizes of each repeated shape.

Usage: read_growth.py HOST BENCH_DIR [SHAPE...]   (default: every shape)

For each shape of bench/repeated_packages.py (one small element repeated
until its part inflates far), the package is built at two sizes, SMALL and
LARGE, and the host reads each in a child process whose peak resident memory
the kernel reports (wait4). The test fails when the memory added from one
size to the other exceeds MARGIN times the goal per byte added (4 bytes per
byte of part; next to nothing for a picture that is only listed), or when the
processor time grows more than MARGIN times as fast as the input: a cost per
repetition beyond a small constant, or time beyond linear, shows as either.
"""

import os
import sys
import tempfile

SMALL = 8_000_000
LARGE = 32_000_000
# Wide, so that a loaded machine and the allocator's rounding do not decide.
MARGIN = 1.5
# The memory each byte of the part may add: a few times the byte at most,
# and nothing a listing of names needs. The most crowded shape, a cell of
# one-word paragraphs, meets it too: the model holds a block (48 bytes) and a
# list of one inline (64 bytes on the heap) for each paragraph of 34 bytes of
# XML, 3.3 bytes a byte.
GOAL = {"picture": 0.05}
DEFAULT_GOAL = 4.0
# Processor time below this is the start of the host, not the reading.
TIME_FLOOR = 0.5


def main():
    host, bench = sys.argv[1], sys.argv[2]
    sys.path.insert(0, bench)
    import repeated_packages  # noqa: E402
    shapes = sys.argv[3:] or list(repeated_packages.SHAPES)
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        for shape in shapes:
            runs = []
            for size in (SMALL, LARGE):
                package = os.path.join(scratch, shape + ".docx")
                inflated = repeated_packages.write_package(package, shape, size)
                argv = repeated_packages.command(host, shape, package, scratch)
                peak, seconds, code, stderr = repeated_packages.run_measured(argv)
                os.remove(package)
                if code != 0:
                    failures.append(f"{shape}: {' '.join(argv[1:2])} failed ({code}): {stderr}")
                    break
                runs.append((inflated, peak, seconds))
            if len(runs) < 2:
                continue
            (small, small_peak, small_time), (large, large_peak, large_time) = runs
            added = large_peak - small_peak
            allowed = MARGIN * GOAL.get(shape, DEFAULT_GOAL) * (large - small)
            time_ratio = max(large_time, TIME_FLOOR) / max(small_time, TIME_FLOOR)
            print(f"{shape:<20} peak {small_peak / 1e6:7.1f} -> {large_peak / 1e6:7.1f} MB "
                  f"(added {added / 1e6:7.1f}, at most {allowed / 1e6:7.1f})  processor "
                  f"{small_time:5.2f} -> {large_time:5.2f} s", flush=True)
            if added > allowed:
                failures.append(f"{shape}: {added / 1e6:.1f} MB added for "
                                f"{(large - small) / 1e6:.1f} MB more part, at most "
                                f"{allowed / 1e6:.1f}")
            if time_ratio > MARGIN * large / small:
                failures.append(f"{shape}: processor time {time_ratio:.1f} times for "
                                f"{large / small:.1f} times the part")
    for failure in failures:
        print("FAILED", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Sums the time each test took in CTest runs by the suite it belongs to, as
a Markdown table: for each run, the suite's total time and its longest test.

    tools/test_times.py [--build BUILD_DIR] RUN=COST_DATA...

COST_DATA is CTest's own record of a run, <build>/Testing/Temporary/
CTestCostData.txt (each test's name, how many runs, its mean time in
seconds); RUN names the run in the table's headings ("15 cores"). A test's
suite is its first CTest label as BUILD_DIR's tests give it (`ctest
--show-only=json-v1`); a test that BUILD_DIR does not list (a suite left out
there), or every test without --build, is placed by its name, as the CMake
files name them.
"""

import collections
import json
import subprocess
import sys

SUITES = ["unit", "site", "e2e", "desktops", "wine", "win32", "package", "fuzz", "soak", "bench"]


def suite_by_name(name):
    if "." in name:
        return "unit"  # GoogleTest cases are Suite.Case
    for prefix, suite in (("e2e_", "e2e"), ("wine_", "wine"), ("win32_", "win32"), ("package_", "package"),
                          ("practice_site", "site"), ("fuzz_", "fuzz"), ("soak_", "soak"), ("bench_", "bench"),
                          ("harness_", "unit"), ("tools_", "unit")):
        if name.startswith(prefix):
            return suite
    return "other"


def labels_of(build_dir):
    listing = subprocess.run(["ctest", "--test-dir", build_dir, "--show-only=json-v1"], check=True,
                             capture_output=True, text=True).stdout
    labels = {}
    for test in json.loads(listing)["tests"]:
        for prop in test.get("properties", []):
            if prop["name"] == "LABELS":
                labels[test["name"]] = prop["value"]
    return labels


def suite_of(name, labels):
    if name not in labels:
        return suite_by_name(name)
    found = labels[name]
    # A desktop test is also an e2e test; a Wine test also a win32 one.
    for suite in ("desktops", "wine"):
        if suite in found:
            return suite
    return found[0]


def read_costs(path):
    costs = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line == "---":
                break  # the failed tests of the last run follow
            # A case's name may hold blanks (parameters): the two numbers end the line.
            name, _runs, seconds = line.rsplit(" ", 2)
            costs[name] = float(seconds)
    return costs


def seconds_text(seconds):
    return "%.1f" % seconds if seconds < 10 else "%.0f" % seconds


def table(runs, labels):
    """runs: (name, {test: seconds}) in the table's order."""
    by_suite = [collections.defaultdict(list) for _ in runs]
    for (_, costs), suites in zip(runs, by_suite):
        for test, seconds in costs.items():
            suites[suite_of(test, labels)].append((seconds, test))
    found = set().union(*by_suite)
    head = ["suite", "tests"]
    for name, _ in runs:
        head += ["%s: total (s)" % name, "%s: longest (s)" % name]
    rows = ["| " + " | ".join(head) + " |", "| --- |" + " ---: |" * (len(head) - 1)]
    for suite in SUITES + sorted(found - set(SUITES)):
        if suite not in found:
            continue
        cells = [suite, "/".join(str(len(suites[suite])) for suites in by_suite)]
        for suites in by_suite:
            tests = suites.get(suite)
            if not tests:
                cells += ["—", "—"]
                continue
            longest, test = max(tests)
            cells += [seconds_text(sum(s for s, _ in tests)), "%s `%s`" % (seconds_text(longest), test)]
        rows.append("| " + " | ".join(cells) + " |")
    return "\n".join(rows)


def main(argv):
    args = argv[1:]
    labels = {}
    if args[:1] == ["--build"] and len(args) >= 2:
        labels = labels_of(args[1])
        args = args[2:]
    if not args or not all("=" in a for a in args):
        sys.exit(__doc__)
    runs = [(name, read_costs(path)) for name, path in (a.split("=", 1) for a in args)]
    print(table(runs, labels))


if __name__ == "__main__":
    main(sys.argv)

#!/usr/bin/env python3
"""Sums the time each test took in a CTest run by the suite it belongs to,
as a Markdown table: the tests, their total time and the longest of them.

    tools/test_times.py COST_DATA [BUILD_DIR]

COST_DATA is CTest's own record of a run, BUILD_DIR/Testing/Temporary/
CTestCostData.txt (each test's name, how many runs, its mean time in
seconds). A test's suite is its first CTest label as BUILD_DIR's tests give
it (`ctest --show-only=json-v1`); a test that BUILD_DIR does not list (a
suite left out there) is placed by its name, as the CMake files name them.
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
                          ("practice_site", "site"), ("fuzz_", "fuzz"), ("soak_", "soak"), ("bench_", "bench")):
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


def table(costs, labels):
    by_suite = collections.defaultdict(list)
    for name, seconds in costs.items():
        by_suite[suite_of(name, labels)].append((seconds, name))
    rows = ["| suite | tests | total (s) | longest (s) |", "| --- | ---: | ---: | --- |"]
    for suite in SUITES + sorted(set(by_suite) - set(SUITES)):
        if suite not in by_suite:
            continue
        tests = by_suite[suite]
        longest, name = max(tests)
        rows.append("| %s | %d | %.0f | %.0f (`%s`) |" % (suite, len(tests), sum(s for s, _ in tests), longest, name))
    return "\n".join(rows)


def main(argv):
    if len(argv) not in (2, 3):
        sys.exit(__doc__)
    labels = labels_of(argv[2]) if len(argv) == 3 else {}
    print(table(read_costs(argv[1]), labels))


if __name__ == "__main__":
    main(sys.argv)

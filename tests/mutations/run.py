#!/usr/bin/env python3
"""Runs the mutations in tests/mutations/: each patch brings back a fault
once mended, and the tests its header names must fail with it made.

Each patch is a plain `git diff` with a header before its first
`diff --git` line:

    Mutation: what the change does to the program
    Tests: a ctest -R regex that selects exactly the tests that must fail
    Fails: how they fail
    Expect: a text their output shows when they fail so (optional, one a
            line, each on one line; a failure without it is not a kill)
    Env: NAME=value     (optional: the tests' environment, as the row asks)
    Needs: win32        (only for the Wine tests: the Windows build too)
    Kill: any           (optional: one failing test kills it, for tests
                         that catch the fault by chance; say why)

Other lines (Also caught by, Why ...) are for the reader.

In scratch copies of the tree (build/mutations/copy-N/, each with its own
build directories, built once and then incrementally) every patch is
applied, the program built, the named tests run and the patch reversed.
A mutant died when every named test failed (one, with Kill: any) and the
output shows every Expect text ("died otherwise" when it does not); it
lived when they all passed ("partly": some did). A patch that does not
apply or does not build kills nothing, and is said so.

    make mutations                     every patch
    make mutations ONLY=07,12          some of them (numbers or names)
    tests/mutations/run.py --copies 2 --write-readme
"""
import argparse
import concurrent.futures
import datetime
import os
import re
import shutil
import subprocess
import sys
import threading
import time
import xml.etree.ElementTree as ET
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
PATCHES = ROOT / "tests" / "mutations"
README = ROOT / "tests" / "README.md"
BEGIN = "<!-- mutations: last run, written by tests/mutations/run.py --write-readme -->"
END = "<!-- mutations: end of last run -->"


@dataclass
class Patch:
    path: Path
    tests: str
    mutation: str = ""
    fails: str = ""
    needs_win32: bool = False
    env: dict = field(default_factory=dict)
    expect: list = field(default_factory=list)
    kill_any: bool = False

    @property
    def name(self):
        return self.path.stem

    @property
    def number(self):
        return self.name.split("-", 1)[0]


def read_patch(path):
    fields, key, expect = {}, None, []
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith("diff --git "):
            break
        if line.startswith("Expect: "):
            expect.append(line[len("Expect: "):].strip())
            key = None
            continue
        m = re.match(r"^([A-Z][A-Za-z ()]*):\s*(.*)$", line)
        if m:
            key = m.group(1).lower()
            fields[key] = m.group(2).strip()
        elif key and line.startswith((" ", "\t")) and line.strip():
            fields[key] += " " + line.strip()
        else:
            key = None
    if not fields.get("tests"):
        raise ValueError(f"{path.name}: no 'Tests:' line before the diff")
    env = dict(pair.split("=", 1) for pair in fields.get("env", "").split())
    return Patch(path, fields["tests"], fields.get("mutation", ""), fields.get("fails", ""),
                 "win32" in fields.get("needs", "").split(), env, expect, fields.get("kill", "all") == "any")


def all_patches():
    return [read_patch(p) for p in sorted(PATCHES.glob("*.patch"))]


def select(patches, only):
    if not only:
        return patches
    wanted = [w.strip() for w in only.split(",") if w.strip()]
    chosen = [p for p in patches if any(p.name == w or p.number == w or p.number == w.zfill(2) for w in wanted)]
    missing = [w for w in wanted if not any(p.name == w or p.number == w or p.number == w.zfill(2) for p in patches)]
    if missing:
        sys.exit(f"no patch {', '.join(missing)} in {PATCHES}")
    return chosen


@dataclass
class Result:
    patch: Patch
    verdict: str  # died, died otherwise, lived, partly, fails unmutated, not applied, not built, no tests, skipped
    seconds: float = 0.0
    failed: list = field(default_factory=list)
    passed: list = field(default_factory=list)
    skipped: list = field(default_factory=list)
    log: Path = None


def run(cmd, cwd, log, env=None, timeout=None):
    with open(log, "a", encoding="utf-8") as out:
        out.write(f"\n$ {' '.join(str(c) for c in cmd)}\n")
        out.flush()
        return subprocess.run(cmd, cwd=cwd, stdout=out, stderr=subprocess.STDOUT, env=env, timeout=timeout).returncode


class Copy:
    """A scratch copy of the tree with its own build directories."""

    def __init__(self, base, index, build_jobs):
        self.dir = base / f"copy-{index}"
        self.src = self.dir / "src"
        self.build_jobs = build_jobs
        # Outside any repository for git apply: the copy lies inside the checkout's build/.
        self.env = dict(os.environ, GIT_CEILING_DIRECTORIES=str(self.dir), JOBS=str(build_jobs),
                        REDIV_JOBS=str(build_jobs))
        self.win32_built = False

    def refresh(self, log):
        """The copy takes the tree as it is now. Files are compared by content and
        a changed one gets a new time, so a build left mutated by a run cut short
        is built again."""
        self.src.mkdir(parents=True, exist_ok=True)
        listed = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"], cwd=ROOT,
                                capture_output=True, check=True).stdout.decode().split("\0")
        wanted = {name for name in listed if name and (ROOT / name).is_file()}
        copied = 0
        for name in sorted(wanted):
            source, target = ROOT / name, self.src / name
            data = source.read_bytes()
            if target.is_file() and not target.is_symlink() and target.read_bytes() == data:
                continue
            target.parent.mkdir(parents=True, exist_ok=True)
            if target.is_symlink() or target.exists():
                target.unlink()
            target.write_bytes(data)
            shutil.copymode(source, target)
            copied += 1
        gone = 0
        for path in sorted(self.src.rglob("*"), reverse=True):
            rel = path.relative_to(self.src).as_posix()
            if rel == "build" or rel.startswith("build/"):
                continue
            if path.is_file() and rel not in wanted:
                path.unlink()
                gone += 1
            elif path.is_dir() and not any(path.iterdir()):
                path.rmdir()
        with open(log, "a", encoding="utf-8") as out:
            out.write(f"copied {copied} files into {self.src}, removed {gone}\n")
        # Inside a repository git apply would take the paths as the repository's.
        inside = subprocess.run(["git", "rev-parse", "--show-toplevel"], cwd=self.src, env=self.env,
                                capture_output=True, text=True)
        if inside.returncode == 0:
            raise RuntimeError(f"{self.src} is inside the repository {inside.stdout.strip()}")
        stale = self.dir / "applied"
        if stale.exists():
            stale.unlink()

    def build(self, win32, log):
        make = ["make", "-o", "setup", f"JOBS={self.build_jobs}"]
        if win32:
            if run(make + ["build-win32"], self.src, log, self.env) != 0:
                return False
            self.win32_built = True
        return run(make + ["build-linux"], self.src, log, self.env) == 0

    def apply(self, patch, log, reverse=False):
        args = ["git", "apply", "--whitespace=nowarn"] + (["-R"] if reverse else []) + [str(patch.path)]
        ok = run(args, self.src, log, self.env) == 0
        marker = self.dir / "applied"
        if ok and not reverse:
            marker.write_text(patch.name + "\n")
        elif ok and marker.exists():
            marker.unlink()
        return ok

    def ctest(self, patch, log, test_jobs):
        junit = self.dir / f"{patch.name}.junit.xml"
        if junit.exists():
            junit.unlink()
        output = self.dir / f"{patch.name}.ctest.txt"
        cmd = ["ctest", "--test-dir", str(self.src / "build" / "linux"), "-R", patch.tests, "--no-tests=error",
               "--output-on-failure", "--output-junit", str(junit), "-j", str(test_jobs)]
        output.write_text("", encoding="utf-8")
        run(cmd, self.src, output, dict(self.env, **patch.env))
        text = output.read_text(encoding="utf-8", errors="replace")
        with open(log, "a", encoding="utf-8") as out:
            out.write(text)
        # ctest adds the fixtures the named tests need; they are not the mutant's to kill.
        names = [[name for name in names if re.search(patch.tests, name)] for names in read_junit(junit)]
        return names, text


def read_junit(path):
    """(failed, passed, skipped) test names from ctest's JUnit file."""
    failed, passed, skipped = [], [], []
    if not path.exists():
        return failed, passed, skipped
    for case in ET.parse(path).getroot().iter("testcase"):
        name = case.get("name")
        if case.find("failure") is not None or case.find("error") is not None:
            failed.append(name)
        elif case.find("skipped") is not None or case.get("status") in ("notrun", "disabled"):
            skipped.append(name)
        else:
            passed.append(name)
    return failed, passed, skipped


def verdict_of(failed, passed, skipped, kill_any=False):
    if not (failed or passed or skipped):
        return "no tests"
    if failed and (kill_any or not (passed or skipped)):
        return "died"
    if failed:
        return "partly"  # some named test passed or did not run: see the log
    if passed:
        return "lived"
    return "skipped"


def try_patch(copy, patch, logs, test_jobs, baseline, say):
    log = logs / f"{patch.name}.log"
    log.write_text(f"{patch.name}: {patch.mutation}\ntests: {patch.tests}\n", encoding="utf-8")
    start = time.monotonic()
    result = Result(patch, "", log=log)
    if baseline:
        # The named tests must pass unmutated, or their failure says nothing.
        if not copy.build(patch.needs_win32, log):
            result.verdict = "not built"
        else:
            (failed, passed, skipped), _ = copy.ctest(patch, log, test_jobs)
            if failed or skipped or not passed:
                result.verdict = "fails unmutated"
                result.failed, result.skipped = failed, skipped
    if result.verdict:
        pass
    elif not copy.apply(patch, log):
        result.verdict = "not applied"
    else:
        try:
            if not copy.build(patch.needs_win32, log):
                result.verdict = "not built"
            else:
                (result.failed, result.passed, result.skipped), text = copy.ctest(patch, log, test_jobs)
                result.verdict = verdict_of(result.failed, result.passed, result.skipped, patch.kill_any)
                missing = [e for e in patch.expect if e not in text]
                if result.verdict == "died" and missing:
                    result.verdict = "died otherwise"
                    with open(log, "a", encoding="utf-8") as out:
                        out.write("\nnot in the output: " + "; ".join(missing) + "\n")
        finally:
            if not copy.apply(patch, log, reverse=True):
                raise RuntimeError(f"{patch.name} could not be reversed in {copy.src}: see {log}")
    result.seconds = time.monotonic() - start
    say(f"{patch.name}: {result.verdict} ({result.seconds:.0f} s)"
        + (f"; passed: {', '.join(result.passed)}" if result.verdict in ("partly", "lived") and result.passed else "")
        + (f"; see {log}" if result.verdict not in ("died",) else ""))
    return result


def weight(patch):
    """Longest first, so the copies end near one another."""
    t = patch.tests
    if "overnight" in t or "lock" in t:
        return 0
    if "e2e_" in t or "wine_" in t or "practice_site" in t:
        return 1
    return 2


def default_copies():
    cores = os.cpu_count() or 2
    mem_gib = 2
    try:
        for line in open("/proc/meminfo"):
            if line.startswith("MemAvailable:"):
                mem_gib = int(line.split()[1]) // 1048576
    except OSError:
        pass
    # A copy builds with its share of the cores, then mostly waits on one
    # desktop test of up to about 1 GiB with its browser engine.
    return max(1, min(4, cores // 3, mem_gib // 2))


TABLE_HEAD = ["| patch | tests | result | time | run |", "| --- | --- | --- | --- | --- |"]


def table(results, when, head):
    """The result rows; a row's run is its date and commit, as a run of some
    patches keeps the other rows of earlier ones."""
    run_of = f"{when.removesuffix(' UTC')}, {head}"
    lines = [f"Run: {when}, commit {head}.", ""] + TABLE_HEAD
    for r in sorted(results, key=lambda r: r.patch.name):
        tests = r.patch.tests.replace("|", "\\|")
        lines.append(f"| `{r.patch.name}` | `{tests}` | {r.verdict} | {fmt_time(r.seconds)} | {run_of} |")
    return lines


def fmt_time(seconds):
    return f"{seconds:.0f} s" if seconds < 90 else f"{seconds / 60:.1f} min"


def write_readme(results, when, head, complete, took=""):
    text = README.read_text(encoding="utf-8")
    rows = {}
    if BEGIN in text and not complete:
        # A run of some patches mends their rows and keeps the others'.
        old = text.split(BEGIN, 1)[1].split(END, 1)[0]
        for line in old.splitlines():
            m = re.match(r"^\| `([^`]+)` \|", line)
            if m:
                rows[m.group(1)] = line
    new = {r.patch.name: line for r, line in zip(sorted(results, key=lambda r: r.patch.name),
                                                  table(results, when, head)[4:])}
    rows.update(new)
    known = {p.name for p in all_patches()}
    body = [f"Last run: {when}, commit {head}, {os.cpu_count()} cores: {len(results)} patches{took}"
            + ("." if complete else "; the other rows are from earlier runs."), "",
            ] + TABLE_HEAD
    body += [rows[k] for k in sorted(rows) if k in known]
    block = BEGIN + "\n" + "\n".join(body) + "\n" + END
    if BEGIN in text:
        before, rest = text.split(BEGIN, 1)
        text = before + block + rest.split(END, 1)[1]
    else:
        text = text.rstrip("\n") + "\n\n### The last run of `make mutations`\n\n" + block + "\n"
    README.write_text(text, encoding="utf-8")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--only", default=os.environ.get("ONLY", ""), help="patches by number or name, comma-separated")
    ap.add_argument("--copies", type=int, default=0, help="scratch copies side by side (default: by cores and memory)")
    ap.add_argument("--test-jobs", type=int, default=2, help="ctest -j inside a copy")
    ap.add_argument("--scratch", type=Path, default=ROOT / "build" / "mutations", help="where the copies live")
    ap.add_argument("--write-readme", action="store_true", help="put the result table in tests/README.md")
    ap.add_argument("--baseline", action="store_true",
                    help="first run each patch's tests unmutated: they must pass")
    ap.add_argument("--list", action="store_true", help="list the patches and their tests, and run nothing")
    args = ap.parse_args()
    args.scratch = args.scratch.resolve()

    patches = select(all_patches(), args.only)
    if args.list:
        for p in patches:
            env = " ".join(f"{k}={v}" for k, v in p.env.items())
            print(f"{p.name}\t{p.tests}{'  [win32]' if p.needs_win32 else ''}{'  ' + env if env else ''}")
        return 0
    if not patches:
        sys.exit("no patches")
    copies = min(args.copies or default_copies(), len(patches))
    build_jobs = max(2, (os.cpu_count() or 2) // copies)
    logs = args.scratch / "logs"
    logs.mkdir(parents=True, exist_ok=True)
    lock = threading.Lock()

    def say(message):
        with lock:
            print(message, flush=True)

    head = subprocess.run(["git", "rev-parse", "--short", "HEAD"], cwd=ROOT, capture_output=True,
                          text=True).stdout.strip() or "?"
    dirty = subprocess.run(["git", "status", "--porcelain", "--untracked-files=no"], cwd=ROOT,
                           capture_output=True, text=True).stdout.strip()
    head += " with changes" if dirty else ""
    when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    say(f"{len(patches)} patches in {copies} scratch copies under {args.scratch}, logs in {logs}")

    started = time.monotonic()
    queue = sorted(patches, key=lambda p: (weight(p), p.name))
    queue_lock = threading.Lock()
    results = []

    def worker(index):
        copy = Copy(args.scratch, index, build_jobs)
        setup_log = logs / f"copy-{index}.log"
        setup_log.write_text("", encoding="utf-8")
        copy.refresh(setup_log)
        # The unmutated build first: a patch's build is then incremental.
        needs_win32 = any(p.needs_win32 for p in patches)
        if not copy.build(needs_win32, setup_log):
            say(f"copy-{index}: the unmutated tree does not build: see {setup_log}")
            return []
        mine = []
        while True:
            with queue_lock:
                if not queue:
                    return mine
                patch = queue.pop(0)
            mine.append(try_patch(copy, patch, logs, args.test_jobs, args.baseline, say))

    with concurrent.futures.ThreadPoolExecutor(copies) as pool:
        for done in pool.map(worker, range(copies)):
            results.extend(done)

    say("")
    for line in table(results, when, head):
        say(line)
    lived = [r for r in results if r.verdict != "died"]
    if args.write_readme:
        took = f" in {fmt_time(time.monotonic() - started)} with {copies} copies"
        write_readme(results, when, head, complete=len(patches) == len(all_patches()), took=took)
        say(f"\nwrote the table into {README.relative_to(ROOT)}")
    if lived:
        say(f"\nnot killed: {', '.join(r.patch.name + ' (' + r.verdict + ')' for r in lived)}")
        return 1
    say(f"\nevery mutant died ({len(results)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())

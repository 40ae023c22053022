"""The mutation patches against today's tree, and the runner's reading of
them and of ctest's results. Running the mutants is `make mutations`; this
only shows that each patch still applies, still names tests that exist, and
that the runner would not call a mutant dead that is not."""
import os
import re
import subprocess
import tempfile
import textwrap
import unittest
from pathlib import Path
from unittest import mock

import run

BUILD = os.environ.get("REDIV_BUILD_DIR", "")


def registered(regex=""):
    """The names ctest's own regex selects (a parameterised case's name goes on
    past its parameter's, with "  # GetParam() = ..."), without the fixtures
    ctest would add to run them."""
    listed = subprocess.run(["ctest", "--test-dir", BUILD, "-N"] + (["-R", regex, "-FA", ".*"] if regex else []),
                            capture_output=True, text=True, check=True).stdout
    return re.findall(r"^\s*Test\s+#\d+: (.+?)\s*$", listed, re.M)


class PatchesTest(unittest.TestCase):
    def test_each_patch_applies_to_the_tree_and_names_how_it_fails(self):
        for patch in run.all_patches():
            with self.subTest(patch=patch.name):
                self.assertRegex(patch.name, r"^\d{2,3}-[a-z0-9-]+$")
                self.assertTrue(patch.mutation and patch.fails, "a Mutation: and a Fails: line")
                checked = subprocess.run(["git", "apply", "--check", str(patch.path)], cwd=run.ROOT,
                                         capture_output=True, text=True)
                self.assertEqual(checked.returncode, 0, checked.stderr)

    def test_each_patch_names_registered_tests_and_the_table_a_patch_for_each_row(self):
        if not BUILD:
            self.skipTest("REDIV_BUILD_DIR not set: run from ctest")
        wine_built = bool(registered("^wine_test_"))
        patches = run.all_patches()
        for patch in patches:
            with self.subTest(patch=patch.name):
                if patch.needs_win32 and not wine_built:
                    continue  # a build without the Windows program (or REDIV_SKIP_WIN32=1) registers no Wine tests
                selected = registered(patch.tests)
                self.assertTrue(selected, f"no registered test matches {patch.tests}")
                # The runner judges by the same names: it must see each one ctest runs.
                self.assertEqual([t for t in selected if re.search(patch.tests, t)], selected)
        rows = re.findall(r"^\| `(\d{2,3})` \|", run.README.read_text(encoding="utf-8"), re.M)
        self.assertEqual(sorted(rows), sorted(p.number for p in patches),
                         "each row of the mutations table has its patch, and each patch its row")


class RunnerTest(unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp())

    def tearDown(self):
        for path in sorted(self.dir.rglob("*"), reverse=True):
            path.rmdir() if path.is_dir() else path.unlink()
        self.dir.rmdir()

    def test_a_header_is_read_up_to_the_diff(self):
        path = self.dir / "07-sample.patch"
        path.write_text(textwrap.dedent("""\
            Mutation: cycles/x.cpp: the check dropped,
              on two lines.
            Tests: ^NightTest\\.A$|^e2e_test_b$
            Env: REDIV_E2E_OBSERVED_S=40 OTHER=a=b
            Needs: win32
            Kill: any
            Fails: a press after the stop.
            Expect: a press after the stop
            Expect: kliknięć: 0, chybione: 4

            diff --git a/cycles/x.cpp b/cycles/x.cpp
            --- a/cycles/x.cpp
            +++ b/cycles/x.cpp
            @@ -1 +1 @@
            -Tests: not a header line
            +Expect: nor this
            """), encoding="utf-8")
        patch = run.read_patch(path)
        self.assertEqual(patch.number, "07")
        self.assertEqual(patch.mutation, "cycles/x.cpp: the check dropped, on two lines.")
        self.assertEqual(patch.tests, "^NightTest\\.A$|^e2e_test_b$")
        self.assertEqual(patch.env, {"REDIV_E2E_OBSERVED_S": "40", "OTHER": "a=b"})
        self.assertTrue(patch.needs_win32)
        self.assertTrue(patch.kill_any)
        plain = self.dir / "09-plain.patch"
        plain.write_text("Mutation: m\nTests: ^t$\nFails: f\n\ndiff --git a/x b/x\n", encoding="utf-8")
        self.assertFalse(run.read_patch(plain).kill_any)
        self.assertFalse(run.read_patch(plain).needs_win32)
        self.assertEqual(patch.expect, ["a press after the stop", "kliknięć: 0, chybione: 4"])

    def test_a_patch_without_tests_is_refused(self):
        path = self.dir / "08-none.patch"
        path.write_text("Mutation: something\n\ndiff --git a/x b/x\n", encoding="utf-8")
        with self.assertRaises(ValueError):
            run.read_patch(path)

    def test_only_every_named_test_failing_is_a_kill(self):
        cases = [
            (["a", "b"], [], [], "died"),
            (["a"], ["b"], [], "partly"),
            (["a"], [], ["b"], "partly"),
            ([], ["a", "b"], [], "lived"),
            ([], [], ["a"], "skipped"),
            ([], [], [], "no tests"),
        ]
        for failed, passed, skipped, verdict in cases:
            with self.subTest(failed=failed, passed=passed, skipped=skipped):
                self.assertEqual(run.verdict_of(failed, passed, skipped), verdict)
        # A fault some of the tests catch by chance: one failure is enough, none is not.
        self.assertEqual(run.verdict_of(["a"], ["b", "c"], [], kill_any=True), "died")
        self.assertEqual(run.verdict_of([], ["a", "b"], [], kill_any=True), "lived")

    def test_ctests_results_are_read_and_its_fixtures_left_out(self):
        junit = self.dir / "result.junit.xml"
        junit.write_text(textwrap.dedent("""\
            <?xml version="1.0" encoding="UTF-8"?>
            <testsuite name="Linux" tests="4" failures="1" skipped="1">
              <testcase name="wine_prefix" classname="wine_prefix" time="3" status="run"><system-out/></testcase>
              <testcase name="wine_test_stop" classname="wine_test_stop" time="90" status="fail">
                <failure message="Failed"/><system-out/></testcase>
              <testcase name="wine_test_stopwatch" classname="wine_test_stopwatch" time="1" status="run"/>
              <testcase name="wine_test_stop_x" classname="wine_test_stop_x" time="0" status="notrun">
                <skipped message="Disabled"/></testcase>
            </testsuite>
            """), encoding="utf-8")
        self.assertEqual(run.read_junit(junit),
                         (["wine_test_stop"], ["wine_prefix", "wine_test_stopwatch"], ["wine_test_stop_x"]))
        copy = run.Copy(self.dir, 0, 1)
        patch = run.Patch(self.dir / "57-x.patch", "^wine_test_stop$")
        copy.dir.mkdir(parents=True)

        def fake_ctest(cmd, cwd, log, env=None, timeout=None):
            (copy.dir / "57-x.junit.xml").write_text(junit.read_text(encoding="utf-8"), encoding="utf-8")
            Path(log).write_text("output of the tests\n", encoding="utf-8")
            return 8

        with mock.patch.object(run, "run", fake_ctest):
            (failed, passed, skipped), text = copy.ctest(patch, self.dir / "log.txt", 1)
        self.assertEqual((failed, passed, skipped), (["wine_test_stop"], [], []))
        self.assertIn("output of the tests", text)

    def test_a_run_of_some_patches_mends_their_rows_and_keeps_the_others(self):
        readme = self.dir / "README.md"
        readme.write_text("# Tests\n\nprose\n", encoding="utf-8")
        patches = {n: run.Patch(self.dir / f"{n}.patch", f"^t{n[:2]}$") for n in ("01-a", "02-b", "03-c")}
        with mock.patch.object(run, "README", readme), \
                mock.patch.object(run, "all_patches", lambda: list(patches.values())):
            run.write_readme([run.Result(p, "died", 5) for p in patches.values()], "then", "abc", complete=True)
            run.write_readme([run.Result(patches["02-b"], "lived", 100)], "now", "def", complete=False)
            text = readme.read_text(encoding="utf-8")
        self.assertTrue(text.startswith("# Tests\n\nprose\n"))
        self.assertEqual(text.count(run.BEGIN), 1)
        self.assertIn("| `01-a` | `^t01$` | died | 5 s | then, abc |", text)
        self.assertIn("| `02-b` | `^t02$` | lived | 1.7 min | now, def |", text)
        self.assertIn("| `03-c` | `^t03$` | died | 5 s | then, abc |", text)
        self.assertNotIn("| `02-b` | `^t02$` | died", text)


if __name__ == "__main__":
    unittest.main()

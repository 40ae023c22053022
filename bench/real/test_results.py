"""The benchmark's figures are quoted only for a run that started on a quiet
machine, and always beside the raw figures they come from."""

import contextlib
import copy
import io
import json
import os
import tempfile
import unittest

import desktop_bench
import results

HERE = os.path.dirname(os.path.abspath(__file__))
LAST_RAW = os.path.join(HERE, "..", "last-results.json")


def last_run():
    with open(LAST_RAW) as f:
        return json.load(f)


def started_at(load):
    raw = copy.deepcopy(last_run())
    raw["machine"].update(load_before=load, load_limit=2.0)
    return raw


class KeepTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.summary = os.path.join(self.dir.name, "results.md")

    def tearDown(self):
        self.dir.cleanup()

    def test_a_quiet_run_is_kept_with_its_raw_figures_beside_it(self):
        raw = started_at(0.5)
        self.assertIsNone(results.keep(raw, "the table", self.summary))
        with open(self.summary) as f:
            self.assertEqual(f.read(), "the table\n")
        with open(os.path.join(self.dir.name, "results.json")) as f:
            self.assertEqual(json.load(f), raw)

    def test_a_run_started_above_the_limit_is_not_quoted_and_says_why(self):
        with open(self.summary, "w") as f:
            f.write("an earlier run\n")
        refused = results.keep(started_at(2.5), "the table", self.summary)
        self.assertIn("not quoted", refused)
        self.assertIn("2.50", refused)
        with open(self.summary) as f:
            self.assertEqual(f.read(), "an earlier run\n")
        self.assertFalse(os.path.exists(results.raw_path(self.summary)))

    def test_the_limit_itself_is_still_quiet(self):
        self.assertIsNone(results.refusal(started_at(2.0)))


class FromRawTest(unittest.TestCase):
    """desktop_bench.py --from-raw: the report written again from raw figures."""

    def run_from_raw(self, raw):
        with tempfile.TemporaryDirectory() as d:
            source, out = os.path.join(d, "source.json"), os.path.join(d, "summary.md")
            with open(source, "w") as f:
                json.dump(raw, f)
            printed, said = io.StringIO(), io.StringIO()
            with contextlib.redirect_stdout(printed), contextlib.redirect_stderr(said):
                code = desktop_bench.main(["--from-raw", source, "--out", out])
            written = None
            if os.path.exists(out):
                with open(out) as f, open(results.raw_path(out)) as g:
                    written = (f.read(), json.load(g))
            return code, printed.getvalue(), said.getvalue(), written

    def test_a_quiet_run_is_written_with_what_it_compares_and_its_load(self):
        code, printed, _, written = self.run_from_raw(started_at(0.25))
        self.assertEqual(code, 0)
        summary, raw = written
        self.assertEqual(summary, printed)
        self.assertIn("Compares the running program with", summary)
        self.assertIn("load average 0.25 at the start", summary)
        self.assertEqual(raw["machine"]["load_before"], 0.25)

    def test_a_busy_run_is_printed_but_not_written(self):
        code, printed, said, written = self.run_from_raw(started_at(3.0))
        self.assertNotEqual(code, 0)
        self.assertIn("load average 3.00 at the start", printed)
        self.assertIn("not quoted", said)
        self.assertIsNone(written)


if __name__ == "__main__":
    unittest.main()

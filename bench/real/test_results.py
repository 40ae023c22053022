"""The benchmark's figures are quoted only for a run that started on a quiet
machine, and always beside the raw figures they come from."""

import contextlib
import copy
import io
import json
import os
import tempfile
import unittest

import background_bench
import desktop_bench
import night_memory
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


def night(ui_uss, web_uss, later_web_pid=None):
    """A night's two readings: (after 100 loads, after 3000) of the UI
    process's and the web process's USS in KiB; later_web_pid: the web
    process was replaced by one of this pid meanwhile."""
    def at(loads, ui, web, web_pid):
        engine = [{"pid": 11, "name": "WebKitNetworkPr", "uss": 10240, "pss": 15360, "rss": 60000},
                  {"pid": web_pid, "name": "WebKitWebProces", "uss": web, "pss": web + 15360, "rss": 150000}]
        every = [{"uss": ui, "pss": ui + 15360, "rss": 150000}] + engine
        return {"loads": loads, "loading_s": loads * 0.25,
                "ui": {"pid": 10, "name": "rediv-bot", "uss": ui, "pss": ui + 15360, "rss": 150000},
                "engine": engine, "total": {k: sum(p[k] for p in every) for k in ("uss", "pss", "rss")}}
    return {"loads": 3000, "settle_s": 5.0, "load_s_median": 0.25, "load_s_p90": 0.3,
            "readings": [at(100, ui_uss[0], web_uss[0], 12), at(3000, ui_uss[1], web_uss[1], later_web_pid or 12)]}


class NightMemoryTest(unittest.TestCase):
    """The night's memory in the report: growth of all the private memory
    from the first reading to the last, against the goal, and per process."""

    def report(self, raw):
        return desktop_bench.report(raw, desktop_bench.summarise(raw))

    def test_growth_is_of_the_sum_and_judged_against_the_goal(self):
        # (UI USS, web USS) after 100 and 3000 loads -> growth of all, verdict
        cases = [(((30720, 30720), (30720, 30720)), "+0.0 %", "met"),
                 # 10 MiB more in the web process: 10/70 of all
                 (((30720, 30720), (30720, 40960)), "+14.3 %", "NOT met"),
                 # the UI process shrinks as the web process grows: the sum is what counts
                 (((30720, 25600), (30720, 35840)), "+0.0 %", "met")]
        for (ui, web), growth, met in cases:
            with self.subTest(ui=ui, web=web):
                raw = last_run()
                raw["night_memory"] = night(ui, web)
                row = [line for line in self.report(raw).splitlines()
                       if line.startswith("| a night's memory: growth")]
                self.assertEqual(len(row), 1)
                self.assertIn("from 100 to 3000 page loads | %s | ≤ 10 %% | %s |" % (growth, met), row[0])

    def test_each_process_has_its_row_and_a_replaced_one_is_said_so(self):
        raw = last_run()
        raw["night_memory"] = night((30720, 30720), (30720, 33792), later_web_pid=13)
        text = self.report(raw)
        self.assertIn("| UI process (rediv-bot) | 30.0 | 30.0 | +0.0 % |", text)
        self.assertIn("| WebKitNetworkPr (pid 11) | 10.0 | 10.0 | +0.0 % |", text)
        self.assertIn("| WebKitWebProces (pid 12) | 30.0 | ended |", text)
        self.assertIn("| WebKitWebProces (pid 13, started later) | — | 33.0 |", text)
        self.assertIn("| all | 70.0 | 73.0 | +4.3 % |", text)

    def test_the_mappings_that_moved_most_are_named_by_process(self):
        raw = last_run()
        raw["night_memory"] = night((30720, 31744), (30720, 30720))
        first, last = raw["night_memory"]["readings"]
        first["ui"]["mappings"] = {"[heap]": 20000, "/usr/lib/libgtk-3.so.0": 500}
        last["ui"]["mappings"] = {"[heap]": 21024, "/usr/lib/libgtk-3.so.0": 500, "[anonymous]": 8}
        first["engine"][1]["mappings"] = {"[anonymous]": 9000}
        last["engine"][1]["mappings"] = {"[anonymous]": 8900}
        self.assertIn("(KiB, by mapping): rediv-bot [heap] +1024; WebKitWebProces [anonymous] -100; "
                      "rediv-bot [anonymous] +8.", self.report(raw))

    def test_a_run_without_it_reports_no_night(self):
        raw = last_run()
        raw.pop("night_memory", None)
        self.assertNotIn("night's memory", self.report(raw))


def pipes(*steps, page_ms=None):
    """Pipe entries in seq order from (kind, row) pairs; the site records one
    every 10 ms, and page_ms(n) is the page's own clock, if it tells one."""
    entries = [{"seq": n, "kind": "pipe_" + kind, "row": row, "time": n / 100.0}
               for n, (kind, row) in enumerate(steps, 1)]
    for e in entries:
        if page_ms and page_ms(e["seq"]) is not None:
            e["page_ms"] = page_ms(e["seq"])
    return entries


def whole():
    return [step for k in range(1, 16) for step in (("open", k), ("lit", k))]


class BackgroundBurstTest(unittest.TestCase):
    def test_only_bursts_that_light_every_row_in_order_are_timed(self):
        cases = [
            ("whole", whole(), [0.29], 0),
            ("row 3 closed, not lit", whole()[:5] + [("closed", 3)] + whole()[6:], [], 1),
            ("begun and never ended", whole()[:10], [], 1),
            ("begun again before the end", whole()[:10] + whole(), [0.29], 1),
            ("a row lit out of turn", whole()[:4] + [("lit", 5)] + whole()[4:], [], 1),
        ]
        for name, steps, spans, broken in cases:
            with self.subTest(name):
                found, not_whole = background_bench.spans_of(pipes(*steps))
                self.assertEqual([round(s, 2) for s in found], spans)
                self.assertEqual(not_whole, broken)

    def test_the_pages_clock_times_a_burst_within_one_document(self):
        cases = [
            ("the page's own times", lambda n: 5000.0 + 2 * n, [0.058], 0),
            ("a page that tells no time", lambda n: None, [], 1),
            ("a clock that went back: another document", lambda n: 5000.0 + 2 * n if n < 20 else 10.0, [], 1),
        ]
        for name, page_ms, spans, broken in cases:
            with self.subTest(name):
                found, not_whole = background_bench.spans_of(pipes(*whole(), page_ms=page_ms),
                                                             background_bench.page_clock)
                self.assertEqual([round(s, 3) for s in found], spans)
                self.assertEqual(not_whole, broken)
                # The site's record still times the same burst by its own clock.
                self.assertEqual([round(s, 2) for s in background_bench.spans_of(pipes(*whole()))[0]], [0.29])

    def test_the_goal_is_judged_against_the_bare_xtest_burst_that_waits_for_each_release(self):
        figures = {"program_ms": [200.0, 210.0, 190.0], "program_broken": 0,
                   "xtest_ms": [250.0, 260.0, 240.0], "xtest_broken": 0,
                   "xtest_one_sync_ms": [], "xtest_one_sync_broken": 3}
        self.assertEqual(background_bench.row("under xfwm4", figures),
                         "| under xfwm4 | the site's record | 200.0 (3 whole, 0 not) | 250.0 (3 whole, 0 not) | "
                         "0.80× | ≤ 0.5× | NOT met | — (0 whole, 3 not) |")
        figures.update(program_page_ms=[20.0], program_page_broken=0, xtest_page_ms=[200.0], xtest_page_broken=0)
        self.assertIn("| under xfwm4 | the page's clock | 20.0 (1 whole, 0 not) | 200.0 (1 whole, 0 not) | 0.10× | "
                      "≤ 0.5× | met | — (0 whole, 0 not) |",
                      background_bench.row("under xfwm4", figures, "_page", "the page's clock"))
        figures.update(xtest_ms=[500.0], xtest_broken=2, xtest_one_sync_ms=[100.0], xtest_one_sync_broken=0)
        self.assertIn("| 500.0 (1 whole, 2 not) | 0.40× | ≤ 0.5× | met | 100.0 (1 whole, 0 not) |",
                      background_bench.row("bare Xvfb", figures))
        figures.update(xtest_ms=[])
        self.assertIn("— (no whole bare XTest burst) | ≤ 0.5× |  |", background_bench.row("bare Xvfb", figures))


if __name__ == "__main__":
    unittest.main()

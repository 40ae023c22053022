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
import glance
import night_memory
import page_bursts
import readout_bench
import results
import wakeups

HERE = os.path.dirname(os.path.abspath(__file__))
LAST_RAW = os.path.join(HERE, "..", "last-results.json")
LAST_BACKGROUND_RAW = os.path.join(HERE, "..", "last-results-background.json")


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


def light_report(seq, steps, time=1.0):
    """A light friends page's one report of what it saw: steps (kind, row, page_ms)."""
    return {"seq": seq, "kind": "pipe_burst", "row": None, "time": time, "presses": 60, "releases": 60,
            "steps": [["pipe_" + kind, row, ms] for kind, row, ms in steps]}


def whole_timed(start_ms=1000.0, step_ms=2.0):
    return [(kind, row, start_ms + step_ms * n) for n, (kind, row) in enumerate(whole())]


class LightPageBurstTest(unittest.TestCase):
    """A light page reports a burst once, after it: its steps carry the
    page's clock, and only that clock can time it."""

    def spans(self, entries, clock=background_bench.page_clock):
        found, broken = background_bench.spans_of(background_bench.pipe_steps(entries), clock)
        return [round(s, 3) for s in found], broken

    def test_a_report_is_timed_by_its_own_steps(self):
        timed = whole_timed()
        cases = [
            ("one report", [light_report(1, timed)], ([0.058], 0)),
            # The buttons rested mid-burst: the page sent what it had and went on.
            ("split by a rest", [light_report(1, timed[:11]), light_report(2, timed[11:])], ([0.058], 0)),
            ("row 4 closed unlit", [light_report(1, timed[:7] + [("closed", 4, 1014.0)] + timed[8:])], ([], 1)),
            # Beside the full page's own entries, in the record's order.
            ("after a full page's burst", pipes(*whole(), page_ms=lambda n: 10.0 * n) + [light_report(31, timed)],
             ([0.29, 0.058], 0)),
        ]
        for name, entries, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.spans(entries), expected)

    def test_the_sites_record_cannot_time_a_light_page(self):
        self.assertEqual(self.spans([light_report(1, whole_timed())], background_bench.site_clock), ([], 1))

    def test_a_burst_ends_at_the_fifteenth_pipe_lit_in_either_kind_of_report(self):
        ends = background_bench.ends_a_burst
        self.assertTrue(ends(light_report(3, whole_timed())))
        self.assertFalse(ends(light_report(3, whole_timed()[:-1])))
        self.assertTrue(ends(pipes(*whole())[-1]))
        self.assertFalse(ends(pipes(*whole())[-2]))

    def test_the_light_page_is_judged_against_its_own_goal(self):
        raw = {"machine": {"date": "d", "cpu": "c", "cores": 1, "webkitgtk": "w", "load_before": 0.1,
                           "load_limit": 2.0}, "window_manager": "xfwm4"}
        today = {"program_page_ms": [200.0], "xtest_page_ms": [250.0], "program_ms": [200.0], "xtest_ms": [250.0]}
        raw.update(bare=today, managed=today, bare_light={"program_page_ms": [20.0], "xtest_page_ms": [250.0]},
                   managed_light={"program_page_ms": [30.0], "xtest_page_ms": [250.0]})
        text = background_bench.report(raw)
        self.assertIn("| bare Xvfb, light page | the page's clock | 20.0 (1 whole, 0 not) | 250.0 (1 whole, 0 not) | "
                      "0.08× | ≤ 0.1× | met |", text)
        self.assertIn("| under xfwm4, light page | the page's clock | 30.0 (1 whole, 0 not) | 250.0 (1 whole, 0 not) | "
                      "0.12× | ≤ 0.1× | NOT met |", text)
        self.assertIn("| bare Xvfb | the page's clock | 200.0 (1 whole, 0 not) | 250.0 (1 whole, 0 not) | 0.80× | "
                      "≤ 0.5× | NOT met |", text)
        # The site's record times no light page.
        self.assertNotIn("light page | the site's record", text)


class ServerSpanTest(unittest.TestCase):
    def test_each_whole_burst_goes_to_the_way_that_made_it(self):
        def burst(at_ns, events=60, gap_ns=100_000):
            kinds = [6, 4, 5] * events
            return [(k, at_ns // 1_000_000, at_ns + n * gap_ns, 0, 0) for n, k in enumerate(kinds)]
        groups = [burst(1_000_000_000),                     # before the first friends page: not counted
                  burst(5_000_000_000),                     # the program's
                  burst(7_000_000_000),                     # made while the bare XTest burst ran
                  burst(9_000_000_000, events=59),          # a burst short of one event of each
                  burst(9_500_000_000, gap_ns=200_000)]     # the one-XSync burst's
        runs = [("xtest", 6_999_000_000, 7_100_000_000, {}), ("xtest_one_sync", 9_400_000_000, 9_600_000_000, {})]
        figures = background_bench.server_figures(groups, runs, counted_from=2_000_000_000)
        self.assertEqual(figures, {"program_server_us": [17900.0], "xtest_server_us": [17900.0],
                                   "xtest_one_sync_server_us": [35800.0]})


class PageBurstJudgeTest(unittest.TestCase):
    def test_the_program_is_judged_against_the_faster_bare_burst_that_always_landed_whole(self):
        program = {"program_page_ms": [110.0, 120.0, 130.0]}
        cases = [
            ("both whole: the faster", {"xtest_page_ms": [100.0], "xtest_one_sync_page_ms": [200.0]},
             (1.2, "xtest")),
            ("the faster broke once: the other", {"xtest_page_ms": [100.0], "xtest_page_broken": 1,
                                                  "xtest_one_sync_page_ms": [240.0]}, (0.5, "xtest_one_sync")),
            ("none whole every time", {"xtest_page_ms": [100.0], "xtest_page_broken": 1,
                                       "xtest_one_sync_page_ms": [], "xtest_one_sync_page_broken": 3}, (None, None)),
        ]
        for name, xtest, (ratio, way) in cases:
            with self.subTest(name):
                r, found, _ = page_bursts.judged(dict(program, **xtest))
                self.assertEqual((round(r, 3) if r is not None else None, found), (ratio, way))
        self.assertEqual(page_bursts.judged({"program_page_ms": [], "xtest_page_ms": [100.0]})[0], None)

    def test_the_main_table_has_a_row_per_desktop_with_its_verdict(self):
        raw = {"window_manager": "xfwm4", "page_bursts": {
            "bare": {"program_page_ms": [105.0], "xtest_page_ms": [100.0], "xtest_one_sync_page_ms": [300.0]},
            "managed": {"program_page_ms": [150.0], "xtest_page_ms": [100.0], "xtest_one_sync_page_ms": [],
                        "xtest_one_sync_page_broken": 2}}}
        self.assertEqual(page_bursts.ratio_rows(raw), [
            "| pipe burst with the real pointer, timed by the page's clock, bare Xvfb: program / bare XTest, waiting "
            "for each release | 1.05× | ≤ 1.1× | met |",
            "| pipe burst with the real pointer, timed by the page's clock, under xfwm4: program / bare XTest, waiting "
            "for each release | 1.50× | ≤ 1.1× | NOT met |"])
        self.assertEqual(page_bursts.ratio_rows({}), [])


class WakeupsTest(unittest.TestCase):
    def test_the_main_thread_and_all_live_threads_per_second(self):
        before = {100: ("rediv-bot", 1000, 10), 101: ("gmain", 50, 0), 102: ("gone", 7, 0)}
        after = {100: ("rediv-bot", 1600, 70), 101: ("gmain", 110, 0), 103: ("new", 900, 0)}
        w = wakeups.per_second(100, before, after, 60.0)
        self.assertEqual((w["main_per_s"], w["main_involuntary_per_s"], w["all_per_s"]), (10.0, 1.0, 11.0))
        self.assertEqual([t["thread"] for t in w["threads"]], ["rediv-bot", "gmain"])

    def test_a_live_process_is_read(self):
        found = wakeups.switches(os.getpid())
        self.assertIn(os.getpid(), found)
        self.assertTrue(all(v >= 0 and i >= 0 for _, v, i in found.values()))


class ReadoutMovesTest(unittest.TestCase):
    def test_no_move_goes_near_the_readout(self):
        # The pointer's own picture drawn over the readout would be taken for its paint.
        origin = (31, 177)
        x, y, w, h = readout_bench.readout_area()
        moves = readout_bench.points(origin, 500)
        near = [p for p in moves if origin[0] + x - readout_bench.KEEP_OFF <= p[0] < origin[0] + x + w + readout_bench.KEEP_OFF
                and origin[1] + y - readout_bench.KEEP_OFF <= p[1] < origin[1] + y + h + readout_bench.KEEP_OFF]
        self.assertEqual(near, [])
        # Over the window and off it alike.
        inside = [p for p in moves if 31 <= p[0] < 31 + 1160 and 177 <= p[1] < 177 + 649]
        self.assertTrue(0 < len(inside) < len(moves))


def glance_raws():
    main = last_run()
    main["idle"]["program"]["cpu_percent"] = 0.05
    main["idle"]["bare"]["cpu_percent"] = 0.40
    main["idle"]["program"]["schedstat_percent"] = 0.01
    main["idle"]["bare"]["schedstat_percent"] = 0.50
    main["machine"].update(load_before=0.5, load_limit=2.0)
    main["idle"].update(requests_total=0, requests=[], requests_seconds=60.0)
    main["idle"]["wakeups"] = {"program": {"main_per_s": 0.5, "all_per_s": 3.0, "seconds": 60.0},
                               "bare": {"main_per_s": 100.2, "all_per_s": 100.2, "seconds": 60.0}}
    main["page_bursts"] = {"bare": {"program_page_ms": [250.0], "xtest_page_ms": [240.0],
                                    "xtest_one_sync_page_ms": [460.0]},
                           "managed": {"program_page_ms": [300.0], "xtest_page_ms": [250.0],
                                       "xtest_one_sync_page_ms": [], "xtest_one_sync_page_broken": 2}}
    main["readout"] = {"n": 100, "moves": 100, "missed": 0, "wrong_n": 0, "median_ms": 4.2, "worst_ms": 15.0}
    with open(LAST_BACKGROUND_RAW) as f:
        background = json.load(f)
    background["machine"].update(load_before=0.5, load_limit=2.0)
    background["window_manager"] = "xfwm4"
    background["bare"] = {"program_page_ms": [209.0, 210.0], "xtest_page_ms": [247.5]}
    background["managed"] = {"program_page_ms": [216.5], "xtest_page_ms": [268.5]}
    background["bare_light"] = {"program_page_ms": [20.0], "xtest_page_ms": [240.0]}
    background["managed_light"] = {"program_page_ms": [40.0], "xtest_page_ms": [250.0]}
    return main, background


class GlanceTest(unittest.TestCase):
    """The main figures side by side from one run, each against its goal."""

    def rows(self, main, background):
        return {line.split(" | ")[0][2:]: line for line in glance.report(main, background).splitlines()
                if line.startswith("| ") and not line.startswith("| figure")}

    def test_each_figure_against_its_goal(self):
        rows = self.rows(*glance_raws())
        expect = {
            "idle CPU: program / a bare loop reading the pointer every 10 ms": "| 0.12× (0.050 % against 0.400 % of a core, utime+stime; by schedstat 0.02×) | ≤ 0.2× | met |",
            "X requests while idle, per 10 ms": "| 0.00 (none) | none while the pointer is still | met |",
            "the same, timed by the page, bare Xvfb": "| 1.04× (250.0 ms against 240.0 ms, bare XTest, waiting for each release) | ≤ 1.1× a bare XTest burst that lands whole | met |",
            "the same, timed by the page, under xfwm4": "| 1.20× (300.0 ms against 250.0 ms, bare XTest, waiting for each release) | ≤ 1.1× a bare XTest burst that lands whole | NOT met |",
            "background burst / bare XTest waiting for each release, by the page, light page, bare Xvfb": "| 0.08× (20.0 against 240.0 ms; on today's page 0.85× (209.5 against 247.5 ms)) | ≤ 0.1× | met |",
            "background burst / bare XTest waiting for each release, by the page, light page, under xfwm4": "| 0.16× (40.0 against 250.0 ms; on today's page 0.81× (216.5 against 268.5 ms)) | ≤ 0.1× | NOT met |",
            "X/Y readout: pointer move → the readout painted, median / worst": "| 4.2 / 15.0 ms (100 moves, 0 missed, 0 wrong) | ≤ 16 ms | met |",
        }
        for name, tail in expect.items():
            with self.subTest(name):
                self.assertTrue(rows[name].endswith(tail), rows[name])

    def test_a_slow_or_unchecked_readout_and_requests_while_idle_fail(self):
        main, background = glance_raws()
        main["idle"]["requests_total"] = 6000
        main["idle"]["requests"] = [{"request": "QueryPointer", "count": 6000}]
        main["readout"].update(worst_ms=9.0, wrong_n=1)
        rows = self.rows(main, background)
        self.assertTrue(rows["X requests while idle, per 10 ms"].endswith("| 1.00 (QueryPointer 6000) | none while the pointer is still | NOT met |"))
        self.assertTrue(rows["X/Y readout: pointer move → the readout painted, median / worst"].endswith("| NOT met |"))

    def test_it_is_written_on_top_only_when_both_runs_may_be_quoted(self):
        main, background = glance_raws()
        with tempfile.TemporaryDirectory() as d:
            paths = [os.path.join(d, name) for name in ("main.json", "background.json")]
            out = os.path.join(d, "results.md")
            for load_before, code, on_top in ((0.5, 0, True), (2.5, 3, False)):
                with self.subTest(load_before=load_before):
                    with open(out, "w") as f:
                        f.write("### Real desktop (Xvfb)\n\nthe table\n")
                    background["machine"]["load_before"] = load_before
                    for path, raw in zip(paths, (main, background)):
                        with open(path, "w") as f:
                            json.dump(raw, f)
                    with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()):
                        self.assertEqual(glance.main(["--main", paths[0], "--background", paths[1], "--out", out]),
                                         code)
                        # Once more: the section is replaced, not written twice.
                        glance.main(["--main", paths[0], "--background", paths[1], "--out", out])
                    with open(out) as f:
                        text = f.read()
                    self.assertEqual(text.startswith(glance.HEADING), on_top)
                    self.assertEqual(text.count(glance.HEADING), 1 if on_top else 0)
                    self.assertIn("### Real desktop (Xvfb)\n\nthe table\n", text)
            os.remove(paths[1])
            with contextlib.redirect_stderr(io.StringIO()):
                self.assertEqual(glance.main(["--main", paths[0], "--background", paths[1], "--out", out]), 3)


if __name__ == "__main__":
    unittest.main()

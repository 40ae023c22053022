"""tools/test_times.py against a small record of a run."""

import os
import tempfile
import unittest

import test_times

# As CTest writes it: a case's name may hold blanks, and the failed tests of
# the last run follow the "---".
COSTS = """\
Texts/ConversionTest.StrToIntReadsTheTextAsTheTableSays/" 12" -> 12 1 0.25
CycleMapTest.FightButtonIsClicked 3 0.5
e2e_test_map_fight 1 41
e2e_test_map_fight_openbox 1 42.5
e2e_test_overnight_weston 2 383
wine_test_stop 1 15
---
e2e_test_map_fight_openbox
"""


class TestTimes(unittest.TestCase):
    def setUp(self):
        f = tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False, encoding="utf-8")
        f.write(COSTS)
        f.close()
        self.addCleanup(os.unlink, f.name)
        self.path = f.name

    def test_a_name_with_blanks_keeps_them_and_the_failed_list_is_no_test(self):
        costs = test_times.read_costs(self.path)
        self.assertEqual(costs['Texts/ConversionTest.StrToIntReadsTheTextAsTheTableSays/" 12" -> 12'], 0.25)
        self.assertEqual(len(costs), 6)

    def test_each_suite_sums_its_own_tests_and_names_the_longest(self):
        # The build's labels (CTest lists them sorted) place a desktop test apart from the bare server's
        # ones; without them the names do.
        labels = {"e2e_test_map_fight": ["e2e"], "e2e_test_map_fight_openbox": ["desktops", "e2e"],
                  "e2e_test_overnight_weston": ["desktops", "e2e"], "wine_test_stop": ["win32", "wine"]}
        lines = test_times.table([("2 cores", test_times.read_costs(self.path))], labels).splitlines()
        rows = {line.split(" | ")[0].lstrip("| "): line for line in lines[2:]}
        self.assertEqual(sorted(rows), ["desktops", "e2e", "unit", "wine"])
        self.assertIn("| 2 | 0.8 | 0.5 `CycleMapTest.FightButtonIsClicked` |", rows["unit"])
        self.assertIn("| 2 | 426 | 383 `e2e_test_overnight_weston` |", rows["desktops"])
        self.assertIn("| 1 | 41 | 41 `e2e_test_map_fight` |", rows["e2e"])
        self.assertIn("| 1 | 15 | 15 `wine_test_stop` |", rows["wine"])

    def test_a_suite_missing_from_one_run_shows_a_dash_there(self):
        costs = test_times.read_costs(self.path)
        fewer = {name: s for name, s in costs.items() if not name.startswith("wine_")}
        wine = [line for line in test_times.table([("15", costs), ("2", fewer)], {}).splitlines() if line.startswith("| wine")]
        self.assertEqual(wine, ["| wine | 1/0 | 15 | 15 `wine_test_stop` | — | — |"])


if __name__ == "__main__":
    unittest.main()

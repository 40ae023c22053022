"""The run log: the Linux program prints one line per turn of an activity on
standard output (time, activity, page, clicks) for a user who started it from
a terminal; --quiet turns the lines off."""

import datetime
import sys
import unittest

import rediv_session as rs
import activities  # noqa: E402  (tools/harness, on the path rediv_session sets)

PROGRAM, SITE = sys.argv[1], sys.argv[2]

PARKED_POINTER = (1240, 980)  # screen, off the window
FIGHT = "/Game/Fight/Index/OASIS_OF_SOUTH_WIND/?w=pl-world3"  # "Oaza", the location chosen at start


class RunLogTest(unittest.TestCase):
    def run_map_fights(self, args):
        """The program's standard output over a run with map fights ticked
        until the site has seen a fight, then the main window closed."""
        with rs.Session(PROGRAM, SITE, args=args) as session:
            session.start_to_the_start_page()
            session.log_in_by_hand()
            session.set_activity(activities.box("mapa"), True)
            session.move_pointer_to_screen(*PARKED_POINTER)
            rs.wait_for("a map fight", lambda: session.site.events("fight"), 90, 0.5)
            # The close waits for the turn under way, so its line is written first.
            self.assertEqual(session.close_main_window(), 0)
            return session.site.base, session.program_stdout()

    def test_a_line_per_turn_with_time_activity_page_and_clicks(self):
        started = datetime.datetime.now().replace(microsecond=0)
        base, out = self.run_map_fights([])
        ended = datetime.datetime.now()
        lines = out.splitlines()
        self.assertTrue(lines)
        names = [a.name for a in activities.activities()] + ["błąd"]
        for line in lines:
            read = activities.log_line(line)
            self.assertTrue(read and read.who in names, "not a log line: %r" % line)
            stamp = datetime.datetime.strptime(read.stamp, "%Y-%m-%d %H:%M:%S")
            self.assertTrue(started <= stamp <= ended, "%s is not local time during the run" % stamp)
        fights = [l for l in lines if activities.log_line(l).who == "mapa"]
        self.assertIn("%s %s%s — kliknięć: 1" % (activities.log_column("mapa"), base, FIGHT), [l[20:] for l in fights])

    def test_quiet_prints_no_lines(self):
        _, out = self.run_map_fights(["--quiet"])
        self.assertEqual(out, "")


if __name__ == "__main__":
    rs.run_in_dbus_session()
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])

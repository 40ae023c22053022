"""The user at the mouse: map fights and pipe lighting run while the user
moves the pointer to a new point off the pane every two seconds, give or
take a tenth, for two minutes. A turn starts only once the user's last move
is two seconds old, so many of the user's moves come in the middle of a
burst. The pointer must never be put on a point the user had already left,
and it ends where the user put it last.

Every pointer motion the X server processes, the program's and the user's
alike, is read in the server's own order through the RECORD extension
(tools/harness/c/xrecord_bursts.c), so even a move that stays on a point for a
microsecond is seen. The user's points are the test's own, each used once
and none on the program's click points: the first motion to one of them is
the user's move, any later one the program's, and a motion to a point of an
earlier move of the user's is a stale one."""

import os
import random
import sys
import time
import unittest

import rediv_session as rs
import activities  # noqa: E402  (tools/harness, on the path rediv_session sets)
from pointer_record import PointerRecord
import main_window as mw  # noqa: E402  (tools/harness, on the path rediv_session sets)

PROGRAM, SITE, RECORDER = sys.argv[1], sys.argv[2], sys.argv[3]

MAP_BOX, PIPES_BOX = activities.box("mapa"), activities.box("fajki")
PARKED_POINTER = (1250, 40)             # screen, off the window: where the user leaves the mouse first
HANDS_ON_S = int(os.environ.get("REDIV_E2E_HANDS_ON_S", 120))
MOVE_EVERY_S = (2.0, 2.1)
# A move of the user's this soon after one of the program's came while a
# turn was moving the pointer (a burst's clicks are a few ms apart).
IN_A_TURN_MS = 50
# Where the user's points lie: above and below the main window, off the
# screen's edges (a desktop may act on a pointer at an edge).
USER_BANDS = ((20, 20, 1260, 140), (20, 900, 1260, 1004))   # left, top, right, bottom


class UserAtTheMouseTest(unittest.TestCase):
    def test_the_pointer_never_goes_back_to_a_point_the_user_has_left(self):
        seed = int(os.environ.get("REDIV_E2E_SEED", random.randrange(1 << 30)))
        print("REDIV_E2E_SEED=%d" % seed, flush=True)
        chance = random.Random(seed)
        with rs.Session(PROGRAM, SITE) as session:
            site = session.site
            session.start_to_the_start_page()
            session.log_in_by_hand()
            for box in (MAP_BOX, PIPES_BOX):
                session.set_activity(box, True)
                session.move_pointer_to_screen(*PARKED_POINTER)
            program_points = {session.screen_point(*p)
                              for p in [mw.FIGHT_BUTTON, mw.LIGHT_BUTTON] + mw.PIPE_ROWS}

            # The user's hand is on the parked point when the record starts.
            record = PointerRecord(RECORDER, session.env)
            try:
                moves = [PARKED_POINTER]
                hands_on = site.now()
                next_move = time.monotonic()
                while site.now() < hands_on + HANDS_ON_S:
                    next_move += chance.uniform(*MOVE_EVERY_S)
                    time.sleep(max(0.0, next_move - time.monotonic()))
                    moves.append(self.new_point(chance, moves))
                    session.move_hand_to(*moves[-1])
                session.check_running()
                # A turn that began before the last move ends there.
                try:
                    rs.wait_for("the pointer on the user's last point", lambda: session.pointer() == moves[-1], 15)
                except AssertionError:
                    pass
                ended_on = session.pointer()
                events = [e for e in site.events() if e["time"] >= hands_on]
            finally:
                recorded = record.stop()

        stale, unknown, in_turns, missed, seen = self.read_motions(recorded, moves, program_points)
        fights = [e for e in events if e["kind"] == "fight"]
        lit = [e for e in events if e["kind"] == "pipe_lit"]
        print("%d moves of the user's, %d motions recorded, %d fights, %d pipes lit, "
              "%d moves of the user's within %d ms of one of the program's"
              % (len(moves) - 1, sum(kind == "motion" for kind, _, _ in recorded), len(fights), len(lit), in_turns,
                 IN_A_TURN_MS), flush=True)
        self.assertEqual(missed, [], "the record lacks moves of the user's: it cannot be read")
        if stale:
            first = next(n for n, (_, _, tag) in enumerate(seen) if tag.startswith("stale"))
            print("the record around the first stale motion:\n" + "\n".join(
                "  %s %s %s" % m for m in seen[max(0, first - 30):first + 5]), file=sys.stderr)
            self.fail("the pointer was put %d times on points the user had left: %s"
                      % (sum(stale.values()), "; ".join("%s (%d times)" % e for e in stale.items())))
        self.assertEqual(ended_on, moves[-1], "the pointer did not end on the user's last point")
        if unknown:
            self.fail("the pointer was put on %d points neither the user nor a click chose: %s"
                      % (len(unknown), "; ".join(unknown[:5])))
        # Without turns running under the user's hand the test proves nothing.
        self.assertTrue(fights and lit, "no map fight or no pipe lit while the user was at the mouse")
        self.assertGreater(in_turns, 0, "the user never moved while a turn was moving the pointer")

    @staticmethod
    def new_point(chance, moves):
        while True:
            left, top, right, bottom = chance.choice(USER_BANDS)
            point = (chance.randint(left, right), chance.randint(top, bottom))
            if point not in moves:
                return point

    @staticmethod
    def read_motions(recorded, moves, program_points):
        """From the record: the motions to points the user had left (stale:
        how many times each, by the first), those to points nobody chose
        (unknown), how many of the user's moves came in a turn (soon after a
        move of the program's), the user's moves the record lacks, and
        every event told (time, point, what). The user's hand is on moves[0]
        when the record starts; times are the X server's, told from the first
        event's."""
        user = {point: k for k, point in enumerate(moves)}
        seen = []   # each motion with its time and whose it was
        stale, unknown = {}, []
        since = None
        latest, reached = 0, {0}
        program_moved_at = None
        in_turns = 0
        for kind, point, ms in recorded:
            at = "%.3f s" % ((ms - recorded[0][2]) / 1000)
            if kind != "motion":
                seen.append((at, point, kind))
                continue
            k = user.get(point)
            if k is None:
                if point in program_points:
                    program_moved_at = ms
                    seen.append((at, point, "a click point"))
                else:
                    unknown.append("%s at %s" % (point, at))
                    seen.append((at, point, "unknown"))
                continue
            if k > latest:
                # The user's own move: nobody else knew the point before.
                in_turns += program_moved_at is not None and ms - program_moved_at < IN_A_TURN_MS
                latest = k
                reached.add(k)
                seen.append((at, point, "the user's move %d" % k))
            elif k == latest:
                program_moved_at = ms
                seen.append((at, point, "back to the user's move %d" % k))
            else:
                program_moved_at = ms
                seen.append((at, point, "stale: the user's move %d" % k))
                if since is None or since[0] != (k, latest):
                    since = ((k, latest), "to %s (the user's move %d) from %s on, after the user's move %d to %s"
                             % (point, k, at, latest, moves[latest]))
                stale[since[1]] = stale.get(since[1], 0) + 1
        return stale, unknown, in_turns, [moves[k] for k in range(len(moves)) if k not in reached], seen


if __name__ == "__main__":
    rs.run_in_dbus_session()
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:])

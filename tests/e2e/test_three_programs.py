"""Three programs side by side in the background, one per player: each
started from its player's shortcut (the settings and --tick on the command
line, --background-clicks), each logged in by hand as its own player on one
practice site, each covered by another program's window, the three
activities of all three on for REDIV_E2E_PROGRAMS_S seconds (300 unless
set) while the user moves the pointer about off the windows. For each
player:
- at least 90 % of the map fights due land, at least 80 % of the friends
  pages the walker opens get a whole burst, and the arena attacks the
  player's own opponent;
- the clicks the program's log counts are the clicks the site recorded of
  that player (a click one program made into another's pane counts for the
  wrong player and breaks both), with no miss;
- every press that reached a page of the player's is one the player's own
  program makes on a page it opens (its location's fight button, a row of
  one of its friends pages, its opponent) or the player's own on the login
  form;
and for all three: a watcher of each program's X client sees no XTest
input and no WarpPointer of it, the pointer only where the user put it and
no button press or release; and the panes keep nothing: the home folder
the three programs share holds none of the engine's files (cookies,
storage, cache) after the run.
Under openbox the three main windows lie at one place, one over another,
and a cover over each one's pane; under mutter (Wayland) the programs are
clients of its Xwayland, as the user's X programs are there, not native
Wayland clients: the login is typed by hand through X, which reaches no
native client.
The user here is another X client (xdotool): the desktop's window manager
or compositor stacks and focuses for it as for a hand, but no grab holds a
hand back, and a press of a hand's during a program's click would go where
the hand put it, which this test does not try."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import rediv_session as rs
import activities  # noqa: E402  (tools/harness, on the path rediv_session sets)
import test_background as tb
import players as pl
from pointer_watcher import PointerWatcher  # noqa: E402  (tools/harness, on the path rediv_session sets)

PROGRAM, SITE = sys.argv[1], sys.argv[2]
OBSERVED_S = int(os.environ.get("REDIV_E2E_PROGRAMS_S", 300))


class ThreeProgramsTest(tb.BackgroundChecks):
    def test_three_players_in_the_background_each_covered(self):
        self.assertTrue(tb.HANDS_OFF, "REDIV_HANDS_OFF names no pointer watcher")
        defs = rs.load_practice_site(SITE)
        players = pl.players(defs)
        sessions, covers, watchers = [], [], []
        home = tempfile.mkdtemp(prefix="rediv-e2e-home-")
        try:
            for player in players:
                since = sessions[0].site.last_seq() if sessions else 0
                session = pl.start_player(PROGRAM, SITE, player, sessions[0] if sessions else None,
                                          pl.home_of_one_user(home))
                sessions.append(session)
                welcome = " ".join(session.start())
                self.assertIn("Bot klika w tle", welcome)
                # --tick: the boxes ticked once the welcome notice is answered.
                for box in (activities.box("arena"), activities.box("mapa"), activities.box("fajki")):
                    rs.wait_for("%s's %s ticked" % (player, box), lambda: session.a11y.checked(box), 10)
                login = pl.log_in(session, player, since)
                print("%s logged in at %.1f s" % (player, login["time"]), flush=True)
            first = sessions[0]
            site = first.site
            for player, session in zip(players, sessions):
                covers.append(tb.cover_the_pane(session, player.clicked(), "rediv-cover-%s" % player))
            for session, (_, window) in zip(sessions, covers):
                tb.raise_cover(session, window)
            first.move_pointer_to_screen(*tb.USER_SPOTS[0])
            watchers = [PointerWatcher(s.env, s.main_window()) for s in sessions]
            began = site.now()
            end = began + OBSERVED_S
            spot = looks = covered = 0
            # Three programs' bursts outgrow the site's record in minutes.
            kept = site.gather({})
            while site.now() < end:
                for session in sessions:
                    session.check_running()
                time.sleep(tb.USER_MOVE_S)
                spot = (spot + 1) % len(tb.USER_SPOTS)
                first.xdotool("mousemove", *tb.USER_SPOTS[spot])
                looks += 1
                if looks % 10 == 0:
                    site.gather(kept)
                under = [p for p, s, (_, w) in zip(players, sessions, covers) if not s.stacked_above(w, s.main_window())]
                if under:
                    print("%s came above the covering window at %.1f s" % (under, site.now()), flush=True)
                    for p, s, (_, w) in zip(players, sessions, covers):
                        if p in under:
                            tb.raise_cover(s, w)
                else:
                    covered += 1
            shot = os.environ.get("REDIV_E2E_SCREENSHOT")
            if shot:
                subprocess.run(["import", "-window", "root", shot], env=first.env, check=False)
            reports = [w.finish() for w in watchers]
            watchers = []
            print("all three panes covered at %d of %d looks" % (covered, looks), flush=True)
            self.assertGreaterEqual(covered, 0.9 * looks)
            record = [kept[seq] for seq in sorted(site.gather(kept))]
            for player, session, report in zip(players, sessions, reports):
                with self.subTest(player=player.name):
                    self.check_player(player, session, report, record, began, end)
            # As a player ends the night: the boxes cleared, and the turns
            # under way (and the page's reports of them) done, before the
            # programs are closed.
            for session in sessions:
                tb.stop_the_activities(session, sessions)
            for session in sessions:
                self.assertEqual(session.close_main_window(), 0)
            # The panes kept nothing: the user's home folder the three shared
            # holds nothing of the engine's.
            engine = pl.engine_files(home)
            print("the engine's files in the home folder after the run: %s" % (engine or "none"), flush=True)
            self.assertEqual(engine, [])
            record = [kept[seq] for seq in sorted(site.gather(kept))]
            for player, session in zip(players, sessions):
                with self.subTest(player=player.name, what="the log"):
                    print("%s:" % player, end=" ", flush=True)
                    self.check_log_against_the_site(session.program_stdout(),
                                                    [e for e in record if e["user"] == player.name])
        finally:
            for watcher in watchers:
                rs.stop_process(watcher.process)
            for process, _ in covers:
                rs.stop_process(process)
            failed = sys.exc_info()[0]
            for session in reversed(sessions):
                session.__exit__(failed, None, None)
            shutil.rmtree(home, ignore_errors=True)

    def check_player(self, player, session, report, record, began, end):
        print("%s:" % player, flush=True)
        self.check_pointer(report)
        own = [e for e in record if e["user"] == player.name and began <= e["time"] < end]
        self.check_fights(own, began, end)
        self.assertEqual({e["location"] for e in own if e["kind"] == "fight"}, {player.location_id})
        self.check_bursts(own, end, OBSERVED_S)
        attacks = [e for e in record if e["kind"] == "arena_attack" and e["user"] == player.name]
        self.assertTrue(attacks, "no arena attack of %s" % player)
        self.assertEqual({e["opponent"] for e in attacks}, {player.opponent})
        login = session.login_points()
        presses = [e for e in record if e["kind"] == "press" and e["user"] == player.name]
        foreign = [e for e in presses if not player.own_press(e)
                   and not (e["page"] in ("start", "login") and (e["x"], e["y"]) in login)]
        print("presses on %s's pages: %d, none of the program's own: %d" % (player, len(presses), len(foreign)),
              flush=True)
        self.assertEqual(foreign, [], "presses on %s's pages that %s's program does not make" % (player, player))


if __name__ == "__main__":
    rs.run_in_dbus_session()
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])

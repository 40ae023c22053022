"""Unattended all night: the user types in the arena address and positions,
chooses "Porty", sets "Liczba stron:" to 4, ticks the three activities in a
random order at random moments and walks away; nobody answers the next-fight
notice, and the site takes 300 ms to answer each page. Over five minutes
(REDIV_E2E_OBSERVED_S seconds), from the site's record
of the pages shown and of every press that reached a page:
- at least 90 % of the map fights due are pressed on the fight page;
- the walker opens friends pages 1, 2, 3, 4, 1, 2, ... one every 20 seconds
  from the click on its box to the end;
- at least 80 % of the friends pages the walker opens get a complete burst
  of fifteen lit rows while they are shown;
- no press lands on a page its activity does not mean (each press is told
  apart by its place: the fight button, the rows and the light button, the
  user's two arena positions);
- the pointer ends where the user left it.
Then the night goes on as the game's does: the site ends every session (the
program's turns find the login page and click nothing, and every activity
waits: over the minute the user leaves it so, the site sees the login page
loaded no more often than the program's back-off tries, 20 s and then 40 s
after the first), the user logs in again by hand (closing the next-fight
notice first where it keeps the keyboard), and later the site is away for a
minute (refusing connections or taking them and never answering:
REDIV_E2E_OUTAGE, else the seed). After each, the work resumes: a fight, a whole burst and a step of
the walker. Over the whole run no press of the program lands on the login
page or an error page (the user's own on the login form aside), and once
the activities are cleared and the program closed, the fights and the pipe
clicks its log counts equal the site's record.
REDIV_E2E_SEED repeats a run's order and moments."""

import collections
import math
import os
import random
import re
import sys
import time
import unittest

import rediv_session as rs
import activities  # noqa: E402  (tools/harness, on the path rediv_session sets)
import main_window as mw  # noqa: E402

PROGRAM, SITE = sys.argv[1], sys.argv[2]

BOXES = {"arena": activities.box("arena"), "map": activities.box("mapa"), "pipes": activities.box("fajki")}
PARKED_POINTER = (1250, 40)             # screen, off the window and the notice
LATENCY_MS = 300
OBSERVED_S = int(os.environ.get("REDIV_E2E_OBSERVED_S", 300))
LONGEST_PAUSE_S = 25                    # before each tick
FIGHT_PERIOD_S = activities.period_s("mapa")
WALKER_PERIOD_S = activities.period_s("znajomi")
WALKER_LATE_S = 10                      # a step held up by the turns before it
FRIENDS_PAGES = 4                       # typed into "Liczba stron:"
FIGHT_BUTTON, ROWS, LIGHT_BUTTON = mw.FIGHT_BUTTON, mw.PIPE_ROWS, mw.LIGHT_BUTTON   # client points
HARBOR_PAGE = "/Game/Fight/Index/HARBOR/?w=pl-world3"
FRIENDS_PATH = "/Game/Social/Index/friend/"
PLAYER = "Nocny Marek"
PLAYER_AGAIN = "Marek z Wioski"
KEY_EVERY_S = (0.3, 0.8)                # a person's pace, logging in again
LOGGED_OUT_S = 60                       # before the user logs in again
# The first turn that meets the login page, the tries 20 and 60 s after it,
# and a turn already on its way (an arena run's inbox) when the sessions end.
LOGGED_OUT_LOADS = 4
OUTAGE_S = 60
RESUMING_S = 75                         # for a fight, a whole burst and a walker's step after an event
# After the outage the work waits for the back-off's next try: 20, 60 and
# 140 s after the first turn that met the site away.
RESUMING_AFTER_OUTAGE_S = 140 + FIGHT_PERIOD_S - OUTAGE_S + RESUMING_S - 20


class Collected:
    """The site's record as read so far, by entry number: the site keeps
    only its newest entries, and while it refuses connections it cannot be
    read."""

    def __init__(self, site):
        self.site = site
        self.by_seq = {}

    def collect(self):
        try:
            for entry in self.site.record():
                self.by_seq[entry["seq"]] = entry
        except OSError:
            pass
        return self.events()

    def events(self):
        return [self.by_seq[k] for k in sorted(self.by_seq)]


class OvernightTest(unittest.TestCase):
    def test_all_three_activities_unattended_on_a_slow_site(self):
        seed = int(os.environ.get("REDIV_E2E_SEED", random.randrange(1 << 30)))
        print("REDIV_E2E_SEED=%d" % seed, flush=True)
        chance = random.Random(seed)
        defs = rs.load_practice_site(SITE)
        opponent = chance.randrange(len(defs.OPPONENTS))
        nick, attack = defs.ARENA_NAMES[opponent].client_centre, defs.ATTACK_BUTTON.client_centre

        with rs.Session(PROGRAM, SITE, site_latency_ms=LATENCY_MS) as session:
            site = session.site
            session.start_to_the_start_page()
            session.log_in_by_hand(PLAYER)
            logins = []                 # when the user logged in again, pressing on the login form
            session.type_into_edit(*mw.text_point("Edit1"), site.base + defs.arena_url(defs.SAMPLE_TOKEN, "Nocny Marek"))
            session.type_arena_positions(nick, attack)
            session.type_into_edit(*mw.text_point("LabeledEdit1"), str(FRIENDS_PAGES))
            left, top, width, height = mw.bounds("ComboBox1")
            session.click_client(left + 30, top + height // 2)
            session.key("ctrl+a")
            session.type_text("p")
            rs.wait_for("Porty in the location box", lambda: session.a11y.entry_text("ComboBox1") == "Porty", 10)
            session.move_pointer_to_screen(*PARKED_POINTER)

            order = list(BOXES)
            chance.shuffle(order)
            ticked, clicked = {}, {}
            for activity in order:
                time.sleep(chance.uniform(0, LONGEST_PAUSE_S))  # the user's own moment
                # A press may come before the harness has parked the pointer
                # again: presses count from before the click, the fights due
                # from after it.
                clicked[activity] = site.now()
                # A click made while a burst runs lands where the burst has
                # put the pointer, not on the box: the user sees the box
                # still clear and clicks again. Only then (the record shows
                # the program pressing meanwhile), or on a desktop that can
                # lose a first press.
                # (A burst also puts the pointer back where it found it, away
                # from the box the user was moving to.)
                for tried in range(1, 4):
                    seq = site.last_seq()
                    try:
                        session.click_client(*mw.box_point(BOXES[activity]))
                        session.move_pointer_to_screen(*PARKED_POINTER)
                        rs.wait_for("%s ticked" % activity, lambda: session.a11y.checked(BOXES[activity]), 3)
                        break
                    except AssertionError as lost:
                        if tried == 3:
                            self.fail("%s: three clicks on its box left it clear (%s)" % (activity, lost))
                        if site.presses(seq):
                            print("%s: the click on its box was lost to a burst (%s); clicking again"
                                  % (activity, lost), flush=True)
                        elif not session.again("%s: the click on its box left it clear (%s)" % (activity, lost),
                                               tried):
                            self.fail("%s: the click on its box left it clear, and no burst ran (%s)"
                                      % (activity, lost))
                ticked[activity] = site.now()
            print("ticked: %s" % ", ".join("%s at %.1f s" % (a, ticked[a]) for a in order), flush=True)

            end = ticked[order[0]] + OBSERVED_S
            while site.now() < end:
                session.check_running()
                time.sleep(1)
            seen = Collected(site)
            events = [e for e in seen.collect() if e["time"] >= clicked[order[0]]]

            self.check_fights(events, ticked["map"], end)
            self.check_walker(events, clicked["pipes"], end)
            self.check_bursts(events, end)
            caption = "^%s$" % re.escape(rs.NOTICE_CAPTION)
            self.assertTrue(session.visible_windows(caption), "the next-fight notice is not shown")

            # The game ends the session: the turns find the login page.
            ended = site.end_sessions()
            rs.wait_for("a turn to find the login page", lambda: [
                v for v in seen.collect() if v["kind"] == "view" and v["page"] == "login" and v["seq"] > ended["seq"]],
                40, 0.5)
            rs.wait_for("the program to say the site asks for a login",
                        lambda: "Strona prosi o zalogowanie" in session.program_stdout(), 20, 0.3)
            while site.now() < ended["time"] + LOGGED_OUT_S:
                session.check_running()
                time.sleep(1)
            logged_out = [v for v in seen.collect() if v["kind"] == "view" and v["seq"] > ended["seq"]]
            print("logged out for %d s: %d pages loaded (%s)" % (
                LOGGED_OUT_S, len(logged_out), ", ".join("%.1f s %s" % (v["time"], v["page"]) for v in logged_out)),
                flush=True)
            self.assertLessEqual(len(logged_out), LOGGED_OUT_LOADS, "the activities did not wait for the login")
            # The user logs in with every activity ticked, at a person's
            # pace: no try of the back-off loads the login page under the
            # hand or the typing, so the login comes at the first attempt.
            # Where the compositor keeps the keyboard with the next-fight
            # notice (weston: it sees no click of XTest's, and hands the
            # keyboard back to the notice), the user closes the notice first.
            session.give_keyboard_to_main_window()
            if session.visible_windows(caption) and session.keyboard_window() != session.main_window():
                print("the next-fight notice keeps the keyboard on %s; the user closes it first" % session.desktop.name,
                      flush=True)
                session.answer_notice()
                session.move_pointer_to_screen(*PARKED_POINTER)
            began = site.now()
            again = session.log_in_by_hand(PLAYER_AGAIN, after_seq=ended["seq"], key_every=KEY_EVERY_S, chance=chance)
            session.move_pointer_to_screen(*PARKED_POINTER)
            logins.append((began, site.now()))
            print("sessions ended at %.1f s, logged in again at %.1f s" % (ended["time"], again["time"]), flush=True)
            self.assertRegex(session.program_stdout(), r"pominięto: .*jest /Login", "no turn said it found the login page")
            self.wait_for_work(seen, site.now(), "after the login again")

            # The site goes away for a minute, at a moment no click is on its way.
            mode = chance.choice(("refuse", "hang"))
            mode = os.environ.get("REDIV_E2E_OUTAGE", mode)
            self.wait_for_a_quiet_moment(seen, site, session.program_stdout)
            away_wall = time.time()
            away = site.away(OUTAGE_S, mode)
            back = away["time"] + OUTAGE_S
            print("the site away (%s) from %.1f s to %.1f s" % (mode, away["time"], back), flush=True)
            while site.now() < back + 1:
                session.check_running()
                time.sleep(1)
            self.wait_for_work(seen, back, "after the outage", RESUMING_AFTER_OUTAGE_S)

            # The user clears the activities; what is on its way arrives.
            for activity in order:
                self.clear(session, activity)
            rs.wait_for("the last turn to end", lambda: site.now() - seen.collect()[-1]["time"] > 8, 60, 1)
            events = [e for e in seen.collect() if e["time"] >= clicked[order[0]]]

            self.check_presses(events, clicked, nick, attack, logins, session.login_points())
            self.check_arena(events, ticked["arena"], nick, attack)
            rs.wait_for("the pointer back where the user left it", lambda: session.pointer() == PARKED_POINTER, 10)
            self.assertNotRegex(session.program_stdout(), r"(?m)^\S+ \S+ błąd ", "an error box was shown")
            session.check_running()
            # Closed, the program sums its repeated lines up.
            self.assertEqual(session.close_main_window(), 0)
            # A page loaded before the site went away takes a burst all the
            # same, but its reports to the site are refused or never answered,
            # also for a while after it is back: the pipe clicks are compared
            # up to the outage (the outage was started at a quiet moment, just
            # after a whole burst); the work after it is checked above.
            self.check_log_against_record(session.program_stdout(), events, (away_wall, away["time"]))

    def clear(self, session, activity):
        """Clears an activity's box as the user does; a click lost to a burst is made again."""
        for _ in range(3):
            session.click_client(*mw.box_point(BOXES[activity]))
            session.move_pointer_to_screen(*PARKED_POINTER)
            try:
                rs.wait_for("%s clear" % activity, lambda: not session.a11y.checked(BOXES[activity]), 3)
                return
            except AssertionError:
                print("%s: the click on its box was lost to a burst; clicking again" % activity, flush=True)
        self.fail("%s: three clicks on its box left it ticked" % activity)

    def wait_for_work(self, seen, since, what, within_s=RESUMING_S):
        """A fight on the fight page, a whole burst and a step of the walker, all after since."""
        def work():
            later = [e for e in seen.collect() if e["time"] > since]
            done = {"fight": any(e["kind"] == "fight" for e in later),
                    "burst": self.has_whole_burst([e for e in later if e["kind"] == "pipe_lit"]),
                    "walker": any(e["kind"] == "view" and e["page"] == "friends" for e in later)}
            return done if all(done.values()) else None
        try:
            rs.wait_for("the work to resume %s" % what, work, within_s, 1)
        except AssertionError:
            later = [e for e in seen.events() if e["time"] > since]
            self.fail("the work did not resume %s: %s" % (what, collections.Counter((e["kind"], e["page"]) for e in later)))
        print("the work resumed %s within %.1f s" % (what, seen.site.now() - since), flush=True)

    @staticmethod
    def wait_for_a_quiet_moment(seen, site, program_log):
        """Just after a whole burst whose line the program has written, and
        not near a fight: a site taken away then cuts off no click's report
        on its way to the record, and the log and the record part at the
        same burst."""
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            events = seen.collect()
            now = site.now()
            lit = [e for e in events if e["kind"] == "pipe_lit"]
            fights = [e for e in events if e["kind"] == "fight"]
            if lit and lit[-1]["row"] == 15 and now - lit[-1]["time"] < 4 and \
                    (not fights or 2 < now - fights[-1]["time"] < 14):
                # The turn writes its line once its clicks have settled, after
                # the record has them; bursts come ten seconds apart.
                ended = math.floor(time.time() - (now - lit[-1]["time"]))
                if any(time.mktime(time.strptime(line.stamp, "%Y-%m-%d %H:%M:%S")) >= ended
                       for line in activities.log_lines(program_log(), who="fajki")):
                    return
            time.sleep(0.2)
        print("no quiet moment within a minute; the site goes away all the same", flush=True)

    def check_log_against_record(self, log, events, unheard_from=None):
        """The clicks the log counts for map fights and pipe lighting are the
        site's fights and pipe double clicks (a line repeated is written once
        and summed up later: ×N stands for all N). Pipe clicks from
        `unheard_from` on (wall-clock seconds for the log, the site's for its
        record) are left out of both."""
        counted = collections.Counter()
        written = {}
        left_out = collections.Counter()
        for line in activities.log_lines(log):
            if line.who not in ("mapa", "fajki") or line.clicks is None:
                continue
            if unheard_from and line.who == "fajki" and line.clicks and line.since is None:
                # Stamped to the second: a line of the outage's own second is
                # the burst just before it (the next one comes seconds later).
                at = time.mktime(time.strptime(line.stamp, "%Y-%m-%d %H:%M:%S"))
                if at > math.floor(unheard_from[0]):
                    left_out["log"] += line.clicks
                    continue
            key = line._replace(stamp=None, repeats=None, since=None, text=None)   # the line without time or count
            stands_for = line.repeats - written.get(key, 0) if line.since else 1
            written[key] = line.repeats
            counted[line.who] += line.clicks * stands_for
        def heard(e):
            if unheard_from and e["time"] >= unheard_from[1]:
                left_out["record"] += 1
                return False
            return True
        recorded = {"mapa": sum(1 for e in events if e["kind"] == "fight"),
                    "fajki": sum(1 for e in events if e["kind"] in ("pipe_open", "pipe_lit", "pipe_closed") and heard(e))}
        if left_out:
            print("pipe clicks from the outage on left out: %s" % dict(left_out), flush=True)
        print("clicks in the log: %s; in the record: %s" % (dict(counted), recorded), flush=True)
        if dict(counted) != recorded:
            # Each lighting of the record (no gap of two seconds) against the log's lines.
            bursts = []
            for e in (e for e in events if e["kind"].startswith("pipe_")):
                if bursts and e["time"] - bursts[-1][1] < 2:
                    bursts[-1][1:] = [e["time"], bursts[-1][2] + 1]
                else:
                    bursts.append([e["time"], e["time"], 1])
            views = ["%.1f %s %s %s" % (e["time"], e["kind"], e["page"], e.get("path", e.get("mode", ""))) for e in events
                     if e["kind"] == "view" or e["kind"] in ("sessions_ended", "away")]
            lines = [line for line in log.splitlines()
                     if getattr(activities.log_line(line), "who", None) in ("mapa", "fajki", "znajomi")]
            self.fail("the log counts %s, the record %s\nthe record's lightings: %s\nits views and events:\n%s\n"
                      "the log's lines:\n%s" % (dict(counted), recorded,
                                                ", ".join("%.1f-%.1f s: %d" % tuple(b) for b in bursts),
                                                "\n".join(views), "\n".join(lines)))

    def check_presses(self, events, clicked, nick, attack, logins=(), login_points=()):
        """Each press on the page its activity means, and none before its box
        was clicked; the user's own on the login form while logging in aside."""
        meant = {rs.page_point(*FIGHT_BUTTON): ("map", "fight"), rs.page_point(*LIGHT_BUTTON): ("pipes", "friends"),
                 rs.page_point(*nick): ("arena", "arena"), rs.page_point(*attack): ("arena", "arena")}
        meant.update({rs.page_point(*row): ("pipes", "friends") for row in ROWS})
        strays = []
        for press in (e for e in events if e["kind"] == "press"):
            if press["page"] in ("start", "login") and (press["x"], press["y"]) in login_points and \
                    any(began <= press["time"] <= done for began, done in logins):
                continue
            activity, page = meant.get((press["x"], press["y"]), (None, None))
            wrong = activity is None or press["page"] != page or press["time"] < clicked[activity]
            if activity == "map" and press["path"] != HARBOR_PAGE:
                wrong = True
            if wrong:
                strays.append("%s press at (%d, %d) on %s at %.1f s" % (activity or "unknown", press["x"], press["y"],
                                                                         press["path"], press["time"]))
        print("presses: %d" % sum(1 for e in events if e["kind"] == "press"), flush=True)
        self.assertEqual(strays, [], "%d presses on a page their activity does not mean" % len(strays))

    def check_fights(self, events, map_ticked, end):
        # The last fight due may still be on its way when the record is read.
        due = math.floor((end - map_ticked - 5) / FIGHT_PERIOD_S)
        fights = [e for e in events if e["kind"] == "fight" and e["time"] >= map_ticked]
        print("fights: %d of %d due" % (len(fights), due), flush=True)
        self.assertTrue(all(f["location"] == "HARBOR" for f in fights), fights)
        self.assertGreaterEqual(len(fights), math.ceil(0.9 * due), "%d of %d due fights" % (len(fights), due))

    def check_walker(self, events, pipes_clicked, end):
        """The walker's steps: friends pages 1, 2, ... FRIENDS_PAGES, then 1
        again, the first a walker period after the click on its box, then one
        a period, up to the end. A lighting that reopens the page shown last
        opens the same number again (page 1 before the walker's first step),
        so a number opened twice running is one step."""
        first_due = pipes_clicked + WALKER_PERIOD_S
        views = [e for e in events if e["kind"] == "view" and e["page"] == "friends"]
        early = [v["friends_page"] for v in views if v["time"] < first_due - 1]
        self.assertEqual(set(early) - {1}, set(), "friends pages opened before the walker's first step")
        steps = []
        for view in (v for v in views if v["time"] >= first_due - 1):
            if not steps or steps[-1]["friends_page"] != view["friends_page"]:
                steps.append(view)
        pages = [s["friends_page"] for s in steps]
        times = [first_due - WALKER_PERIOD_S] + [s["time"] for s in steps]
        gaps = [round(b - a, 1) for a, b in zip(times, times[1:])]
        print("walker: pages %s, %s s apart, the last %.1f s before the end"
              % (pages, gaps, end - times[-1]), flush=True)
        self.assertEqual(pages, [k % FRIENDS_PAGES + 1 for k in range(len(pages))], "the walker's pages in order")
        slow = [g for g in gaps if not WALKER_PERIOD_S - WALKER_LATE_S <= g <= WALKER_PERIOD_S + WALKER_LATE_S]
        self.assertEqual(slow, [], "walker steps %s s apart, not one every %d s" % (gaps, WALKER_PERIOD_S))
        self.assertLessEqual(end - times[-1], WALKER_PERIOD_S + WALKER_LATE_S, "the walker stopped stepping")

    def check_bursts(self, events, end):
        """The walker's pages in the order it opened them (a lighting that
        reopens the page shown last opens the same number again), each with
        the bursts lit while it was the page to light."""
        spans = []
        for view in (e for e in events if e["kind"] == "view" and e["page"] == "friends"):
            if not spans or spans[-1]["page"] != view["friends_page"]:
                spans.append({"page": view["friends_page"], "from": view["time"], "lit": []})
        for later, span in zip(spans[1:], spans):
            span["to"] = later["from"]
        if spans:
            spans[-1]["to"] = end
        # A page opened too late to be lit before the end is not counted.
        # (How many the walker opened, and when, is check_walker's.)
        spans = [s for s in spans if s["to"] - s["from"] >= WALKER_PERIOD_S - 5]
        for span in spans:
            span["lit"] = [e for e in events if e["kind"] == "pipe_lit" and e["friends_page"] == span["page"]
                           and span["from"] <= e["time"] < span["to"]]
        complete = [s for s in spans if self.has_whole_burst(s["lit"])]
        summary = ", ".join("page %d: %d lit" % (s["page"], len(s["lit"])) for s in spans)
        print("friends pages lit whole: %d of %d (%s)" % (len(complete), len(spans), summary), flush=True)
        self.assertGreaterEqual(len(complete), math.ceil(0.8 * len(spans)),
                                "%d of %d friends pages lit whole (%s)" % (len(complete), len(spans), summary))

    @staticmethod
    def has_whole_burst(lit):
        """Fifteen rows lit in order, each within a moment of the last."""
        run = []
        for event in sorted(lit, key=lambda e: e["seq"]):
            if run and event["row"] == run[-1]["row"] + 1 and event["time"] - run[-1]["time"] < 2:
                run.append(event)
            else:
                run = [event] if event["row"] == 1 else []
            if len(run) == 15:
                return True
        return False

    def check_arena(self, events, arena_ticked, nick, attack):
        chosen = [e for e in events if e["kind"] == "arena_choose" and e["time"] >= arena_ticked]
        attacks = [e for e in events if e["kind"] == "arena_attack" and e["time"] >= arena_ticked]
        self.assertTrue(attacks, "no arena attack")
        self.assertEqual({(e["x"], e["y"]) for e in chosen}, {rs.page_point(*nick)})
        self.assertEqual({(e["x"], e["y"]) for e in attacks}, {rs.page_point(*attack)})
        inbox = [e for e in events if e["kind"] == "view" and e["page"] == "inbox" and e["seq"] > attacks[0]["seq"]]
        self.assertTrue(inbox, "the inbox was not opened after the attack")


if __name__ == "__main__":
    rs.run_in_dbus_session()
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])

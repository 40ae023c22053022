"""The soak's checks: the site's record and what the harness saw, against the
cycles due while each activity had the site."""

import math
import os
import sys
import time
import types

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "harness"))
import activities  # noqa: E402
import main_window as mw  # noqa: E402
from soak_facts import (  # noqa: E402
    ARENA_ATTACK, ARENA_NAME, ARENA_NAME_OPPONENT, BURST_IN_FLIGHT, CLICK_WAIT, FRIENDS_PAGES, HANDS_OFF,
    MAP_PERIOD, MEMORY_ALLOWANCE_MIB, PAGE_WAIT, PIPE_PERIOD, SITE_BACK, SITE_WAITS, STARTED, STARTED_WALL,
    TYPING_PAUSE, WALKER_PERIOD, page)


def pipe_bursts(events):
    """The site's pipe events grouped into bursts, and those of them with all 15 pipes lit."""
    pipe_events = sorted((e for e in events if e["kind"].startswith("pipe_")), key=lambda e: e["at"])
    bursts = []
    for e in pipe_events:
        if bursts and e["at"] - bursts[-1][-1]["at"] < 2.0:
            bursts[-1].append(e)
        else:
            bursts.append([e])
    complete = [b for b in bursts if len({e["row"] for e in b if e["kind"] == "pipe_lit"}) == 15]
    return bursts, complete


class SoakChecks:
    """The checks of a Soak (soak_run.py), run once it has ended."""

    def held_by_hanging(self, r, a, b):
        """How long the turns that opened a hanging page between a and b held
        the pane: each waits for its page up to PAGE_WAIT, and a tick that
        falls due meanwhile runs once right after it."""
        inside = [v for v in r.ordered if a < v["at"] < b]
        held = 0.0
        for v, after in zip(inside, inside[1:] + [None]):
            if v["page"] in ("fight", "friends") and r.hanging(v["at"]):
                held += min(PAGE_WAIT, (after["at"] if after else b) - v["at"])
        return held

    def missing_ticks(self, r, times, period, since):
        """Ticks of a timer of this period that opened no page: between the
        box being ticked, each page recorded and the end, every period past
        the first and a half is a tick that opened nothing, unless the site
        was not serving meanwhile (each such gap may take the pages of the
        ticks that can fall in it) or turns held the pane on hanging pages
        (the time they waited is not the timer's)."""
        missing = []
        points = [since] + sorted(times) + [r.end]
        for a, b in zip(points, points[1:]):
            span = b - a - self.held_by_hanging(r, a, b)
            lost = int(round(span / period)) - 1 if span > 1.5 * period else 0
            excused = sum(int((min(e, b) - max(s, a)) // period) + 1
                          for s, e in self.site_gaps + self.site_waits if s < b and e > a)
            if lost > excused:
                missing.append((round(a - STARTED, 1), round(b - STARTED, 1), lost - excused))
        return missing

    def check(self):
        """Matches the record against what was due; the rows of the report go to self.rows."""
        self.rows = []
        if not self.on_since or self.arena_fixed_at is None or self.warm_memory is None:
            self.rows = [("setup", "not finished", "-")]
            return False
        r = self.record()
        self.site_waits = self.read_site_waits(r.end)
        self.rows.append(("every activity waiting for the site (s)",
                          ", ".join("%.0f–%.0f" % (s - STARTED, e - STARTED) for s, e in self.site_waits) or "none", "-"))
        for check in (self.check_map_pages, self.check_map_fights, self.check_walker, self.check_pipe_bursts,
                      self.check_pipe_pages, self.check_arena, self.check_arena_inbox, self.check_boxes,
                      self.check_recovery, self.check_hangs, self.check_pointer, self.check_memory):
            check(r)
        return not self.failures

    def read_site_waits(self, end):
        """When the program says every activity waited for the site (its log's
        lines under "strona"), on this run's clock, a second wider at each end
        for the log's stamps; a wait still on at the end lasts to end."""
        self.log_file.flush()
        waits, began = [], None
        with open(self.log_file.name, encoding="utf-8", errors="replace") as f:
            for line in activities.log_lines(f.read(), who="strona"):
                if not line.text.startswith(SITE_WAITS + (SITE_BACK,)):
                    continue
                at = time.mktime(time.strptime(line.stamp, "%Y-%m-%d %H:%M:%S")) - STARTED_WALL + STARTED
                if line.text.startswith(SITE_BACK):
                    if began is not None:
                        waits.append((began - 1, at + 2))
                    began = None
                elif began is None:
                    began = at
        if began is not None:
            waits.append((began - 1, end))
        return waits

    def record(self):
        """What the site recorded, and when it was not serving or a box was up."""
        end = self.ended or time.monotonic()
        spans = self.box_spans + [(opened, end) for opened, _ in self.open_boxes.values()]
        views = self.site.events("view")
        bursts, complete = pipe_bursts(self.site.events())
        attacks = [e for e in self.site.events("arena_attack") if e["at"] >= self.arena_fixed_at]
        return types.SimpleNamespace(
            end=end, views=views, fights=self.site.events("fight"), lit=self.site.events("pipe_lit"),
            bursts=bursts, complete=complete,
            # The arena's attacks after Edit2 was set right, and how many were due.
            attacks=attacks, arena_due=1 + int((end - self.arena_fixed_at - 5) // activities.period_s("arena")),
            friends=[v for v in views if v["page"] == "friends"], ordered=sorted(views, key=lambda v: v["at"]),
            site_up=lambda t: not any(b <= t <= e for b, e in self.site_gaps),
            hanging=lambda t: any(b <= t <= e for b, e in self.hangs),
            # Whether the site was down or hanging pages at any time from a to z.
            stopped=lambda a, z: any(b <= z and e >= a for b, e in self.site_gaps + self.hangs),
            box_up=lambda a, z: any(o <= z and c >= a for o, c in spans))

    def check_map_pages(self, r):
        """Map fights: a fight page every 20 s while the box was on and the site up."""
        add = self.rows.append
        fight_views = [v for v in r.views if v["page"] == "fight"]
        add(("map: fight pages opened", len(fight_views),
             "one per %.0f s of the site being up" % MAP_PERIOD))
        for a, b, n in self.missing_ticks(r, [v["at"] for v in fight_views], MAP_PERIOD, self.on_since["map"]):
            self.fail("the map cycle opened no fight page for %d ticks between %.1f s and %.1f s" % (n, a, b))

    @staticmethod
    def page_before(r, v):
        earlier = [o for o in r.ordered if o["at"] < v["at"]]
        return earlier[-1] if earlier else None

    def fight_due(self, r, v):
        """Whether a fight page opened on a quiet pane: the page before it, one
        of the map cycle's or the walker's, had loaded (the cycle clicks only
        then: opened 3 s before or more, on a site serving and not hanging),
        no page replacing it at once, and no box holding the window's input
        back, nor the harness's own typing (a turn waits while keys come, and
        one typed over is skipped: "ktoś pisze"). The map cycle opens its
        page, waits for it and clicks: every fight page that loaded is due
        its fight."""
        # A site restart takes well under a second: look for any overlap
        # with the page's seconds, not at a few moments of them.
        return (self.page_before(r, v) is not None and not r.stopped(v["at"] - 3, v["at"] + 3)
                and not r.box_up(v["at"] - 1, v["at"] + 3)
                and not any(b <= v["at"] + 5 and e >= v["at"] - TYPING_PAUSE for b, e in self.typing))

    def fought(self, r, v):
        """Whether a fight page got its fight before the next page replaced it
        (the turn opens the next page only once its click has reached this
        one), and within the turn's waits of the page, or of the moment the
        harness's own hand on the mouse had rested long enough. On a busy
        machine a page can take seconds to load and to report the click."""
        rested = max([v["at"]] + [t + HANDS_OFF for t in self.hand_moves if v["at"] - HANDS_OFF < t < v["at"] + 3])
        later = [o["at"] for o in r.ordered if o["at"] > v["at"]]
        until = min([rested + PAGE_WAIT + CLICK_WAIT] + [t + 1 for t in later[:1]])
        return any(v["at"] - 1 <= f["at"] <= until and f["location"] == v["location"] for f in r.fights)

    def check_map_fights(self, r):
        """Map fights: the fight button pressed on each fight page that opened on a quiet pane."""
        add = self.rows.append
        fight_views = [v for v in r.views if v["page"] == "fight"]
        due_fights = [v for v in fight_views if self.fight_due(r, v)]
        unclicked = [v for v in due_fights if not self.fought(r, v)]
        # The activities take turns: the click of a map tick after an arena
        # cycle goes to its own fight page, never to the inbox the cycle left.
        after_inbox = [v for v in fight_views if not self.fought(r, v)
                       and (self.page_before(r, v) or {}).get("page") == "inbox"
                       and not r.hanging(v["at"]) and r.site_up(v["at"])]
        if after_inbox:
            self.fail("%d fight pages opened right after the arena's inbox got no fight, e.g. at %.1f s"
                      % (len(after_inbox), after_inbox[0]["at"] - STARTED))
        add(("map: fights recorded", len(r.fights), "-"))
        add(("map: fight pages opened on a quiet pane / of them without a fight", len(due_fights),
             "%d (goal 0)" % len(unclicked)))
        if not due_fights:
            self.fail("no fight page opened on a quiet pane: the map cycle's clicks went unchecked")
        if unclicked:
            self.fail("%d of %d fight pages that opened on a quiet pane got no fight, e.g. at %.1f s"
                      % (len(unclicked), len(due_fights), unclicked[0]["at"] - STARTED))
        bad_fights = [f for f in r.fights if (f["x"], f["y"]) != page(mw.FIGHT_BUTTON)]
        if bad_fights:
            self.fail("fights clicked elsewhere than the fight button: %s" % bad_fights[:3])

    def check_walker(self, r):
        """Friends walker: one page per 20 s, pages 1..FRIENDS_PAGES then 1 again."""
        add = self.rows.append
        add(("walker: friends pages opened", len(r.friends), "one per %.0f s of the site being up" % WALKER_PERIOD))
        for a, b, n in self.missing_ticks(r, [v["at"] for v in r.friends], WALKER_PERIOD, self.on_since["pipes"]):
            self.fail("the walker opened no friends page for %d ticks between %.1f s and %.1f s" % (n, a, b))
        numbers = [v["friends_page"] for v in r.friends]
        if any(n > FRIENDS_PAGES for n in numbers):
            self.fail("the walker went past page %d: %s" % (FRIENDS_PAGES, numbers))

    def check_pipe_bursts(self, r):
        """Pipes: every 10 s, when the pane shows a friends page that has loaded, one burst
        double-clicks all 15 rows and the light button after each."""
        add = self.rows.append
        bursts, complete = r.bursts, r.complete
        add(("pipes: bursts / with all 15 pipes lit", len(bursts), len(complete)))
        add(("pipes: pipe_lit events", len(r.lit), "-"))
        if not bursts:
            self.fail("no pipe was lit")
        # No navigation may take half a burst: every burst lights all 15
        # pipes (a burst the site's going down cut short, or one still on its
        # way when the record was read, excepted).
        cut_by_site = lambda b: any(g0 <= b[0]["at"] + BURST_IN_FLIGHT and g1 >= b[0]["at"]
                                    for g0, g1 in self.site_gaps)
        # A burst lets go of the mouse when a hand moves it, as the harness's
        # does when it ticks a box: the rows after that are not clicked.
        cut_by_hand = lambda b: any(b[0]["at"] - 0.5 <= t <= b[-1]["at"] + 1.5 for t in self.hand_moves)
        incomplete = [b for b in bursts if b not in complete and not cut_by_site(b) and not cut_by_hand(b)
                      and b[0]["at"] < r.end - BURST_IN_FLIGHT]
        if incomplete:
            self.fail("%d of %d pipe bursts did not light all 15 pipes, the first at %.1f s"
                      % (len(incomplete), len(bursts), incomplete[0][0]["at"] - STARTED))

    def check_pipe_pages(self, r):
        """Pipes: every friends page the walker (or the lighting) opened, loaded and
        standing for a lighting period, gets one whole burst before another
        friends page replaces it."""
        add = self.rows.append
        bursts, complete = r.bursts, r.complete
        visits = []
        for v in sorted(r.friends, key=lambda v: v["at"]):
            if visits and visits[-1][0] == v["friends_page"]:
                continue
            if visits:
                visits[-1][2] = v["at"]
            visits.append([v["friends_page"], v["at"], r.end])
        due_visits = [x for x in visits if x[2] - x[1] >= 2 * PIPE_PERIOD
                      and not any(b <= x[2] and e >= x[1] for b, e in self.hangs + self.site_gaps)
                      and not r.box_up(x[1], x[2])
                      and x[1] >= self.on_since["pipes"]]
        unlit = [x for x in due_visits
                 if not any(b in complete and b[0]["friends_page"] == x[0] and x[1] <= b[0]["at"] <= x[2]
                            for b in bursts)]
        due_ticks = len(unlit)
        add(("pipes: friends pages due a whole burst / without one", len(due_visits), due_ticks))
        if due_ticks:
            self.fail("%d friends pages got no whole burst, the first page %d at %.1f s"
                      % (due_ticks, unlit[0][0], unlit[0][1] - STARTED))

    def check_arena(self, r):
        """Arena: after Edit2 was set right, one fight every ten minutes with the typed positions."""
        add = self.rows.append
        chosen = [e for e in self.site.events("arena_choose") if e["at"] >= self.arena_fixed_at]
        attacks, arena_due = r.attacks, r.arena_due
        add(("arena: fights recorded / due", len(attacks), arena_due))
        if len(attacks) < arena_due:
            self.fail("the arena fought %d times, %d were due" % (len(attacks), arena_due))
        stray = [e for e in chosen if (e["x"], e["y"]) != page(ARENA_NAME)]
        # A turn ends only once its clicks have reached the page: no pipe
        # burst's clicks land on the arena's names.
        if stray:
            self.fail("%d arena names were clicked away from the typed name position, e.g. %s at (%d, %d) "
                              "at %.1f s" % (len(stray), stray[0]["opponent"], stray[0]["x"], stray[0]["y"],
                                             stray[0]["at"] - STARTED))
        first_name = ARENA_NAME_OPPONENT
        if not stray and any(e["opponent"] != first_name for e in attacks):
            self.fail("the arena attacked %s, not %s (the player at the typed name position)"
                      % (sorted({e["opponent"] for e in attacks}), first_name))
        if any((e["x"], e["y"]) != page(ARENA_ATTACK) for e in attacks):
            self.fail("arena attack clicked elsewhere: %s" % attacks)

    def check_arena_inbox(self, r):
        """Arena: the inbox opened after each fight, the next page of all (the
        run waits for the attack's click to land, up to CLICK_WAIT, first)."""
        for attack in r.attacks:
            after = [v for v in r.ordered if attack["at"] < v["at"] < attack["at"] + CLICK_WAIT + 1]
            if after and after[0]["page"] == "inbox":
                continue
            # A map or walker tick held during the arena cycle runs right after
            # it and its page replaces the inbox before the inbox is requested.
            replaced = [v for v in after[:1] if v["page"] in ("fight", "friends")]
            if replaced:
                self.fail("the inbox after the arena fight at %.1f s was never requested: a %s page "
                                  "was opened %.2f s after the attack" % (attack["at"] - STARTED,
                                                                          replaced[0]["page"],
                                                                          replaced[0]["at"] - attack["at"]))
            else:
                self.fail("the inbox was not opened after the arena fight at %.1f s" % (attack["at"] - STARTED))

    def check_boxes(self, r):
        """Boxes: never two at once, the error box for "abc", a next-fight notice for each fight due."""
        add = self.rows.append
        arena_due = r.arena_due
        add(("boxes: most at once", self.box_samples_max, "<= 1"))
        for kind, count in sorted(self.boxes.items()):
            add(("boxes seen: %s" % kind, count, "-"))
        add(("boxes: readings of box texts that timed out", self.a11y.timeouts, "-"))
        if self.boxes.get("error", 0) < 1:
            self.fail("no error box for Edit2 \"abc\" was seen")
        if self.boxes.get("arena_notice", 0) < arena_due:
            self.fail("the arena notice came %d times, %d were due" % (self.boxes.get("arena_notice", 0), arena_due))
        others = [k for k in self.boxes if k not in ("error", "arena_notice")]
        if others:
            self.fail("unexpected boxes: %s" % others)

    def check_recovery(self, r):
        """Recovery after each restart: fight pages and friends pages again."""
        add = self.rows.append
        for b, e in self.site_down:
            after = [v for v in r.views if v["at"] > e]
            pages_after = {v["page"] for v in after if v["at"] < e + MAP_PERIOD * 2 + 5}
            add(("after the site came back at %.0f s: pages opened within 45 s" % (e - STARTED),
                 ", ".join(sorted(pages_after)) or "none", "fight, friends"))
            if not {"fight", "friends"} <= pages_after:
                self.fail("after the restart at %.0f s the program opened only %s" % (e - STARTED, pages_after))
            fights_after = [f for f in r.fights if f["at"] > e]
            add(("fights recorded after the restart at %.0f s" % (e - STARTED), len(fights_after), "-"))

    def check_hangs(self, r):
        """Hanging pages: the activities wait for the site, trying a page now
        and then, go on after it, and nothing is pressed while the pane holds one."""
        add = self.rows.append
        for b, e in self.hangs:
            during = [v for v in r.ordered if b < v["at"] < e]
            add(("during hanging pages: pages opened", ", ".join(sorted({v["page"] for v in during})) or "none",
                 "fight or friends"))
            if not any(v["page"] in ("fight", "friends") for v in during):
                self.fail("no page was tried while the pages hung")
            for name in ("fight", "friends"):
                if not [v for v in r.views if v["at"] > e and v["page"] == name]:
                    self.fail("no %s page was opened after the hang ended" % name)
            # While the pane holds a hanging page (from the first one opened,
            # until the hang ends or a page that does not hang opens), no
            # cycle may click. The tick that opens a hanging page clicks
            # first, on the page before.
            quiet, since = [], None
            for v in during:
                if v["page"] in ("fight", "friends") and since is None:
                    since = v["at"] + 0.7
                elif v["page"] not in ("fight", "friends") and since is not None:
                    quiet.append((since, v["at"]))
                    since = None
            if since is not None:
                quiet.append((since, e))
            held = sum(q - p for p, q in quiet)
            clicks = [p for p in self.presses.presses if any(a < p[0] < z for a, z in quiet)]
            add(("presses while the pane held a hanging page (%.0f s of it)" % held, len(clicks), 0))
            if clicks:
                self.fail("%d presses while the pane held a hanging page, the first at %.1f s at %s"
                          % (len(clicks), clicks[0][0] - STARTED, clicks[0][1:]))
            if not any(z - a >= PIPE_PERIOD for a, z in quiet):
                self.fail("the pane never held a hanging page for a pipe tick's period (%s)"
                          % ", ".join("%.1f-%.1f s" % (a - STARTED, z - STARTED) for a, z in quiet))

    def check_pointer(self, r):
        """Pointer: back where the user left it after every cycle (failed as it is sampled)."""
        add = self.rows.append
        add(("pointer: samples / away (mid-cycle) / left away", self.pointer_samples,
             "%d / %d" % (self.pointer_away_samples, len(self.pointer_faults))))

    def check_memory(self, r):
        """Memory, from the end of the warm-up (every activity has run once)."""
        add = self.rows.append
        start, warm, last = self.memory[0], self.memory[self.warm_memory], self.memory[-1]
        growth = (last[1] - warm[1]) / 1024
        minutes = (last[0] - warm[0]) / 60
        allowed = MEMORY_ALLOWANCE_MIB * max(1, math.ceil(minutes / 10))
        add(("memory: UI RSS at the start / after the warm-up (%.0f s) / at the end (MiB)" % (warm[0] - STARTED),
             "%.1f / %.1f / %.1f" % (start[1] / 1024, warm[1] / 1024, last[1] / 1024),
             "growth %.1f MiB over %.1f min, at most %.0f" % (growth, minutes, allowed)))
        add(("memory: UI PSS after the warm-up / at the end (MiB)", "%.1f / %.1f" % (warm[2] / 1024, last[2] / 1024),
             "-"))
        if growth > allowed:
            self.fail("the UI process grew by %.1f MiB in %.1f min after the warm-up (allowed %.0f)"
                      % (growth, minutes, allowed))

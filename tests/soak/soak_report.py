"""The soak's report: its table of checks, its phases, and everything it saw
saved for looking into a failure."""

import json
import os

from soak_facts import STARTED


class SoakReport:
    """The report of a Soak (soak_run.py)."""

    def save_record(self):
        """Everything the run saw, for looking into a failure (REDIV_SOAK_LOGDIR)."""
        logdir = os.environ.get("REDIV_SOAK_LOGDIR")
        if not logdir or not hasattr(self, "site"):
            return
        with open(os.path.join(logdir, "soak-record-%d.json" % os.getpid()), "w") as f:
            json.dump({"started": STARTED, "phases": self.phases, "site_down": self.site_down,
                       "site_gaps": self.site_gaps, "hangs": self.hangs, "events": self.site.events(),
                       "boxes": self.box_texts, "box_spans": self.box_spans,
                       "presses": self.presses.presses if hasattr(self, "presses") else [], "hand_moves": self.hand_moves, "typing": self.typing,
                       "memory": self.memory, "warm_memory": self.warm_memory}, f, indent=0)

    def report(self):
        lines = ["| check | found | due / goal |", "| --- | --- | --- |"]
        for name, found, due in self.rows:
            lines.append("| %s | %s | %s |" % (name, found, due))
        lines.append("")
        lines.append("Phases: " + ", ".join("%s %.0f–%.0f s" % (n, b - STARTED, e - STARTED)
                                            for n, b, e in self.phases))
        if self.notes:
            lines.append("")
            lines.append("Noted:")
            lines += ["- " + n for n in self.notes]
        if self.failures:
            lines.append("")
            lines.append("Failed:")
            lines += ["- " + f for f in self.failures]
        return "\n".join(lines)

"""Where a desktop benchmark run's figures go: its summary (markdown) and,
beside it, the raw figures it comes from (JSON of the same name). A run that
started on a busy machine is not quoted: its burst spans move with the load."""

import json
import os


def refusal(raw):
    """Why a run's figures may not be quoted, or None when they may."""
    machine = raw["machine"]
    if machine["load_before"] > machine["load_limit"]:
        return ("not quoted: the load average was %.2f at the start of the run, above %g "
                "(REDIV_BENCH_MAX_LOAD)" % (machine["load_before"], machine["load_limit"]))
    return None


def raw_path(summary_path):
    return os.path.splitext(summary_path)[0] + ".json"


def keep(raw, summary, summary_path):
    """Writes the summary and the raw figures side by side, unless the run may
    not be quoted; then writes nothing and returns why."""
    refused = refusal(raw)
    if refused:
        return refused
    with open(summary_path, "w") as f:
        f.write(summary + "\n")
    with open(raw_path(summary_path), "w") as f:
        json.dump(raw, f, indent=1)
    return None


def without_section(text, heading):
    """text less the section that begins with heading (up to the next "### ")."""
    at = text.find(heading)
    if at < 0:
        return text
    end = text.find("\n### ", at + 1)
    return text[:at] + (text[end + 1:] if end >= 0 else "")

"""How often a process wakes while idle: the voluntary context switches of
its threads (/proc/PID/task/TID/status), each a wait it began and woke from
(a timer, a poll), counted over a window and given per second."""

import os


def switches(pid):
    """{tid: (thread name, voluntary switches, involuntary switches)} of the live threads."""
    found = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
                fields = dict(line.rstrip("\n").split(":\t", 1) for line in f if ":\t" in line)
            found[int(tid)] = (fields["Name"], int(fields["voluntary_ctxt_switches"]),
                               int(fields["nonvoluntary_ctxt_switches"]))
        except (FileNotFoundError, ProcessLookupError, KeyError, ValueError):
            pass
    return found


def per_second(pid, before, after, seconds):
    """Wake-ups per second between two readings of switches(pid): of the main
    thread (its tid is the pid) and of every thread alive at both; the
    threads' own switches, most first."""
    threads = []
    for tid, (name, voluntary, involuntary) in after.items():
        if tid in before:
            threads.append({"thread": name, "main": tid == pid,
                            "voluntary": (voluntary - before[tid][1]) / seconds,
                            "involuntary": (involuntary - before[tid][2]) / seconds})
    threads.sort(key=lambda t: -(t["voluntary"] + t["involuntary"]))
    main = [t for t in threads if t["main"]]
    # A voluntary switch is a wait the thread began (and woke from); an
    # involuntary one, the scheduler taking the CPU from it while it ran.
    return {"seconds": seconds,
            "main_per_s": main[0]["voluntary"] if main else None,
            "main_involuntary_per_s": main[0]["involuntary"] if main else None,
            "all_per_s": sum(t["voluntary"] for t in threads),
            "threads": threads[:6]}

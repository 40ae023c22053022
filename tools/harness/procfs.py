"""Reading /proc: whether a process lives, its name, its children, its memory."""

import os


def pid_alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(") ", 1)[1].split()[0] != "Z"
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return False


def process_name(pid):
    """The process's name as the kernel keeps it (comm), or "?" once it has ended."""
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except (FileNotFoundError, ProcessLookupError):
        return "?"


def child_pids(pid):
    children = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(") ", 1)[1].split()
        except (FileNotFoundError, ProcessLookupError, IndexError):
            continue
        if int(fields[1]) == pid:
            children.append(int(entry))
    return children


def descendant_pids(pid):
    """Every process below pid: its children, theirs, and so on."""
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                parents[int(entry)] = int(f.read().rsplit(") ", 1)[1].split()[1])
        except (FileNotFoundError, ProcessLookupError, IndexError):
            continue
    found, below = [], [pid]
    while below:
        parent = below.pop()
        children = sorted(p for p, pp in parents.items() if pp == parent)
        found += children
        below += children
    return found


def memory_kib(pid):
    """Rss, Pss and Uss (Private_Clean + Private_Dirty: what the process
    alone holds) of a process in KiB, from /proc/PID/smaps_rollup."""
    values = {"uss": 0}
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 3 and parts[0] in ("Rss:", "Pss:"):
                values[parts[0][:-1].lower()] = int(parts[1])
            elif len(parts) >= 3 and parts[0] in ("Private_Clean:", "Private_Dirty:"):
                values["uss"] += int(parts[1])
    return values


def kib_by_mapping(pid, fields):
    """The sum of some fields of /proc/PID/smaps (e.g. Private_Clean,
    Private_Dirty) in KiB by what each mapping maps: a file's path, [heap],
    [stack], or [anonymous] for mappings of no name (malloc's other arenas
    and large blocks, the engine's own heaps)."""
    found = {}
    name = None
    keys = {field + ":" for field in fields}
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            if not parts[0].endswith(":"):        # a mapping's first line: range perms offset dev inode [name]
                name = " ".join(parts[5:]) if len(parts) > 5 else "[anonymous]"
            elif parts[0] in keys:
                found[name] = found.get(name, 0) + int(parts[1])
    return found


def private_kib_by_mapping(pid):
    """The private memory (KiB) of a process by what it maps (kib_by_mapping)."""
    return kib_by_mapping(pid, ("Private_Clean", "Private_Dirty"))


def shared_kib_of_libraries(pid):
    """What a process maps and shares with another process (Shared_Clean +
    Shared_Dirty), in KiB: of shared libraries (.so files), and of
    everything else."""
    shared = kib_by_mapping(pid, ("Shared_Clean", "Shared_Dirty"))
    libraries = sum(kib for name, kib in shared.items() if ".so" in os.path.basename(name))
    return libraries, sum(shared.values()) - libraries


def process_name(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except FileNotFoundError:
        return "?"

"""The real pointer and keyboard of a display, through xdotool."""

import subprocess


def xdotool(env, *args, check=True, timeout=60):
    """Runs xdotool with env (its DISPLAY); what it printed."""
    result = subprocess.run(["xdotool"] + [str(a) for a in args], env=env, capture_output=True, text=True,
                            timeout=timeout)
    if check and result.returncode != 0:
        raise RuntimeError("xdotool %s failed: %s" % (" ".join(map(str, args)), result.stderr.strip()))
    return result.stdout


def pointer(env):
    """Where the pointer is, in screen pixels."""
    values = dict(line.split("=", 1) for line in xdotool(env, "getmouselocation", "--shell").split())
    return int(values["X"]), int(values["Y"])


def windows(env, name_pattern, visible_only=True, pid=None):
    """The X windows whose name matches (an extended regular expression);
    with pid, only those of that process (_NET_WM_PID)."""
    own = ["--all", "--pid", str(pid)] if pid is not None else []
    return xdotool(env, "search", *(["--onlyvisible"] if visible_only else []), *own, "--name", name_pattern,
                   check=False).split()

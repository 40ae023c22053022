#!/usr/bin/python3
"""Checks that each backend says which of platform/backend.h's defaults it keeps.

A virtual with a body in backend.h is a default. Each backend (platform/<name>/)
either overrides it somewhere in its sources or names it in a "[ ]" row of the
feature list atop its desktop.h ("[ ] Burst (set_burst): not there (...)").
A "[ ]" row may name only defaults the backend does not override. Peer's
setters count as overridden when any of the backend's peers overrides them.

Usage: backend_features.py [root]   (prints what is wrong; exit status 1 then)
"""

import pathlib
import re
import sys

BACKENDS = ("gtk", "sim", "win32")
# The classes a backend implements; PeerEvents is the widget layer's.
BACKEND_CLASSES = ("Peer", "FormPeer", "BrowserPeer", "Backend")

_PARAMS = r"\((?:[^()]|\([^()]*\))*\)"


def _without_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def _class_bodies(text):
    for match in re.finditer(r"\bclass\s+(\w+)[^;{]*\{", text):
        depth, i = 1, match.end()
        while depth:
            depth += {"{": 1, "}": -1}.get(text[i], 0)
            i += 1
        yield match.group(1), text[match.end():i - 1]


def defaulted_virtuals(backend_h):
    """{name: class} of every virtual with a body in the classes backends implement."""
    found = {}
    for cls, body in _class_bodies(_without_comments(backend_h)):
        if cls not in BACKEND_CLASSES:
            continue
        for match in re.finditer(r"\bvirtual\s+[^;{}()]*?\b(\w+)\s*" + _PARAMS + r"\s*(?:const\s*)?\{", body):
            found[match.group(1)] = cls
    return found


def overridden(sources, name):
    pattern = re.compile(r"\b" + re.escape(name) + r"\s*" + _PARAMS + r"\s*(?:const\s*)?override\b")
    return any(pattern.search(_without_comments(text)) for text in sources)


def feature_rows(desktop_h):
    """(mark, title, text) of each row of the list in the header's opening comment."""
    rows = []
    for line in desktop_h.splitlines():
        if not line.startswith("//"):
            break
        match = re.match(r"// \[([x ])\] ([^:]*):(.*)", line)
        if match:
            rows.append([match.group(1), match.group(2), match.group(3).strip()])
        elif rows and line.startswith("//     "):
            rows[-1][2] += " " + line[7:].strip()
        elif rows and line.strip() != "//":
            rows.append(["?", line[2:].strip(), ""])
    return rows


def named_functions(title):
    match = re.search(r"\(([^)]*)\)\s*$", title)
    if not match:
        return []
    return [name.strip().rstrip("()") for name in match.group(1).split(",")]


def problems(root):
    root = pathlib.Path(root)
    defaults = defaulted_virtuals((root / "platform/backend.h").read_text())
    if not defaults:
        return ["platform/backend.h: no defaulted virtual found; the reader no longer fits the header"]
    found = []
    for backend in BACKENDS:
        folder = root / "platform" / backend
        header = folder / "desktop.h"
        sources = [p.read_text() for p in sorted(folder.rglob("*")) if p.suffix in (".h", ".cpp")
                   and "tests" not in p.relative_to(folder).parts]
        rows = feature_rows(header.read_text())
        where = header.relative_to(root)
        if not rows:
            found.append(f"{where}: no list of features ([x] and [ ] rows) atop the file")
        kept = set()
        for mark, title, text in rows:
            if mark == "?":
                found.append(f"{where}: a row that is neither [x] nor [ ]: {title}")
            elif mark == " ":
                if not text.startswith("not there ("):
                    found.append(f"{where}: [ ] {title}: says not \"not there (what the default does)\"")
                names = named_functions(title)
                if not names:
                    found.append(f"{where}: [ ] {title}: names no function of platform/backend.h")
                for name in names:
                    if name not in defaults:
                        found.append(f"{where}: [ ] {title}: {name} is no default of platform/backend.h")
                    elif overridden(sources, name):
                        found.append(f"{where}: [ ] {title}: but the backend overrides {name}")
                    kept.add(name)
        for name, cls in sorted(defaults.items()):
            if name not in kept and not overridden(sources, name):
                found.append(f"{where}: {cls}::{name} is neither overridden nor listed as [ ]")
    return found


def main(argv):
    found = problems(argv[1] if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

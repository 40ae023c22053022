"""The Debian package as `make package` builds it: installed into a scratch
root with dpkg -x, it holds the program, its desktop entry, its icon at every
size of the program icon and its manual page, and depends on what
dpkg-shlibdeps finds the program linked against.

Settings from the environment (tests/package/CMakeLists.txt):
    REDIV_BUILD_DIR     the Linux build directory
    REDIV_PROGRAM_ICON  assets/RedivBot.ico
    REDIV_VERSION       the version the package must carry
"""

import configparser
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import images

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "harness"))
from processes import environment_without  # noqa: E402

BUILD = os.environ["REDIV_BUILD_DIR"]
VERSION = os.environ["REDIV_VERSION"]
ARCH = subprocess.run(["dpkg", "--print-architecture"], check=True, capture_output=True, text=True).stdout.strip()
DEB = os.path.join(BUILD, "rediv-bot_%s_%s.deb" % (VERSION, ARCH))


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=120, **kwargs)


def no_display_env():
    return environment_without("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if os.path.exists(DEB):
            os.remove(DEB)
        built = run(["cmake", "--build", BUILD, "--target", "package"])
        if built.returncode != 0:
            raise AssertionError("make package failed:\n" + built.stdout + built.stderr)
        cls.root = tempfile.mkdtemp(prefix="rediv-deb-")
        subprocess.run(["dpkg", "-x", DEB, cls.root], check=True, timeout=60)
        with open(os.environ["REDIV_PROGRAM_ICON"], "rb") as f:
            cls.icon_sizes = images.ico_entries(f.read())

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.root, relative)

    def field(self, name):
        return run(["dpkg-deb", "-f", DEB, name]).stdout.strip()

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "rediv-bot")
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Architecture"), ARCH)
        self.assertEqual(self.field("Section"), "games")
        self.assertTrue(self.field("Maintainer"))
        self.assertTrue(self.field("Description").startswith("plays parts of a browser game"))

    def test_depends_on_what_dpkg_shlibdeps_finds(self):
        work = tempfile.mkdtemp(prefix="rediv-shlibdeps-")
        try:
            os.mkdir(os.path.join(work, "debian"))
            with open(os.path.join(work, "debian", "control"), "w") as f:
                f.write("Source: rediv-bot\n\nPackage: rediv-bot\nArchitecture: any\n")
            found = run(["dpkg-shlibdeps", "-O", self.path("usr/bin/rediv-bot")], cwd=work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        self.assertEqual(found.returncode, 0, found.stderr)
        line = next(l for l in found.stdout.splitlines() if l.startswith("shlibs:Depends="))
        want = set(line.split("=", 1)[1].split(", "))
        depends = set(self.field("Depends").split(", "))
        self.assertEqual(depends, want)
        names = {d.split()[0] for d in depends}
        # The toolkit, the browser engine, the pointer and the screen saver.
        self.assertLessEqual({"libgtk-3-0", "libwebkit2gtk-4.1-0", "libxtst6", "libxi6", "libxss1", "libjpeg62-turbo"}, names)

    def test_holds_the_program_entry_icons_and_manual_and_nothing_else(self):
        want = {"usr/bin/rediv-bot", "usr/share/applications/rediv-bot.desktop",
                "usr/share/man/man1/rediv-bot.1.gz"}
        want |= {"usr/share/icons/hicolor/%dx%d/apps/rediv-bot.png" % (s, s) for s in self.icon_sizes}
        files = set()
        for top, _, names in os.walk(self.root):
            for name in names:
                files.add(os.path.relpath(os.path.join(top, name), self.root))
        self.assertEqual(files, want)
        self.assertTrue(os.access(self.path("usr/bin/rediv-bot"), os.X_OK))

    def test_the_installed_program_answers_without_a_display(self):
        version = run([self.path("usr/bin/rediv-bot"), "--version"], env=no_display_env())
        self.assertEqual((version.returncode, version.stdout, version.stderr), (0, "rediv-bot %s\n" % VERSION, ""))
        usage = run([self.path("usr/bin/rediv-bot"), "--help"], env=no_display_env())
        self.assertEqual(usage.returncode, 0)
        self.assertIn("REDIV_GAME_SITE", usage.stdout)
        wrong = run([self.path("usr/bin/rediv-bot"), "--bogus"], env=no_display_env())
        self.assertEqual((wrong.returncode, wrong.stdout), (2, ""))
        self.assertIn("unknown option '--bogus'", wrong.stderr)
        self.assertIn("Usage: rediv-bot", wrong.stderr)

    def test_desktop_entry(self):
        entry = self.path("usr/share/applications/rediv-bot.desktop")
        checked = run(["desktop-file-validate", entry])
        self.assertEqual((checked.returncode, checked.stdout + checked.stderr), (0, ""))
        parser = configparser.RawConfigParser(strict=True)
        parser.optionxform = str
        parser.read(entry, encoding="utf-8")
        e = parser["Desktop Entry"]
        self.assertEqual(e["Type"], "Application")
        self.assertEqual(e["Name"], "Rediv Bot")
        self.assertEqual(e["Name[pl]"], "Rediv Bot")
        self.assertTrue(e["Comment"])
        self.assertTrue(e["Comment[pl]"])
        self.assertNotEqual(e["Comment"], e["Comment[pl]"])
        self.assertIn("Game", e["Categories"].split(";"))
        self.assertEqual(e["Exec"], "rediv-bot")  # what usr/bin holds
        self.assertEqual(e["Icon"], "rediv-bot")  # what the icon theme holds
        # The second action starts the program clicking in the background.
        self.assertEqual(e["Actions"], "background-clicks;")
        action = parser["Desktop Action background-clicks"]
        self.assertEqual(action["Exec"], "rediv-bot --background-clicks")
        self.assertTrue(action["Name"])
        self.assertTrue(action["Name[pl]"])

    def test_icons_are_the_program_icon_at_each_of_its_sizes(self):
        for size, pixels in sorted(self.icon_sizes.items()):
            with self.subTest(size=size):
                with open(self.path("usr/share/icons/hicolor/%dx%d/apps/rediv-bot.png" % (size, size)), "rb") as f:
                    width, height, rgba = images.png_rgba(f.read())
                self.assertEqual((width, height), (size, size))
                self.assertEqual(rgba, pixels)
                self.assertTrue(any(rgba[i] == 0 for i in range(3, len(rgba), 4)), "transparent around the picture")

    def test_manual_page(self):
        with gzip.open(self.path("usr/share/man/man1/rediv-bot.1.gz"), "rt", encoding="utf-8") as f:
            source = f.read()
        self.assertTrue(source.startswith(".TH REDIV-BOT 1 "))
        self.assertIn(VERSION, source)
        shown = run(["man", "--warnings", "-l", self.path("usr/share/man/man1/rediv-bot.1.gz")],
                    env=dict(os.environ, MANWIDTH="80"))
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertEqual(shown.stderr, "")
        text = re.sub(".\x08", "", shown.stdout)  # no overstrike (bold, underline)
        for part in ("rediv-bot - plays parts of a browser game", "--quiet", "--help", "--version",
                     "REDIV_GAME_SITE", "EXIT STATUS"):
            self.assertIn(part, text)


if __name__ == "__main__":
    unittest.main()

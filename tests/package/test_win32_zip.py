"""The Windows zip as `make package-win32` builds it: RedivBot.exe, the very
file the Wine tests run, and a short Polish read-me that opens in Notepad.

Settings from the environment (tests/package/CMakeLists.txt):
    REDIV_WIN32_EXE  the program the Wine tests run (build/win32/RedivBot.exe)
    REDIV_VERSION    the version the read-me names
"""

import os
import sys
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wine"))
from pe_file import PeFile  # noqa: E402

EXE = os.environ["REDIV_WIN32_EXE"]
VERSION = os.environ["REDIV_VERSION"]
ZIP = os.path.join(os.path.dirname(EXE), "RedivBot-%s-win32.zip" % VERSION)


class WindowsZip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.exists(ZIP):
            raise AssertionError("%s is missing: make package-win32 builds it" % ZIP)
        with zipfile.ZipFile(ZIP) as z:
            cls.names = z.namelist()
            cls.exe = z.read("RedivBot.exe") if "RedivBot.exe" in cls.names else b""
            cls.readme = z.read("CZYTAJ.txt") if "CZYTAJ.txt" in cls.names else b""
            cls.bad_member = z.testzip()

    def test_holds_the_program_and_its_read_me(self):
        self.assertEqual(sorted(self.names), ["CZYTAJ.txt", "RedivBot.exe"])
        self.assertIsNone(self.bad_member)

    def test_the_program_is_the_one_the_wine_tests_run(self):
        with open(EXE, "rb") as f:
            tested = f.read()
        self.assertTrue(self.exe == tested, "RedivBot.exe in the zip (%d bytes) differs from %s (%d bytes)"
                        % (len(self.exe), EXE, len(tested)))
        pe = PeFile(self.exe)
        self.assertEqual((pe.machine, pe.subsystem), (0x14C, 2))  # i386, a Windows GUI program

    def test_read_me_opens_in_notepad(self):
        self.assertTrue(self.readme.startswith(b"\xef\xbb\xbf"), "UTF-8 with its byte order mark")
        body = self.readme[3:]
        self.assertNotIn(b"\n", body.replace(b"\r\n", b""), "Windows line ends only")
        body.decode("utf-8")

    def test_read_me_tells_what_it_does_how_to_find_a_position_and_the_two_rules(self):
        text = self.readme[3:].decode("utf-8").replace("\r\n", "\n")
        self.assertIn("Rediv Bot %s" % VERSION, text)
        for part in ("CO ROBI", "Atakuj na Arenie", "Atakuj na mapie", "Zapal wszystkie fajki",
                     "RedivBot.exe",
                     # the position: the X/Y readout and the boxes it goes into
                     "JAK ZNALEŹĆ POZYCJĘ", "\"X:\" i \"Y:\"", "Pozycja nicku", "Pozycja atakuj:",
                     # the welcome notice's two rules
                     "na wierzchu", "Wygaszacz ekranu musi być wyłączony",
                     # the other way to start it
                     "KLIKANIE W TLE", "RedivBot.exe --background-clicks", "-b",
                     # a shortcut per account, with the panel's settings
                     "SKRÓT DLA KAŻDEGO KONTA", "Element docelowy", "--arena ADRES", "--tick arena,map,pipes"):
            self.assertIn(part, text)


if __name__ == "__main__":
    unittest.main()

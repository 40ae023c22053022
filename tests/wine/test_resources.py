"""What RedivBot.exe carries besides code: version record, manifest, icon,
the Windows subsystem, and imports from system DLLs only."""

import os
import struct
import unittest
import xml.etree.ElementTree as ET

from pe_file import RT_GROUP_ICON, RT_ICON, RT_MANIFEST, RT_VERSION, PeFile, version_tree

# DLLs every Windows 7 (or later) installation has.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "ole32.dll", "oleaut32.dll",
               "shell32.dll", "msvcrt.dll", "msimg32.dll", "advapi32.dll", "uxtheme.dll"}


class ProgramFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.environ["REDIV_WIN32_EXE"], "rb") as f:
            cls.pe = PeFile(f.read())
        cls.resources = cls.pe.resources()

    def only(self, rtype, name):
        entries = self.resources.get((rtype, name))
        self.assertIsNotNone(entries, "no resource %r of type %r" % (name, rtype))
        self.assertEqual(len(entries), 1, "one language only")
        return entries[0][1]

    def test_is_a_32_bit_windows_gui_program(self):
        self.assertEqual(self.pe.machine, 0x14C)  # i386
        self.assertEqual(self.pe.subsystem, 2)  # IMAGE_SUBSYSTEM_WINDOWS_GUI

    def test_needs_only_system_dlls(self):
        dlls = {d.lower() for d in self.pe.imported_dlls()}
        self.assertIn("user32.dll", dlls)
        self.assertEqual(dlls - SYSTEM_DLLS, set())

    def test_version_record(self):
        (key, fixed, children), _ = version_tree(self.only(RT_VERSION, 1))
        self.assertEqual(key, "VS_VERSION_INFO")
        sig, _, file_ms, file_ls, prod_ms, prod_ls, mask, flags = struct.unpack_from("<8I", fixed)
        self.assertEqual(sig, 0xFEEF04BD)
        self.assertEqual((file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF), (1, 0, 0, 4))
        self.assertEqual((prod_ms >> 16, prod_ms & 0xFFFF, prod_ls >> 16, prod_ls & 0xFFFF), (1, 0, 0, 4))
        VS_FF_PRERELEASE = 0x2
        self.assertEqual(flags & mask, VS_FF_PRERELEASE)

        blocks = {k: (v, c) for k, v, c in children}
        tables = {k: c for k, _, c in blocks["StringFileInfo"][1]}
        self.assertEqual(list(tables), ["041504E2"])
        strings = {k: v for k, v, _ in tables["041504E2"]}
        expected = {"FileDescription": "Rediv Bot", "FileVersion": "1.0.0.4", "ProductVersion": "1.0.0.0",
                    "ProductName": "Rediv Bot"}
        for name, value in expected.items():
            self.assertEqual(strings.get(name), value, name)
        self.assertTrue(strings.get("CompanyName"), "an author credit")

        (translation_key, translation, _), = blocks["VarFileInfo"][1]
        self.assertEqual(translation_key, "Translation")
        self.assertEqual(struct.unpack("<HH", translation), (0x0415, 1250))

    def test_manifest_asks_for_common_controls_6(self):
        root = ET.fromstring(self.only(RT_MANIFEST, 1))
        ns = {"a": "urn:schemas-microsoft-com:asm.v1"}
        deps = root.findall("a:dependency/a:dependentAssembly/a:assemblyIdentity", ns)
        self.assertEqual(len(deps), 1)
        self.assertEqual(deps[0].attrib, {"type": "win32", "name": "Microsoft.Windows.Common-Controls",
                                          "version": "6.0.0.0", "processorArchitecture": "*",
                                          "publicKeyToken": "6595b64144ccf1df", "language": "*"})

    def test_program_icon_is_the_icon_file(self):
        group = self.only(RT_GROUP_ICON, "MAINICON")
        _, kind, count = struct.unpack_from("<HHH", group)
        self.assertEqual(kind, 1)
        with open(os.environ["REDIV_PROGRAM_ICON"], "rb") as f:
            ico = f.read()
        _, _, file_count = struct.unpack_from("<HHH", ico)
        self.assertEqual(count, file_count)
        for i in range(count):
            # The group entry names its RT_ICON; the file entry points at the same image.
            w, h, colors, _, planes, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
            fw, fh, _, _, _, _, fsize, foffset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
            self.assertEqual((w, h, size), (fw, fh, fsize))
            self.assertEqual(self.only(RT_ICON, icon_id), ico[foffset:foffset + fsize], "icon image %d" % i)


if __name__ == "__main__":
    unittest.main()

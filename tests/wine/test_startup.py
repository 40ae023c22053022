"""The program under Wine: the welcome notice first, then the main window at
its place with its controls where the program put them; the pane asks for
the current document mode."""

import os
import subprocess
import unittest

import wine_harness as wh

EMULATION_KEY = r"HKCU\Software\Microsoft\Internet Explorer\Main\FeatureControl\FEATURE_BROWSER_EMULATION"

import activities  # noqa: E402  (tools/harness, on the path wine_harness sets)
import main_window as layout  # noqa: E402

# The style bits that make a control of each kind what it is.
STYLES = {"CheckBox": wh.BS_AUTOCHECKBOX, "Button": wh.BS_PUSHBUTTON, "Memo": wh.ES_MULTILINE | wh.ES_READONLY,
          "ComboBox": wh.CBS_DROPDOWN, "ProgressBar": wh.PBS_SMOOTH}

# The main window's windowed controls but the pane, in the order Windows
# keeps them (the tab order): class, text (None: not looked at), bounds in
# their parent's client area, whether the parent is the panel, the style bits
# that make the control what it is, and whether Tab stops there.
CONTROLS = [(wh.WINDOW_CLASSES[c.kind], c.text, list(c.bounds), c.parent == "Panel1", STYLES.get(c.kind, 0),
             c.kind in layout.TAB_STOPS)
            for c in layout.windows_in_tab_order() if c.kind != "Browser"]
PANE = layout.by_name()["WebBrowser1"]


class Startup(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = d = wh.Desktop()
        try:
            # The prefix is shared: the value must be the program's doing.
            cls.exe_name = os.path.basename(os.environ["REDIV_WIN32_EXE"])
            d.reg("delete", EMULATION_KEY, "/v", cls.exe_name, "/f")
            cls.emulation_before = d.reg("query", EMULATION_KEY, "/v", cls.exe_name)
            d.start_program()
            cls.notice = wh.wait_for("the welcome notice", d.notice, timeout=60)
            cls.at_notice = d.top_windows()
            cls.notice_children = d.children(cls.notice["hwnd"])
            cls.notice_x_windows = {int(w) for w in d.x_windows("^Rediv Bot$")}
            cls.notice_and_button = {d.probe("xwindow", str(cls.notice["hwnd"])),
                                     d.probe("xwindow", str(d.window("RedivBotApplication")["hwnd"]))}
            d.keys("ctrl+c")
            cls.copied = wh.wait_for("the notice's text on the clipboard", d.clipboard, timeout=10)
            d.keys("Return")
            cls.main = d.main_window()
            cls.emulation = d.reg("query", EMULATION_KEY, "/v", cls.exe_name)
            cls.children = d.children(cls.main["hwnd"])
            panel = wh.by_class(cls.children, "RedivBotPanel")
            # A new window on Xvfb is black until painted.
            inside_panel = wh.screen_point(cls.main, panel["bounds"][0] + 3, panel["bounds"][1] + 3)
            cls.panel_background = wh.wait_for("the panel painted",
                                               lambda: (p := cls.pixel(*inside_panel)) != (0, 0, 0) and p)
            cls.screenshot = d.screenshot("main_window.png")
        except BaseException:
            d.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    @classmethod
    def pixel(cls, x, y):
        _, _, rgb = cls.desktop.grab(x, y, 1, 1)
        return tuple(rgb)

    def test_welcome_notice_comes_before_the_main_window(self):
        self.assertEqual(self.notice["text"], "Rediv Bot")
        self.assertEqual([w for w in self.at_notice if w["class"] == "RedivBotForm" and w["visible"]], [])
        self.assertEqual(self.notice_x_windows, self.notice_and_button,
                         "on the display as Rediv Bot: the notice, and the application window with the "
                         "taskbar button (it comes up with the first box)")
        buttons = [c for c in self.notice_children if c["class"].lower() == "button"]
        self.assertEqual([b["text"] for b in buttons], ["OK"])
        # Centred on the 1280x1024 screen.
        left, top, width, height = self.notice["outer"]
        self.assertLessEqual(abs(left + width / 2 - 640), 1)
        self.assertLessEqual(abs(top + height / 2 - 512), 1)

    def test_notice_text_copies_with_ctrl_c(self):
        self.assertIn("Witaj drogi użytkowniku Rediv Bot!", self.copied)
        self.assertIn("~Zuvadi", self.copied)

    def test_main_window_place_and_frame(self):
        m = self.main
        self.assertEqual(m["outer"][:2], list(layout.PLACE))
        self.assertEqual(m["client_size"], list(layout.CLIENT_SIZE))
        self.assertEqual(m["style"] & (wh.WS_CAPTION | wh.WS_SYSMENU), wh.WS_CAPTION | wh.WS_SYSMENU)
        self.assertEqual(m["style"] & (wh.WS_MINIMIZEBOX | wh.WS_MAXIMIZEBOX | wh.WS_THICKFRAME), 0)
        self.assertTrue(m["exstyle"] & wh.WS_EX_TOPMOST)
        # X sees the client area where Windows puts it.
        (wid,) = self.desktop.x_windows("^" + m["text"].replace("(", ".").replace(")", ".") + "$")
        g = self.desktop.x_geometry(wid)
        self.assertEqual([g["X"], g["Y"], g["WIDTH"], g["HEIGHT"]], m["client_origin"] + m["client_size"])

    def test_the_application_window_owns_the_forms(self):
        app = self.desktop.window("RedivBotApplication")
        self.assertIsNotNone(app)
        self.assertEqual(app["text"], "Rediv Bot")
        self.assertTrue(app["visible"], "it carries the taskbar button")
        self.assertEqual(app["outer"][2:], [0, 0], "and shows nothing")
        self.assertEqual(app["owner"], 0)
        forms = [w for w in self.desktop.top_windows() if w["class"] == "RedivBotForm"]
        self.assertEqual(len(forms), 2)
        self.assertEqual({f["owner"] for f in forms}, {app["hwnd"]})

    def test_second_form_is_made_but_hidden(self):
        second = self.desktop.window("RedivBotForm", text="RedivBot")
        self.assertIsNotNone(second)
        self.assertFalse(second["visible"])
        self.assertEqual(second["client_size"], [328, 448])
        self.assertEqual(second["style"] & wh.WS_SYSMENU, 0, "no title-bar buttons")
        self.assertTrue(second["exstyle"] & wh.WS_EX_TOPMOST)

    def test_controls_are_where_the_program_put_them(self):
        panel = wh.by_class(self.children, "RedivBotPanel")
        found = [c for c in self.children if c["parent"] in (self.main["hwnd"], panel["hwnd"])
                 and c["class"] != "Shell Embedding"]
        self.assertEqual(len(found), len(CONTROLS))
        for c, (cls, text, bounds, in_panel, style, tab_stop) in zip(found, CONTROLS):
            what = "%s %s" % (cls, bounds)
            self.assertEqual(c["class"].lower(), cls.lower(), what)
            if text is not None:
                self.assertEqual(c["text"], text, what)
            self.assertEqual(c["bounds"], bounds, what)
            self.assertEqual(c["parent"], panel["hwnd"] if in_panel else self.main["hwnd"], what)
            mask = wh.BS_TYPEMASK if cls == "Button" else wh.CBS_TYPEMASK if cls == "ComboBox" else style
            self.assertEqual(c["style"] & mask, style, what)
            self.assertEqual(bool(c["style"] & wh.WS_TABSTOP), tab_stop, what)
            self.assertTrue(c["visible"] and c["enabled"], what)

    def test_edits_limits_and_combo_items(self):
        liczba = wh.by_class(self.children, "Edit", "20")
        self.assertEqual(liczba["limit"], 2)
        combo = wh.by_class(self.children, "ComboBox")
        self.assertEqual(len(combo["items"]), 7)
        self.assertEqual(combo["item_index"], 0)
        self.assertEqual(combo["items"][0], combo["text"])
        lists = [w for w in self.desktop.top_windows() if w["class"] == "ComboLBox"]
        self.assertEqual([w["item_height"] for w in lists], [15])

    def test_pane_asks_for_internet_explorer_11_document_mode(self):
        self.assertNotEqual(self.emulation_before[0], 0, "no value before the program ran")
        code, out = self.emulation
        self.assertEqual(code, 0, out)
        (line,) = [line.split() for line in out.splitlines() if self.exe_name in line]
        self.assertEqual(line, [self.exe_name, "REG_DWORD", "0x2af9"])  # 11001

    def test_browser_pane_is_in_place(self):
        pane = wh.by_class(self.children, "Shell Embedding")
        self.assertEqual(pane["bounds"], list(PANE.bounds))
        self.assertEqual(pane["parent"], self.main["hwnd"])

    def test_pictures_are_painted_beneath_the_controls(self):
        # The banner (right of the pane, top 65 rows) is a picture, not the
        # button face the panel shows.
        left, top = wh.screen_point(self.main, 860, 4)
        width, height, rgb = self.desktop.grab(left, top, 290, 56)
        pixels = [tuple(rgb[i:i + 3]) for i in range(0, len(rgb), 3)]
        plain = sum(1 for p in pixels if p == self.panel_background)
        self.assertLess(plain, len(pixels) // 20)
        self.assertGreater(len(set(pixels)), 50, "a picture has many colours")


class CommandLine(unittest.TestCase):
    def test_help_and_a_bad_option(self):
        display = wh.Xvfb()
        try:
            runs = {arg: subprocess.run(["wine", os.environ["REDIV_WIN32_EXE"], arg], env=wh.wine_env(display.display),
                                        capture_output=True, timeout=60) for arg in ("--help", "--logfile")}
        finally:
            display.stop()
        self.assertEqual(runs["--help"].returncode, 0)
        self.assertIn(b"--log FILE", runs["--help"].stdout)
        self.assertEqual(runs["--logfile"].returncode, 2)
        self.assertIn(b"RedivBot: unknown option '--logfile'", runs["--logfile"].stderr)

    def test_the_log_goes_to_the_file_asked_for(self):
        d = wh.Desktop()
        log = os.path.join(wh.WORK, "dziennik nocy.txt")
        if os.path.exists(log):
            os.remove(log)
        try:
            main = d.start_past_welcome(["--log", "Z:" + log.replace("/", "\\")])
            d.click(*wh.center(main, wh.by_class(d.children(main["hwnd"]), "Button", "Zapal wszystkie fajki")))
            d.move(5, 5)

            def lines():
                if not os.path.exists(log):
                    return []
                with open(log, encoding="utf-8") as f:
                    return [line for line in f.read().splitlines()
                            if getattr(activities.log_line(line), "who", None) == "fajki"]

            (turn, *_) = wh.wait_for("a pipe turn in the file", lines, timeout=60)
            self.assertIn(" — kliknięć: ", turn)
            self.assertFalse([line for line in d.program_log() if "fajki " in line], "none on the standard output")
        finally:
            d.close()


class BehindAnotherProgram(unittest.TestCase):
    def test_the_taskbar_button_flashes_once_for_the_welcome_notice(self):
        """Started while another program is in front, the welcome notice
        waits: the window that carries the taskbar button, the application
        window, is asked to flash, once, and to stop once the program comes
        to the front. Wine hands FlashWindowEx on to the window manager as a
        _NET_WM_STATE request, which the X server's record shows."""
        d = wh.Desktop()
        front = recorder = None
        try:
            front = d.background_program("front", "120")
            recorder = d.attention_record()
            d.start_program()
            notice = wh.wait_for("the welcome notice", d.notice, timeout=60)
            app = d.probe("xwindow", str(d.window("RedivBotApplication")["hwnd"]))
            box = d.probe("xwindow", str(notice["hwnd"]))
            self.assertNotIn(0, (app, box))
            wh.wait_for("the flash", recorder.lines, timeout=20)
            # The taskbar button, clicked, brings the notice up with the keyboard.
            d.probe("activate", str(d.window("RedivBotApplication")["hwnd"]))
            wh.wait_for("the notice in front", lambda: (n := d.notice()) and n["foreground"], timeout=20)
            d.keys("Return")
            wh.wait_for("the notice to go", lambda: d.notice() is None)
            d.main_window()
            asked = [line.split()[1:] for line in recorder.lines()]
            flashes = [int(w, 16) for w, add in asked if add == "1"]
            self.assertEqual(flashes, [app], "the application window's button, once (the box is %d)" % box)
            stops = [i for i, (w, add) in enumerate(asked) if add == "0" and int(w, 16) == app]
            self.assertTrue(stops, "stopped once the program came to the front: %s" % asked)
        finally:
            for p in (recorder, front):
                if p:
                    p.stop()
            d.close()

    def test_the_taskbar_button_flashes_when_the_site_asks_for_a_login(self):
        """Another program in front, map fights ticked, and the site sending
        every game page to its login page (nobody can log in in Wine's pane):
        the program says so once in its log and asks for the user as it does
        for a box that waits, by flashing the taskbar button."""
        d = wh.Desktop(login=True)
        front = recorder = None
        try:
            main = d.start_past_welcome()
            app = d.probe("xwindow", str(d.window("RedivBotApplication")["hwnd"]))
            front = d.background_program("front", "120")
            recorder = d.attention_record()
            # The box's own click message: the program stays behind the other one.
            box = wh.by_class(d.children(main["hwnd"]), "Button", "Atakuj na mapie")
            d.probe("press", str(box["hwnd"]))
            wh.wait_for("the site's word in the log", lambda: [
                line for line in d.program_log() if "Strona prosi o zalogowanie" in line], timeout=60)
            wh.wait_for("the flash", lambda: [line for line in recorder.lines() if line.split()[2:] == ["1"]],
                        timeout=20)
            asked = [line.split()[1:] for line in recorder.lines()]
            self.assertEqual([int(w, 16) for w, add in asked if add == "1"], [app], "the application window's button")
            # Once in the log (its line under "strona"); standard error, in the same file, has it too.
            self.assertEqual(len([line for line in d.program_log() if "strona  — Strona prosi o zalogowanie" in line]),
                             1, d.program_log())
        finally:
            for p in (recorder, front):
                if p:
                    p.stop()
            d.close()


if __name__ == "__main__":
    unittest.main()

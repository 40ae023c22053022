"""The program's windows read the way a screen reader reads them, through
the accessibility bus (AT-SPI): controls by their accessible id (the
control's name in tests/main_window_layout.txt), their texts, states and
places, and the labels of its notices and boxes."""

import warnings

import main_window

PROGRAM = "rediv-bot"   # the program's name on the bus


class Accessibility:
    """Reads the program's windows the way a screen reader does."""

    def __init__(self, timeout_ms=5000):
        warnings.filterwarnings("ignore", category=ImportWarning)
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        self.Atspi = Atspi
        Atspi.init()
        # Bounded calls: with libatspi's default allowance for a starting
        # program, a call made while the program starts up can wait forever.
        Atspi.set_timeout(timeout_ms, timeout_ms)
        self.app = None

    def find_app(self, name=PROGRAM, pid=None):
        """The application of that name on the bus (with pid, that
        process's: several programs of one name can run side by side)."""
        desktop = self.Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            try:
                app = desktop.get_child_at_index(i)
                if app is not None and app.get_name() == name and (pid is None or app.get_process_id() == pid):
                    self.app = app
                    return app
            except Exception:   # an application that went away, or does not answer
                continue
        return None

    def find(self, accessible_id, attempts=3):
        """The object with this accessible id (a control's name), or None when
        the program has none. A walk of the tree that fails part way (a call
        that errs, a child that comes back empty while the program is busy)
        is made again, not taken for a missing control."""
        containers = (self.Atspi.Role.FRAME, self.Atspi.Role.PANEL)
        failed = []

        def search(node, depth):
            if depth > 8:
                return None
            if node is None:
                failed.append("an empty child")
                return None
            try:
                own_id = node.get_accessible_id()
                if own_id == accessible_id:
                    return node
                # Look inside windows and panels only: a control's insides (a
                # combo box's list, the web page in the pane) are not ours.
                if own_id and node.get_role() not in containers:
                    return None
                count = node.get_child_count()
            except Exception as error:
                failed.append(error)
                return None
            for i in range(count):
                found = search(node.get_child_at_index(i), depth + 1)
                if found is not None:
                    return found
            return None

        if self.app is None:
            return None
        for _ in range(attempts):
            failed.clear()
            found = search(self.app, 0)
            if found is not None or not failed:
                return found
        return None

    def name(self, accessible_id):
        node = self.find(accessible_id)
        if node is None:
            return None
        node.clear_cache()  # labels change many times a second: read afresh
        return node.get_name()

    def labels(self, node, depth=0):
        """The texts of the labels in a window, in the tree's order."""
        if node is None or depth > 8:
            return []
        try:
            found = [node.get_name()] if node.get_role() == self.Atspi.Role.LABEL and node.get_name() else []
            for i in range(node.get_child_count()):
                found += self.labels(node.get_child_at_index(i), depth + 1)
        except Exception:   # an object that went away meanwhile
            return []
        return found

    def windows(self):
        """The program's windows: [(caption, window)]."""
        found = []
        for i in range(self.app.get_child_count()):
            try:
                window = self.app.get_child_at_index(i)
                if window is not None:
                    found.append((window.get_name() or "", window))
            except Exception:   # a window that closed meanwhile
                continue
        return found

    def window_texts(self, caption):
        """The texts of the labels in the program's window with this caption."""
        return [text for name, window in self.windows() if name == caption for text in self.labels(window)]

    def box_texts(self):
        """The label texts of each of the program's windows but the main one,
        a string a window (a notice is a frame like the main window, an error
        box an alert)."""
        self.app.set_cache_mask(self.Atspi.Cache.NONE)
        return [" ".join(self.labels(window)) for name, window in self.windows()
                if not main_window.is_main_caption(name)]

    def entry_text(self, accessible_id):
        """The text in the entry of a combo box (its own name follows only
        the item chosen from the list)."""
        node = self.find(accessible_id)
        if node is None:
            return None
        entries = (self.Atspi.Role.TEXT, self.Atspi.Role.ENTRY)
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None and child.get_role() in entries:
                child.clear_cache()
                return self.Atspi.Text.get_text(child, 0, -1)
        return None

    def text(self, accessible_id):
        """The text an edit box holds."""
        node = self.find(accessible_id)
        if node is None:
            return None
        node.clear_cache()
        return self.Atspi.Text.get_text(node, 0, -1)

    def press(self, accessible_id):
        """Runs the control's own click action, as a screen reader does."""
        node = self.find(accessible_id)
        if node is None or not self.Atspi.Action.do_action(node, 0):
            raise AssertionError("%s could not be pressed" % accessible_id)

    def set_text(self, accessible_id, text):
        """Puts a text into an edit box, or into a combo box's entry, as a
        screen reader's user can (where no keyboard reaches the program)."""
        node = self.find(accessible_id)
        if node is None:
            raise AssertionError("no %s" % accessible_id)
        entries = (self.Atspi.Role.TEXT, self.Atspi.Role.ENTRY)
        if node.get_role() not in entries:
            node = next((c for c in (node.get_child_at_index(i) for i in range(node.get_child_count()))
                         if c is not None and c.get_role() in entries), None)
        if node is None or not self.Atspi.EditableText.set_text_contents(node, text):
            raise AssertionError("%s took no text" % accessible_id)

    def press_button_in(self, caption):
        """Runs the click action of the first button in the program's window
        with this caption (a notice's OK); False when there is none yet."""
        def button(node, depth=0):
            if node is None or depth > 8:
                return None
            if node.get_role() == self.Atspi.Role.PUSH_BUTTON:
                return node
            for i in range(node.get_child_count()):
                found = button(node.get_child_at_index(i), depth + 1)
                if found is not None:
                    return found
            return None
        try:
            for name, window in self.windows():
                found = button(window) if name == caption else None
                if found is not None:
                    return bool(self.Atspi.Action.do_action(found, 0))
        except Exception:   # a window that went away meanwhile
            return False
        return False

    def checked(self, accessible_id):
        node = self.find(accessible_id)
        node.clear_cache()
        return node.get_state_set().contains(self.Atspi.StateType.CHECKED)

    def has_focus_within(self, node, depth=3):
        """Whether the node or a part of it (an entry inside a combo box, the
        text inside a memo's frame) has the keyboard focus."""
        try:
            node.clear_cache()
            if node.get_state_set().contains(self.Atspi.StateType.FOCUSED):
                return True
            if depth == 0 or node.get_role() == self.Atspi.Role.TABLE:
                return False
            return any(self.has_focus_within(node.get_child_at_index(i), depth - 1)
                       for i in range(node.get_child_count()))
        except Exception:
            return False

    def extents(self, accessible_id):
        node = self.find(accessible_id)
        if node is None:
            return None
        box = node.get_extents(self.Atspi.CoordType.SCREEN)
        return (box.x, box.y, box.width, box.height)

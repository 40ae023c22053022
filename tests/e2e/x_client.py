"""The few Xlib requests the tests make on an X connection of their own:
the server's screen saver (MIT-SCREEN-SAVER), a window manager's polite
close request (WM_DELETE_WINDOW), which no window manager sends on Xvfb,
the stacking of top-level windows (QueryTree) and the server's clock (a
property changed on a window of the test's own)."""

import ctypes

SCREEN_SAVER_OFF, SCREEN_SAVER_ON = 0, 1


class _SaverInfo(ctypes.Structure):
    _fields_ = [("window", ctypes.c_ulong), ("state", ctypes.c_int), ("kind", ctypes.c_int),
                ("til_or_since", ctypes.c_ulong), ("idle", ctypes.c_ulong), ("event_mask", ctypes.c_ulong)]


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _PropertyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("atom", ctypes.c_ulong),
                ("time", ctypes.c_ulong), ("state", ctypes.c_int)]


class _Event(ctypes.Union):
    _fields_ = [("message", _ClientMessage), ("property", _PropertyEvent), ("pad", ctypes.c_long * 24)]


class XClient:
    def __init__(self, display_name):
        x = self.x = ctypes.CDLL("libX11.so.6")
        xss = self.xss = ctypes.CDLL("libXss.so.1")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSetScreenSaver.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_int]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.POINTER(_Event)]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
        x.XCreateSimpleWindow.restype = ctypes.c_ulong
        x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                      ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
        x.XGrabServer.argtypes = x.XUngrabServer.argtypes = [ctypes.c_void_p]
        x.XWindowEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long, ctypes.POINTER(_Event)]
        x.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint, ctypes.c_int,
                                   ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
        x.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_ulong]
        x.XUngrabPointer.argtypes = x.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xss.XScreenSaverQueryInfo.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_SaverInfo)]
        self.display = x.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError("cannot open display %s" % display_name)
        self.root = x.XDefaultRootWindow(self.display)

    def close(self):
        if self.display:
            self.x.XCloseDisplay(self.display)
            self.display = None

    def set_screen_saver(self, timeout_s):
        """The server's own saver comes on after timeout_s seconds without input."""
        self.x.XSetScreenSaver(self.display, timeout_s, timeout_s, 1, 1)
        self.x.XSync(self.display, 0)

    def screen_saver(self):
        """(state, ms since the last input)."""
        info = _SaverInfo()
        if not self.xss.XScreenSaverQueryInfo(self.display, self.root, ctypes.byref(info)):
            raise RuntimeError("no MIT-SCREEN-SAVER extension")
        return info.state, info.idle

    def grabs_held(self):
        """(pointer, keyboard): whether another client holds each grabbed,
        found by asking for the grab (let go at once where it was given)."""
        async_mode, success = 1, 0
        pointer = self.x.XGrabPointer(self.display, self.root, 0, 0, async_mode, async_mode, 0, 0, 0)
        if pointer == success:
            self.x.XUngrabPointer(self.display, 0)
        keyboard = self.x.XGrabKeyboard(self.display, self.root, 0, async_mode, async_mode, 0)
        if keyboard == success:
            self.x.XUngrabKeyboard(self.display, 0)
        self.x.XSync(self.display, 0)
        return pointer != success, keyboard != success

    def grab_server(self):
        """Holds every other client's requests back until ungrab_server()."""
        self.x.XGrabServer(self.display)
        self.x.XSync(self.display, 0)

    def ungrab_server(self):
        self.x.XUngrabServer(self.display)
        self.x.XSync(self.display, 0)

    def server_time(self):
        """The X server's time now (ms), on the clock of its events' time
        stamps: what it processed before this, it processed before that time."""
        property_change_mask, xa_string, replace = 1 << 22, 31, 0
        window = self.x.XCreateSimpleWindow(self.display, self.root, 0, 0, 1, 1, 0, 0, 0)
        try:
            self.x.XSelectInput(self.display, window, property_change_mask)
            atom = self.x.XInternAtom(self.display, b"REDIV_TEST_CLOCK", 0)
            self.x.XChangeProperty(self.display, window, atom, xa_string, 8, replace, b"now", 3)
            event = _Event()
            self.x.XWindowEvent(self.display, window, property_change_mask, ctypes.byref(event))
            return event.property.time
        finally:
            self.x.XDestroyWindow(self.display, window)
            self.x.XSync(self.display, 0)

    def close_window(self, window):
        """Asks the window's program to close it, as a window manager's close box does."""
        event = _Event()
        m = event.message
        m.type = 33  # ClientMessage
        m.window = window
        m.message_type = self.x.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        m.format = 32
        m.data[0] = self.x.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        m.data[1] = 0  # CurrentTime
        self.x.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        self.x.XSync(self.display, 0)

    def _tree(self, window):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.display, window, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            raise RuntimeError("XQueryTree of 0x%x failed" % window)
        listed = [children[i] for i in range(count.value)]
        if children:
            self.x.XFree(children)
        return parent.value, listed

    def top_level_of(self, window):
        """The child of the root window that holds the window (its frame
        under a window manager)."""
        while True:
            parent, _ = self._tree(window)
            if parent in (self.root, 0):
                return window
            window = parent

    def top_level_under_pointer(self):
        """The child of the root window the pointer is over (0: none)."""
        root, child = ctypes.c_ulong(), ctypes.c_ulong()
        root_x, root_y, x, y = (ctypes.c_int() for _ in range(4))
        mask = ctypes.c_uint()
        self.x.XQueryPointer(self.display, self.root, ctypes.byref(root), ctypes.byref(child), ctypes.byref(root_x),
                             ctypes.byref(root_y), ctypes.byref(x), ctypes.byref(y), ctypes.byref(mask))
        return child.value

    def stacked_above(self, upper, lower):
        """Whether the top-level of window upper lies above that of lower."""
        _, children = self._tree(self.root)  # bottom first
        return children.index(self.top_level_of(upper)) > children.index(self.top_level_of(lower))

"""The user's hand on the mouse: moves of the pointer made through XTest, as
device input, the way a mouse's own moves reach the X server (raw motion
events and all). xdotool's mousemove is a warp (XWarpPointer): the pointer
jumps there, but nothing that listens to the input devices hears of it."""

import ctypes
import ctypes.util

_x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
_xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]


def move(env, x, y):
    """Moves the pointer of env's DISPLAY to the screen point; returns once
    the X server has taken the move."""
    display = _x11.XOpenDisplay(env["DISPLAY"].encode())
    if not display:
        raise RuntimeError("cannot open the X display %s" % env["DISPLAY"])
    try:
        _xtst.XTestFakeMotionEvent(display, -1, int(x), int(y), 0)
        _x11.XSync(display, 0)
    finally:
        _x11.XCloseDisplay(display)

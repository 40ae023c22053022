"""A stand-in for an X screen locker, doing what lockers such as xscreensaver's
or xsecurelock do to the X server: a window over the whole screen that no
window manager handles (override-redirect), raised, with the pointer and the
keyboard grabbed by it. Prints "locked" once both grabs are held (or
"refused POINTER KEYBOARD" with the grab statuses) and holds them until
stopped. DISPLAY from the environment."""

import ctypes
import signal
import sys
import time


class _Attributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("cursor", ctypes.c_ulong)]


CW_BACK_PIXEL, CW_OVERRIDE_REDIRECT = 1 << 1, 1 << 9
BUTTON_MASKS = (1 << 2) | (1 << 3) | (1 << 6)  # press, release, motion
GRAB_MODE_ASYNC, CURRENT_TIME, GRAB_SUCCESS = 1, 0, 0


def main():
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    for name in ("XDefaultRootWindow", "XBlackPixel"):
        getattr(x, name).restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XBlackPixel.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XDisplayWidth.argtypes = x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XCreateWindow.restype = ctypes.c_ulong
    x.XCreateWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_uint, ctypes.c_void_p,
                                ctypes.c_ulong, ctypes.POINTER(_Attributes)]
    x.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint, ctypes.c_int,
                               ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
    x.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                ctypes.c_ulong]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("screen_lock: cannot open the display")
    root = x.XDefaultRootWindow(display)
    attributes = _Attributes(background_pixel=x.XBlackPixel(display, 0), override_redirect=1)
    window = x.XCreateWindow(display, root, 0, 0, x.XDisplayWidth(display, 0), x.XDisplayHeight(display, 0), 0,
                             0, 0, None, CW_BACK_PIXEL | CW_OVERRIDE_REDIRECT, ctypes.byref(attributes))
    x.XMapRaised(display, window)
    x.XSync(display, 0)
    time.sleep(0.2)  # mapped before the grabs, as the grabs need a viewable window
    pointer = keyboard = -1
    for _ in range(50):
        pointer = x.XGrabPointer(display, window, 0, BUTTON_MASKS, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC, 0, 0,
                                 CURRENT_TIME)
        keyboard = x.XGrabKeyboard(display, window, 0, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC, CURRENT_TIME)
        if pointer == GRAB_SUCCESS and keyboard == GRAB_SUCCESS:
            break
        time.sleep(0.1)
    x.XSync(display, 0)
    if pointer == GRAB_SUCCESS and keyboard == GRAB_SUCCESS:
        print("locked", flush=True)
    else:
        print("refused %d %d" % (pointer, keyboard), flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    while True:
        time.sleep(1)


if __name__ == "__main__":
    main()

"""Another program's window over the whole screen, kept above the others:
what a user working in another program leaves over Rediv Bot's window on a
Wayland desktop, where nobody but the compositor knows where that window
lies. An X client (on the desktop's Xwayland), fullscreen, kept above, one
flat colour (COLOUR), so that a screenshot shows whether it covers all.
Prints its X window id once it is mapped; SIGUSR1 brings it to the front
again, as its user would. With a geometry (LEFT TOP WIDTH HEIGHT) on its
command line it is an ordinary window there instead, neither fullscreen nor
kept above."""

import signal
import sys
import warnings

COLOUR = (0x20, 0x60, 0xa0)


def main():
    warnings.filterwarnings("ignore", category=ImportWarning)
    import gi
    gi.require_version("Gtk", "3.0")
    gi.require_version("GdkX11", "3.0")
    from gi.repository import GdkX11, GLib, Gtk  # noqa: F401  (GdkX11: the window's X id)
    window = Gtk.Window(title="rediv-cover")
    css = Gtk.CssProvider()
    css.load_from_data(b"window { background-color: #%02x%02x%02x; }" % COLOUR)
    window.get_style_context().add_provider(css, Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)
    if len(sys.argv) == 5:
        left, top, width, height = (int(a) for a in sys.argv[1:])
        window.move(left, top)
        window.set_default_size(width, height)
    else:
        window.set_keep_above(True)
        window.fullscreen()
    window.connect("destroy", Gtk.main_quit)

    def mapped(*_):
        print(window.get_window().get_xid(), flush=True)
    window.connect("map-event", mapped)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, lambda: window.present() or True)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, lambda: Gtk.main_quit() or False)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    sys.exit(main())

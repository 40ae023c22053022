/*
 * Makes the top-level windows, each a GTK window whose single child is the area that controls are
 * placed in. The constructor sets the window up and connects three signals, which drive it from
 * then on: realize limits the title bar, a close request goes to the events object, and a
 * configure event refreshes the kept screen position of the area. Callers read that position
 * through client_origin, which asks again when it is unknown or old. The window list and events
 * object are borrowed and have to outlive the form.
 */
#include "platform/gtk/form_window.h"

#include "platform/gtk/child_area.h"
#include "platform/gtk/pictures.h"
#include "platform/gtk/style.h"

namespace rediv::platform::gtk {

namespace {

class FormWindow final : public platform::FormPeer, public Container {
 public:
  FormWindow(const platform::ControlSpec& control, platform::PeerEvents* events, WindowList& windows, KeyWatch& keys)
      : control_(control),
        events_(events),
        windows_(windows),
        window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)),
        area_(std::make_shared<ChildArea>(control.bounds.width, control.bounds.height)) {
    // GTK owns a new top-level itself and lets go of it when it is destroyed. This extra reference
    // keeps the pointer valid until the destructor's last line.
    g_object_ref(window_);
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_title(window, control.text.c_str());
    gtk_container_add(GTK_CONTAINER(window_), area_->widget());
    gtk_window_set_resizable(window, !control.fixed_border);
    gtk_window_set_default_size(window, control.bounds.width, control.bounds.height);
    gtk_window_move(window, control.bounds.left, control.bounds.top);
    if (!control.title_bar_buttons) gtk_window_set_deletable(window, FALSE);
    if (!control.icon.empty()) {
      // A picture that gives no pixbuf leaves the window without an icon of its own. The window
      // takes its own reference, so the one held here is dropped.
      if (GdkPixbuf* icon = picture_pixbuf(control.icon)) {
        gtk_window_set_icon(window, icon);
        g_object_unref(icon);
      }
    }
    apply_css(window_, css_background("window", control.color));
    windows_.add(window, control.topmost);
    keys.watch(window_);
    focus_when_shown(window_);
    atk_object_set_accessible_id(gtk_widget_get_accessible(window_), control.name.c_str());

    // Functions and decorations are set on the GdkWindow, which does not exist before the widget
    // is realized.
    g_signal_connect(window_, "realize", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                       static_cast<FormWindow*>(self)->limit_title_bar();
                     }),
                     this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) {
                       static_cast<FormWindow*>(self)->events_->peer_close_requested();
                       // TRUE stops GTK's default answer, which would destroy the window while
                       // this object still uses it. The form stays open until its owner acts on
                       // the request.
                       return TRUE;
                     }),
                     this);
    // The position a configure event carries is the window manager's word
    // when it comes from one (weston's counts its frame in): the X server is
    // asked instead, once per event.
    g_signal_connect(window_, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEventConfigure*, gpointer self) {
                       static_cast<FormWindow*>(self)->ask_origin();
                       // FALSE lets GTK's own configure handling run after this; it needs the
                       // event to follow the window's size.
                       return FALSE;
                     }),
                     this);
  }

  // The order matters: the window leaves the list while its pointer is still valid, and the
  // handlers that carry this object go before the destroy, so no signal sent by it reaches a
  // half-destroyed form. The area is shared, so whoever still holds it keeps it alive past this
  // point.
  ~FormWindow() override {
    windows_.remove(GTK_WINDOW(window_));
    g_signal_handlers_disconnect_matched(window_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    gtk_widget_destroy(window_);
    g_object_unref(window_);
  }

  void set_bounds(const platform::Rect& bounds) override {
    gtk_window_move(GTK_WINDOW(window_), bounds.left, bounds.top);
    // GTK sizes a window that is not resizable from what its content asks for, so the area needs
    // the new size as well as the window.
    area_->set_size(bounds.width, bounds.height);
    gtk_window_resize(GTK_WINDOW(window_), bounds.width, bounds.height);
  }
  void set_text(const std::string& caption) override { gtk_window_set_title(GTK_WINDOW(window_), caption.c_str()); }
  void set_visible(bool visible) override { visible ? show() : hide(); }

  void show() override {
    gtk_widget_show(window_);
    // The first show asks at once and does not wait for a configure event; later shows leave it to
    // those events and to the age check in client_origin.
    if (!shown_before_) ask_origin();
    shown_before_ = true;
  }
  void hide() override { gtk_widget_hide(window_); }

  // Asked many times a second. The window's configure events keep it
  // current where the window manager sends them; weston does not always
  // after it has placed a window, so the X server is asked again as well
  // when the last answer is older than kOriginFreshUs.
  platform::Point client_origin() override {
    // With the last answer asked for at 5000000 µs, a call at 5100000 still returns the kept
    // origin and one at 5100001 asks again.
    if (!origin_known_ || g_get_monotonic_time() - origin_asked_at_ > kOriginFreshUs) ask_origin();
    return origin_;
  }

  std::shared_ptr<ChildArea> child_area() override { return area_; }

 private:
  // Turns the window's origin into that of the area inside it: a window at (300, 200) whose area
  // starts at (0, 26) gives (300, 226). If the translation fails, dx and dy stay 0 and the
  // window's own origin is kept.
  void moved(int window_x, int window_y) {
    int dx = 0, dy = 0;
    gtk_widget_translate_coordinates(area_->widget(), window_, 0, 0, &dx, &dy);
    origin_ = {window_x + dx, window_y + dy};
    origin_known_ = true;
  }

  // gdk_window_get_origin asks the X server (TranslateCoordinates).
  void ask_origin() {
    // Stamped before the request, so the time spent waiting for the reply counts towards the
    // answer's age.
    origin_asked_at_ = g_get_monotonic_time();
    // A form that was never shown may have no GdkWindow yet, and the origin is read from one. On a
    // realized widget this does nothing.
    gtk_widget_realize(window_);
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(window_), &x, &y);
    moved(x, y);
  }

  // Without title bar buttons the other two flags are not looked at. With them, a fixed border and
  // no close_box_only, the window may move, close, minimize and maximize, but not resize.
  void limit_title_bar() {
    GdkWindow* gdk = gtk_widget_get_window(window_);
    int functions = GDK_FUNC_MOVE | GDK_FUNC_CLOSE;
    int decorations = GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU;
    if (!control_.title_bar_buttons) {
      functions = GDK_FUNC_MOVE;
      decorations = GDK_DECOR_BORDER | GDK_DECOR_TITLE;
    } else if (!control_.close_box_only) {
      functions |= GDK_FUNC_MINIMIZE | GDK_FUNC_MAXIMIZE;
      decorations |= GDK_DECOR_MINIMIZE | GDK_DECOR_MAXIMIZE;
      if (!control_.fixed_border) {
        functions |= GDK_FUNC_RESIZE;
        decorations |= GDK_DECOR_RESIZEH;
      }
    }
    gdk_window_set_functions(gdk, static_cast<GdkWMFunction>(functions));
    gdk_window_set_decorations(gdk, static_cast<GdkWMDecoration>(decorations));
  }

  // A copy, because limit_title_bar reads it at realize, which can come after the caller's spec is
  // gone.
  const platform::ControlSpec control_;
  platform::PeerEvents* events_;
  WindowList& windows_;
  GtkWidget* window_;
  std::shared_ptr<ChildArea> area_;
  // Screen position of the area's top left corner; it means something only once origin_known_ is
  // true.
  platform::Point origin_;
  bool origin_known_ = false;
  gint64 origin_asked_at_ = 0;  // monotonic µs
  static constexpr gint64 kOriginFreshUs = 100000;
  bool shown_before_ = false;
};

}  // namespace

std::unique_ptr<platform::FormPeer> make_form(const platform::ControlSpec& control, platform::PeerEvents* events,
                                              WindowList& windows, KeyWatch& keys) {
  return std::make_unique<FormWindow>(control, events, windows, keys);
}

}  // namespace rediv::platform::gtk

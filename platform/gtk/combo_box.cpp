// The drop-down list with editable text. The program completes what the user
// types, so the entry never takes typed text itself: each typed character,
// Backspace, an arrow key or a choice from the list goes to the program,
// which then sets the text, the highlighted tail and the item. Every other
// edit (Delete, cut, paste, a drop) the entry makes itself and reports as
// the whole new text, and every move of the caret or the selection that the
// user makes is reported as it happens; what the program sets itself is not
// reported back.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gtk/control_peers.h"
#include "platform/gtk/css_text.h"
#include "platform/gtk/style.h"
#include "platform/gtk/native_peer.h"

namespace rediv::platform::gtk {

namespace {

class ComboBoxPeer final : public WidgetPeer<platform::Peer> {
 public:
  ComboBoxPeer(const ControlSpec& control, AreaPtr area, PeerEvents* events)
      : WidgetPeer(gtk_combo_box_text_new_with_entry(), std::move(area), control),
        events_(events),
        items_(control.items) {
    combo_ = GTK_COMBO_BOX(widget());
    entry_ = GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combo_)));
    for (const auto& item : control.items) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo_), item.c_str());
    gtk_entry_set_width_chars(entry_, 0);
    keep_arrow_out_of_tabbing(widget());
    style_list(control);
    apply_css(widget(), "entry { " + css_font(control.font) +
                            " min-height: 0; min-width: 0; padding: 0 3px; margin: 0; }\n"
                            "combobox { -GtkComboBox-appears-as-list: true; }\n"
                            "combobox, combobox box { min-height: 0; padding: 0; margin: 0; }\n"
                            "button { min-height: 0; min-width: 0; padding: 0 2px; margin: 0; }\n"
                            "arrow { min-width: 10px; min-height: 10px; }\n" +
                            css_background("entry", control.color));

    g_signal_connect(entry_, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* key, gpointer self) {
                       return static_cast<ComboBoxPeer*>(self)->key_pressed(key);
                     }),
                     this);
    g_signal_connect(entry_, "changed", G_CALLBACK(+[](GtkEditable*, gpointer self) {
                       static_cast<ComboBoxPeer*>(self)->text_changed();
                     }),
                     this);
    for (const char* property : {"notify::cursor-position", "notify::selection-bound"}) {
      g_signal_connect(entry_, property, G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
                         static_cast<ComboBoxPeer*>(self)->selection_moved();
                       }),
                       this);
    }
    // The combo box fills the entry itself from a chosen item; let that in.
    g_signal_connect(combo_, "format-entry-text", G_CALLBACK(+[](GtkComboBox* combo, const gchar* path, gpointer self) {
                       static_cast<ComboBoxPeer*>(self)->filling_ = true;
                       return item_text(combo, path);
                     }),
                     this);
    g_signal_connect(combo_, "changed", G_CALLBACK(+[](GtkComboBox*, gpointer self) {
                       static_cast<ComboBoxPeer*>(self)->item_changed();
                     }),
                     this);

    set_item_index(control.item_index);
    set_text(control.text);
  }

  ~ComboBoxPeer() override { disconnect_handlers(widget(), this); }

  void set_text(const std::string& text) override {
    if (text == gtk_entry_get_text(entry_)) return;
    Programmatic change(*this);
    // The combo box would drop its chosen item on any change of the text.
    g_signal_handlers_block_matched(entry_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, combo_);
    gtk_entry_set_text(entry_, text.c_str());
    g_signal_handlers_unblock_matched(entry_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, combo_);
  }

  void set_selection(int start, int length) override {
    Programmatic change(*this);
    gtk_editable_select_region(GTK_EDITABLE(entry_), start, start + std::max(length, 0));
  }

  void set_item_index(int index) override {
    item_index_ = index;
    if (index == gtk_combo_box_get_active(combo_)) return;
    Programmatic change(*this);
    const std::string text = gtk_entry_get_text(entry_);
    gtk_combo_box_set_active(combo_, index);
    // The text is the program's: it sets it next, if it differs.
    if (text != gtk_entry_get_text(entry_)) {
      g_signal_handlers_block_matched(entry_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, combo_);
      gtk_entry_set_text(entry_, text.c_str());
      g_signal_handlers_unblock_matched(entry_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, combo_);
    }
  }

 private:
  // A change the program makes: nothing of it goes back as the user's.
  struct Programmatic {
    explicit Programmatic(ComboBoxPeer& p) : peer(p), was(p.programmatic_) { peer.programmatic_ = true; }
    ~Programmatic() {
      peer.programmatic_ = was;
      if (!was) peer.reported_ = peer.selection();
    }
    ComboBoxPeer& peer;
    bool was;
  };

  struct Selection {
    int start = 0;
    int length = 0;
    friend bool operator==(const Selection&, const Selection&) = default;
  };

  static gchar* item_text(GtkComboBox* combo, const gchar* path) {
    GtkTreeIter iter;
    gchar* text = nullptr;
    GtkTreeModel* model = gtk_combo_box_get_model(combo);
    if (gtk_tree_model_get_iter_from_string(model, &iter, path)) {
      gtk_tree_model_get(model, &iter, gtk_combo_box_get_entry_text_column(combo), &text, -1);
    }
    return text ? text : g_strdup("");
  }

  // Tab goes from the text straight to the next control, as in a native
  // drop-down; the arrow is for the mouse.
  static void keep_arrow_out_of_tabbing(GtkWidget* widget) {
    if (GTK_IS_TOGGLE_BUTTON(widget)) gtk_widget_set_can_focus(widget, FALSE);
    if (GTK_IS_CONTAINER(widget)) {
      gtk_container_forall(GTK_CONTAINER(widget), [](GtkWidget* child, gpointer) { keep_arrow_out_of_tabbing(child); },
                           nullptr);
    }
  }

  void style_list(const ControlSpec& control) {
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo_));
    for (GList* cell = cells; cell; cell = cell->next) {
      auto* renderer = GTK_CELL_RENDERER(cell->data);
      if (control.item_height > 0) gtk_cell_renderer_set_fixed_size(renderer, -1, control.item_height);
      gtk_cell_renderer_set_padding(renderer, 2, 0);
      PangoFontDescription* font = new_font_description(control.font.family, control.font.height_px, control.font.bold);
      g_object_set(renderer, "font-desc", font, "foreground", css_rgb(control.font.rgb).c_str(), nullptr);
      pango_font_description_free(font);
    }
    g_list_free(cells);
  }

  gboolean key_pressed(GdkEventKey* key) {
    const auto commands = GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_META_MASK;
    if (key->state & commands) return FALSE;
    switch (key->keyval) {
      case GDK_KEY_BackSpace:
        events_->peer_backspace();
        return TRUE;
      case GDK_KEY_Up:
      case GDK_KEY_KP_Up:
        step(-1);
        return TRUE;
      case GDK_KEY_Down:
      case GDK_KEY_KP_Down:
        step(+1);
        return TRUE;
      default:
        break;
    }
    const gunichar typed = gdk_keyval_to_unicode(key->keyval);
    if (typed < 0x20 || typed == 0x7F) return FALSE;
    gchar utf8[8] = {};
    g_unichar_to_utf8(typed, utf8);
    events_->peer_char_typed(utf8);
    return TRUE;
  }

  void step(int delta) {
    const int count = static_cast<int>(items_.size());
    if (count == 0) return;
    const int next = item_index_ < 0 ? 0 : std::clamp(item_index_ + delta, 0, count - 1);
    if (next != item_index_) events_->peer_item_chosen(next);
  }

  Selection selection() const {
    int start = 0, end = 0;
    if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(entry_), &start, &end)) {
      start = end = gtk_editable_get_position(GTK_EDITABLE(entry_));
    }
    return {start, end - start};
  }

  void report_selection() {
    reported_ = selection();
    events_->peer_selection_changed(reported_.start, reported_.length);
  }

  void selection_moved() {
    if (programmatic_ || filling_ || selection() == reported_) return;
    report_selection();
  }

  // An edit the entry made itself: the program learns the whole text, then
  // where the caret is in it.
  void text_changed() {
    if (programmatic_ || filling_) return;
    const std::string text = gtk_entry_get_text(entry_);
    const auto item = std::find(items_.begin(), items_.end(), text);
    item_index_ = item == items_.end() ? -1 : static_cast<int>(item - items_.begin());
    events_->peer_text_edited(text);
    report_selection();
  }

  void item_changed() {
    const bool from_list = filling_;
    filling_ = false;
    if (programmatic_ || !from_list) return;
    const int index = gtk_combo_box_get_active(combo_);
    if (index >= 0) events_->peer_item_chosen(index);
  }

  PeerEvents* events_;
  GtkComboBox* combo_ = nullptr;
  GtkEntry* entry_ = nullptr;
  std::vector<std::string> items_;
  int item_index_ = -1;
  bool programmatic_ = false;
  bool filling_ = false;
  Selection reported_;   // the selection the program knows of
};

}  // namespace

std::unique_ptr<platform::Peer> make_combo_box(const ControlSpec& control, AreaPtr area, PeerEvents* events) {
  return std::make_unique<ComboBoxPeer>(control, std::move(area), events);
}

}  // namespace rediv::platform::gtk

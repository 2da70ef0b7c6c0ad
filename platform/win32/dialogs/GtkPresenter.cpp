// The GTK 3 presenter: a modal window with one widget per control, placed by the template's
// dialog units. Widgets only mirror the controls: a user's action goes to DialogActions.h,
// which changes the control and notifies the dialog, and the widgets follow the control again.
#include "Presenter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "DialogActions.h"
#include "SdlVideo.h"

#if FENMARROW_HAVE_GTK
#include <gtk/gtk.h>
#endif

namespace platform::dialogs {

#if FENMARROW_HAVE_GTK
namespace {

bool GtkReady() {
  static const bool ready = !platform::IsHeadless() && gtk_init_check(nullptr, nullptr);
  return ready;
}

// Compact widgets: a template gives a push button or a check box about one line of text and
// little more, as the Windows controls need.
void InstallStyle() {
  static const bool installed = [] {
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css,
                                    ".fenmarrow-dialog button { padding: 0px 4px; min-height: 0px; }"
                                    ".fenmarrow-dialog combobox button { padding: 0px 4px; }"
                                    ".fenmarrow-dialog checkbutton, .fenmarrow-dialog radiobutton { padding: 0px; }",
                                    -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
    return true;
  }();
  (void)installed;
}

uint32_t ReadLe32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void PutLe32(unsigned char* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

// A bitmap resource as a picture; resources may lack the file header, which GDK wants.
GdkPixbuf* LoadBitmapPixbuf(HINSTANCE instance, int id) {
  HRSRC resource = FindResourceA(instance, MAKEINTRESOURCEA(id), RT_BITMAP);
  HGLOBAL loaded = resource != nullptr ? LoadResource(instance, resource) : nullptr;
  const auto* data = static_cast<const unsigned char*>(loaded != nullptr ? LockResource(loaded) : nullptr);
  DWORD size = resource != nullptr ? SizeofResource(instance, resource) : 0;
  if (data == nullptr || size < 40) return nullptr;
  std::vector<unsigned char> file;
  if (data[0] == 'B' && data[1] == 'M') {
    file.assign(data, data + size);
  } else {
    uint32_t headerSize = ReadLe32(data);
    unsigned bits = data[14] | (data[15] << 8);
    uint32_t colours = ReadLe32(data + 32);
    if (colours == 0 && bits <= 8) colours = 1u << bits;
    if (headerSize > size || colours > 256) return nullptr;
    uint32_t masks = (headerSize == 40 && ReadLe32(data + 16) == 3) ? 12 : 0;
    file.assign(14, 0);
    file[0] = 'B';
    file[1] = 'M';
    PutLe32(&file[2], 14 + size);
    PutLe32(&file[10], 14 + headerSize + masks + colours * 4);
    file.insert(file.end(), data, data + size);
  }
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GdkPixbuf* pixbuf = nullptr;
  if (gdk_pixbuf_loader_write(loader, file.data(), file.size(), nullptr) && gdk_pixbuf_loader_close(loader, nullptr)) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pixbuf != nullptr) g_object_ref(pixbuf);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
  return pixbuf;
}

// A window's text as GTK shows it: UTF-8 (texts that are not are read as Windows-1252, the
// code page of the program's strings) and, for buttons and statics, without the '&' that
// marks a mnemonic on Windows ("&&" is a plain '&').
std::string TextOf(HWND window, bool mnemonics = false) {
  char text[1024];
  GetWindowTextA(window, text, sizeof text);
  std::string shown;
  if (mnemonics) {
    for (const char* p = text; *p != '\0'; ++p) {
      if (*p == '&' && p[1] == '&') shown += *++p;
      else if (*p != '&') shown += *p;
    }
  } else {
    shown = text;
  }
  if (g_utf8_validate(shown.c_str(), -1, nullptr)) return shown;
  gchar* converted = g_convert_with_fallback(shown.c_str(), -1, "UTF-8", "WINDOWS-1252", "?", nullptr, nullptr, nullptr);
  if (converted == nullptr) return "?";
  std::string result = converted;
  g_free(converted);
  return result;
}

// What a widget showed when last brought in line, so unchanged state costs nothing.
struct Shown {
  bool first = true;
  std::string text;
  bool enabled = true;
  bool visible = true;
  UINT check = 0;
  int rangeMin = 0, rangeMax = 0, position = 0, pageSize = 0;
  unsigned itemsVersion = 0;
  int selection = -1;
};

class GtkPresenter;

struct Item {
  GtkPresenter* presenter;
  HWND control;
  ControlKind kind;
  GtkWidget* widget;
  Shown shown;
};

class GtkPresenter : public Presenter {
 public:
  GtkPresenter(Dialog& dialog, GtkPresenter* owner) : dialog_(dialog) {
    InstallStyle();
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_style_context_add_class(gtk_widget_get_style_context(window_), "fenmarrow-dialog");
    gtk_window_set_title(GTK_WINDOW(window_), TextOf(dialog.handle).c_str());
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    gtk_window_set_modal(GTK_WINDOW(window_), TRUE);
    DWORD style = dialog.layout.style;
    gtk_window_set_deletable(GTK_WINDOW(window_), (style & WS_SYSMENU) != 0);
    if (style & DS_SYSMODAL) gtk_window_set_keep_above(GTK_WINDOW(window_), TRUE);
    if (owner != nullptr) gtk_window_set_transient_for(GTK_WINDOW(window_), GTK_WINDOW(owner->window_));
    if (style & DS_CENTER)
      gtk_window_set_position(GTK_WINDOW(window_), owner != nullptr ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(window_, "set-focus", G_CALLBACK(OnSetFocus), this);

    MeasureBaseUnits();
    fixed_ = gtk_fixed_new();
    const RECT client = ToPixels(0, 0, dialog.layout.width, dialog.layout.height);
    gtk_widget_set_size_request(fixed_, client.right, client.bottom);
    gtk_container_add(GTK_CONTAINER(window_), fixed_);
    items_.reserve(dialog.controls.size());
    GSList* radioGroup = nullptr;
    for (size_t i = 0; i < dialog.controls.size() && i < dialog.layout.controls.size(); ++i) {
      HWND control = dialog.controls[i];
      const Control* c = FindControl(control);
      if (c == nullptr) continue;
      bool startsGroup = (static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & WS_GROUP) != 0;
      if (startsGroup || c->kind != ControlKind::RadioButton) radioGroup = nullptr;
      const ControlTemplate& t = dialog.layout.controls[i];
      const RECT r = ToPixels(t.x, t.y, t.width, t.height);
      GtkWidget* widget = MakeWidget(*c, r, &radioGroup);
      // A combo box's height in a template includes its dropped-down list.
      int height = c->kind == ControlKind::ComboBox ? -1 : r.bottom - r.top;
      gtk_widget_set_size_request(widget, r.right - r.left, height);
      gtk_fixed_put(GTK_FIXED(fixed_), widget, r.left, r.top);
      items_.push_back(Item{this, control, c->kind, widget, Shown{}});
    }
    for (Item& item : items_) Connect(item);
    tick_ = g_timeout_add(10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  }

  ~GtkPresenter() override {
    g_source_remove(tick_);
    gtk_widget_destroy(window_);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  }

  void Show() override {
    Sync();
    gtk_widget_show_all(window_);
    shownAll_ = true;
    Sync();  // show_all shows hidden controls too
    FocusControl(dialog_.focus);
    gtk_window_present(GTK_WINDOW(window_));
  }

  void Sync() override {
    syncing_ = true;
    std::string title = TextOf(dialog_.handle);
    if (title != gtk_window_get_title(GTK_WINDOW(window_))) gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
    for (Item& item : items_) SyncItem(item);
    syncing_ = false;
  }

  void Pump() override {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  }

  void Wait() override { g_main_context_iteration(nullptr, TRUE); }

 private:
  // The dialog units of the font GTK draws the dialog with, as Windows takes them from the
  // dialog's own font: a quarter of the average width of the 52 letters and an eighth of the
  // height of a line. So the texts fit the places the template gives them in any font.
  void MeasureBaseUnits() {
    PangoLayout* layout =
        gtk_widget_create_pango_layout(window_, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    baseX_ = std::max(1, (width / 26 + 1) / 2);
    baseY_ = std::max(1, height);
  }

  RECT ToPixels(int x, int y, int width, int height) const {
    auto mapX = [&](int units) { return (units * baseX_ + 2) / 4; };
    auto mapY = [&](int units) { return (units * baseY_ + 4) / 8; };
    return {mapX(x), mapY(y), mapX(x + width), mapY(y + height)};
  }

  // A picture drawn to the size its control has in this font, keeping its proportions.
  static GtkWidget* MakePicture(GdkPixbuf* pixbuf, const RECT& place) {
    if (pixbuf == nullptr) return gtk_image_new();
    const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
    const double scale = std::min(static_cast<double>(place.right - place.left) / width,
                                  static_cast<double>(place.bottom - place.top) / height);
    GtkWidget* image = nullptr;
    if (scale > 1.05 || scale < 0.95) {
      GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, std::max(1, static_cast<int>(width * scale)),
                                                  std::max(1, static_cast<int>(height * scale)), GDK_INTERP_BILINEAR);
      image = gtk_image_new_from_pixbuf(scaled != nullptr ? scaled : pixbuf);
      if (scaled != nullptr) g_object_unref(scaled);
    } else {
      image = gtk_image_new_from_pixbuf(pixbuf);
    }
    return image;
  }

  GtkWidget* MakeWidget(const Control& c, const RECT& place, GSList** radioGroup) {
    std::string text = TextOf(c.handle, HasMnemonics(c));
    switch (c.kind) {
      case ControlKind::PushButton: return gtk_button_new_with_label(text.c_str());
      case ControlKind::CheckBox: return gtk_check_button_new_with_label(text.c_str());
      case ControlKind::RadioButton: {
        GtkWidget* radio = gtk_radio_button_new_with_label(*radioGroup, text.c_str());
        *radioGroup = gtk_radio_button_get_group(GTK_RADIO_BUTTON(radio));
        return radio;
      }
      case ControlKind::GroupBox: return gtk_frame_new(text.empty() ? nullptr : text.c_str());
      case ControlKind::Picture: {
        GdkPixbuf* pixbuf = c.bitmapResource > 0 ? LoadBitmapPixbuf(dialog_.instance, c.bitmapResource) : nullptr;
        GtkWidget* image = MakePicture(pixbuf, place);
        if (pixbuf != nullptr) g_object_unref(pixbuf);
        gtk_widget_set_halign(image, GTK_ALIGN_START);
        gtk_widget_set_valign(image, GTK_ALIGN_START);
        return image;
      }
      case ControlKind::Trackbar: {
        GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, c.rangeMin, c.rangeMax + 1, 1);
        gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
        return scale;
      }
      case ControlKind::ComboBox: {
        GtkWidget* combo = gtk_combo_box_text_new();
        gtk_widget_set_valign(combo, GTK_ALIGN_START);
        return combo;
      }
      case ControlKind::Text:
      default: {
        GtkWidget* label = gtk_label_new(text.c_str());
        DWORD align = static_cast<DWORD>(GetWindowLongA(c.handle, GWL_STYLE)) & SS_TYPEMASK;
        gtk_label_set_xalign(GTK_LABEL(label), align == SS_CENTER ? 0.5f : (align == SS_RIGHT ? 1.0f : 0.0f));
        gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
        return label;
      }
    }
  }

  // Buttons and group boxes always mark mnemonics; texts unless SS_NOPREFIX (a bit that
  // means something else in a button's style).
  static bool HasMnemonics(const Control& c) {
    if (c.kind == ControlKind::Text) return !(static_cast<DWORD>(GetWindowLongA(c.handle, GWL_STYLE)) & SS_NOPREFIX);
    return c.kind != ControlKind::Picture && c.kind != ControlKind::ComboBox && c.kind != ControlKind::Trackbar;
  }

  static void Connect(Item& item) {
    switch (item.kind) {
      case ControlKind::PushButton:
      case ControlKind::CheckBox:
      case ControlKind::RadioButton: g_signal_connect(item.widget, "clicked", G_CALLBACK(OnClicked), &item); break;
      case ControlKind::Trackbar:
        g_signal_connect(item.widget, "change-value", G_CALLBACK(OnChangeValue), &item);
        g_signal_connect(item.widget, "button-release-event", G_CALLBACK(OnRelease), &item);
        break;
      case ControlKind::ComboBox: g_signal_connect(item.widget, "changed", G_CALLBACK(OnChanged), &item); break;
      default: break;
    }
  }

  void SyncItem(Item& item) {
    const Control* c = FindControl(item.control);
    if (c == nullptr) return;
    Shown& s = item.shown;
    Shown now = s;
    now.first = false;
    now.text = TextOf(item.control, HasMnemonics(*c));
    now.enabled = IsWindowEnabled(item.control) != 0;
    now.visible = IsWindowVisible(item.control) != 0;
    now.check = c->check;
    now.rangeMin = c->rangeMin;
    now.rangeMax = c->rangeMax;
    now.position = c->position;
    now.pageSize = c->pageSize;
    now.itemsVersion = c->itemsVersion;
    now.selection = c->selection;
    bool all = s.first;
    GtkWidget* w = item.widget;
    if (all || now.enabled != s.enabled) gtk_widget_set_sensitive(w, now.enabled);
    if (shownAll_) gtk_widget_set_visible(w, now.visible);
    if (all || now.text != s.text) {
      switch (item.kind) {
        case ControlKind::PushButton:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton: gtk_button_set_label(GTK_BUTTON(w), now.text.c_str()); break;
        case ControlKind::GroupBox: gtk_frame_set_label(GTK_FRAME(w), now.text.empty() ? nullptr : now.text.c_str()); break;
        case ControlKind::Text: gtk_label_set_text(GTK_LABEL(w), now.text.c_str()); break;
        default: break;
      }
    }
    if (item.kind == ControlKind::CheckBox || item.kind == ControlKind::RadioButton) {
      // A radio group of GTK always has one button on; one that is cleared follows when
      // another is checked.
      bool on = now.check == BST_CHECKED;
      if (item.kind == ControlKind::CheckBox) {
        gtk_toggle_button_set_inconsistent(GTK_TOGGLE_BUTTON(w), now.check == BST_INDETERMINATE);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), on);
      } else if (on) {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), TRUE);
      }
    }
    if (item.kind == ControlKind::Trackbar &&
        (all || now.rangeMin != s.rangeMin || now.rangeMax != s.rangeMax || now.position != s.position ||
         now.pageSize != s.pageSize)) {
      GtkAdjustment* a = gtk_range_get_adjustment(GTK_RANGE(w));
      gtk_adjustment_configure(a, now.position, now.rangeMin, now.rangeMax, c->lineSize, now.pageSize, 0);
    }
    if (item.kind == ControlKind::ComboBox) {
      if (all || now.itemsVersion != s.itemsVersion) {
        gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(w));
        for (const ComboItem& entry : c->items) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w), entry.text.c_str());
      }
      if (gtk_combo_box_get_active(GTK_COMBO_BOX(w)) != now.selection)
        gtk_combo_box_set_active(GTK_COMBO_BOX(w), now.selection);
    }
    s = now;
  }

  static void OnClicked(GtkWidget* widget, gpointer data) {
    auto* item = static_cast<Item*>(data);
    if (item->presenter->syncing_) return;
    // GTK also "clicks" the radio button that its group turns off.
    if (item->kind == ControlKind::RadioButton && !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget))) return;
    ClickControl(item->control);
    item->presenter->SyncAll();
  }

  static int ScrollCode(GtkScrollType type) {
    switch (type) {
      case GTK_SCROLL_STEP_BACKWARD:
      case GTK_SCROLL_STEP_LEFT:
      case GTK_SCROLL_STEP_UP: return TB_LINEUP;
      case GTK_SCROLL_STEP_FORWARD:
      case GTK_SCROLL_STEP_RIGHT:
      case GTK_SCROLL_STEP_DOWN: return TB_LINEDOWN;
      case GTK_SCROLL_PAGE_BACKWARD:
      case GTK_SCROLL_PAGE_LEFT:
      case GTK_SCROLL_PAGE_UP: return TB_PAGEUP;
      case GTK_SCROLL_PAGE_FORWARD:
      case GTK_SCROLL_PAGE_RIGHT:
      case GTK_SCROLL_PAGE_DOWN: return TB_PAGEDOWN;
      case GTK_SCROLL_START: return TB_TOP;
      case GTK_SCROLL_END: return TB_BOTTOM;
      case GTK_SCROLL_JUMP: return TB_THUMBTRACK;
      default: return -1;
    }
  }

  static gboolean OnChangeValue(GtkRange*, GtkScrollType type, gdouble value, gpointer data) {
    auto* item = static_cast<Item*>(data);
    if (item->presenter->syncing_) return TRUE;
    int code = ScrollCode(type);
    if (code < 0) return TRUE;
    int position = static_cast<int>(std::lround(value));
    if (ScrollTrackbar(item->control, code, position) && code != TB_THUMBTRACK)
      ScrollTrackbar(item->control, TB_ENDTRACK, 0);
    item->presenter->SyncAll();
    return TRUE;  // the control moved; the widget follows it in SyncAll
  }

  static gboolean OnRelease(GtkWidget*, GdkEventButton*, gpointer data) {
    auto* item = static_cast<Item*>(data);
    const Control* c = FindControl(item->control);
    if (c != nullptr && ScrollTrackbar(item->control, TB_THUMBPOSITION, c->position))
      ScrollTrackbar(item->control, TB_ENDTRACK, 0);
    item->presenter->SyncAll();
    return FALSE;
  }

  static void OnChanged(GtkComboBox* combo, gpointer data) {
    auto* item = static_cast<Item*>(data);
    if (item->presenter->syncing_) return;
    int index = gtk_combo_box_get_active(combo);
    if (index >= 0) SelectComboItem(item->control, index);
    item->presenter->SyncAll();
  }

  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<GtkPresenter*>(data);
    if (self->dialog_.layout.style & WS_SYSMENU) PostMessageA(self->dialog_.handle, WM_SYSCOMMAND, SC_CLOSE, 0);
    return TRUE;  // the dialog goes when its procedure ends it
  }

  Item* ItemOfControl(HWND control) {
    for (Item& item : items_)
      if (item.control == control) return &item;
    return nullptr;
  }

  // The item whose widget is `widget` or holds it (a combo box focuses its inner button).
  Item* ItemOfWidget(GtkWidget* widget) {
    for (Item& item : items_)
      if (widget == item.widget || (widget != nullptr && gtk_widget_is_ancestor(widget, item.widget))) return &item;
    return nullptr;
  }

  void FocusControl(HWND control) {
    Item* item = control != nullptr ? ItemOfControl(control) : nullptr;
    if (item != nullptr) gtk_widget_grab_focus(item->widget);
  }

  // GTK moved the focus (a click, a mnemonic, a grab): the dialog's record follows.
  static void OnSetFocus(GtkWindow*, GtkWidget* widget, gpointer data) {
    auto* self = static_cast<GtkPresenter*>(data);
    if (Item* item = self->ItemOfWidget(widget)) self->dialog_.focus = item->control;
  }

  // Esc cancels; Enter presses the default button unless a push button has the focus, which
  // GTK presses itself; Tab and Shift+Tab go through the controls in template order, as the
  // dialog's tab stops say.
  static gboolean OnKey(GtkWidget* window, GdkEventKey* event, gpointer data) {
    auto* self = static_cast<GtkPresenter*>(data);
    if (event->keyval == GDK_KEY_Tab || event->keyval == GDK_KEY_ISO_Left_Tab || event->keyval == GDK_KEY_KP_Tab) {
      const bool back = event->keyval == GDK_KEY_ISO_Left_Tab || (event->state & GDK_SHIFT_MASK) != 0;
      self->FocusControl(NextTabStop(self->dialog_, self->dialog_.focus, !back));
      return TRUE;
    }
    if (event->keyval == GDK_KEY_Escape) {
      PostMessageA(self->dialog_.handle, WM_KEYDOWN, VK_ESCAPE, 0);
      return TRUE;
    }
    if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) {
      GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
      if (focus != nullptr && GTK_IS_BUTTON(focus) && !GTK_IS_TOGGLE_BUTTON(focus)) return FALSE;
      PostMessageA(self->dialog_.handle, WM_KEYDOWN, VK_RETURN, 0);
      return TRUE;
    }
    return FALSE;
  }

  // Every presented dialog: a notification may change the owner's controls too.
  void SyncAll() {
    for (Dialog* d : RunningDialogs())
      if (d->presenter) d->presenter->Sync();
  }

  Dialog& dialog_;
  GtkWidget* window_ = nullptr;
  GtkWidget* fixed_ = nullptr;
  std::vector<Item> items_;
  guint tick_ = 0;
  int baseX_ = 6, baseY_ = 13;  // pixels per 4 horizontal and 8 vertical dialog units
  bool syncing_ = false;
  bool shownAll_ = false;
};

}  // namespace

std::unique_ptr<Presenter> CreatePresenter(Dialog& dialog, Presenter* owner) {
  if (!GtkReady()) return nullptr;
  // The only presenter there is, so the owner's presenter is a GtkPresenter.
  return std::make_unique<GtkPresenter>(dialog, static_cast<GtkPresenter*>(owner));
}

#else

std::unique_ptr<Presenter> CreatePresenter(Dialog&, Presenter*) { return nullptr; }

#endif

}  // namespace platform::dialogs

// MessageBoxA: a modal GTK 3 box when a display is available; otherwise the caption and the
// text go to standard error and the call returns as if the first button had been pressed.
#include <windows.h>

#include <cstdio>

#include "SdlVideo.h"

#if FENMARROW_HAVE_GTK
#include <gtk/gtk.h>
#endif

namespace {

int FirstButton(UINT type) {
  switch (type & 0xFu) {
    case MB_YESNO: return IDYES;
    default: return IDOK;
  }
}

#if FENMARROW_HAVE_GTK
bool GtkReady() {
  static const bool ready = !platform::IsHeadless() && gtk_init_check(nullptr, nullptr);
  return ready;
}

int ShowGtkBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  GtkMessageType kind = GTK_MESSAGE_OTHER;
  switch (type & 0xF0u) {
    case MB_ICONERROR: kind = GTK_MESSAGE_ERROR; break;
    case MB_ICONQUESTION: kind = GTK_MESSAGE_QUESTION; break;
    case MB_ICONWARNING: kind = GTK_MESSAGE_WARNING; break;
    case MB_ICONINFORMATION: kind = GTK_MESSAGE_INFO; break;
    default: break;
  }
  GtkButtonsType buttons = GTK_BUTTONS_OK;
  switch (type & 0xFu) {
    case MB_OKCANCEL: buttons = GTK_BUTTONS_OK_CANCEL; break;
    case MB_YESNO: buttons = GTK_BUTTONS_YES_NO; break;
    default: break;
  }
  // The text is shown as it is, never read as markup.
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, kind, buttons, "%s", text);
  gtk_window_set_title(GTK_WINDOW(box), caption);
  // Above its owner, as on Windows: the saver's owners are topmost full-screen windows.
  gtk_window_set_keep_above(GTK_WINDOW(box), owner != nullptr || (type & (MB_TOPMOST | MB_SYSTEMMODAL)) != 0);
  gint response = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  while (gtk_events_pending()) gtk_main_iteration();
  switch (response) {
    case GTK_RESPONSE_OK: return IDOK;
    case GTK_RESPONSE_YES: return IDYES;
    case GTK_RESPONSE_NO: return IDNO;
    case GTK_RESPONSE_CANCEL: return IDCANCEL;
    default: return (type & 0xFu) == MB_YESNO ? IDNO : ((type & 0xFu) == MB_OKCANCEL ? IDCANCEL : IDOK);
  }
}
#endif

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const char* shownText = text != nullptr ? text : "";
  const char* shownCaption = caption != nullptr ? caption : "Error";
#if FENMARROW_HAVE_GTK
  if (GtkReady()) return ShowGtkBox(owner, shownText, shownCaption, type);
#endif
  (void)owner;
  std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
  return FirstButton(type);
}

// The dialog manager: modal dialogs from templates, the dialog window's default behaviour and
// the calls that reach controls by id.
//
// A dialog is a top-level window of the layer without an SDL window of its own: the GTK
// presenter shows it when there is a display, and headless it exists only as state.
#include <algorithm>
#include <cmath>
#include <map>

#include "Debug.h"
#include "DialogActions.h"
#include "DialogObjects.h"
#include "Presenter.h"
#include "WindowBridge.h"
#include "WindowObjects.h"

namespace platform::dialogs {

// Runs modal dialogs and answers the Win32 calls that reach a dialog's controls by id.
// DialogBoxParamA fetches the template text, DialogBoxFromText parses it, and RunDialog creates
// the windows, registers the record, sends WM_INITDIALOG and loops until EndDialog has set a flag.
// The map behind Dialogs() is the shared state: DialogWindowProc and EndDialog find the record
// there by window handle, so both treat a window as a dialog only between its registration and its
// erasure. Messages go to the dialog's own procedure first and to the default handling when that
// returns zero.
LRESULT CALLBACK DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

// The map does not own its records: RunDialog holds each one in a unique_ptr and must erase the
// entry before that pointer goes. The function-local static is built on first use, so it does not
// depend on the initialization order of other files.
std::map<HWND, Dialog*>& Dialogs() {
  static std::map<HWND, Dialog*> dialogs;
  return dialogs;
}

// Average character width and height of the dialog font at 8 points, the base of dialog units.
constexpr int kBaseWidth8pt = 6;
constexpr int kBaseHeight8pt = 13;

// The button type is a number in the low bits of the style, not a flag, so it is masked out before
// the comparison. The first match in template order wins, and IDOK stands in when there is none.
int DefaultButtonId(const Dialog& dialog) {
  for (HWND control : dialog.controls) {
    const Control* c = FindControl(control);
    if (c != nullptr && c->kind == ControlKind::PushButton &&
        (static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      return static_cast<int>(GetWindowLongA(control, GWL_ID));
  }
  return IDOK;
}

// Sent, not posted: the procedure has run by the time this returns, and the dialog may already be
// marked as ended. The control handle in lParam is null when no control has the id, as for Esc in
// a dialog without a Cancel button.
void SendCommand(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

bool IsPushButton(HWND control) {
  const Control* c = FindControl(control);
  return c != nullptr && c->kind == ControlKind::PushButton;
}

// Esc, Enter and Tab, as IsDialogMessage handles them. True when the message was used up.
bool HandleDialogKey(Dialog& dialog, const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  // Keys for other windows of the thread, such as a different dialog, go through the normal
  // dispatch.
  if (msg.hwnd != dialog.handle && GetParent(msg.hwnd) != dialog.handle) return false;
  // A dialog is disabled while a nested one runs with it as owner; its keys are swallowed so that
  // they cannot press its buttons meanwhile.
  if (!IsWindowEnabled(dialog.handle)) return true;
  if (msg.wParam == VK_ESCAPE) {
    SendCommand(dialog.handle, IDCANCEL);
    return true;
  }
  if (msg.wParam == VK_TAB) {
    // Forward only: the layer keeps no shift state; a presenter moves back with Shift+Tab itself.
    if (HWND next = NextTabStop(dialog, dialog.focus, true)) dialog.focus = next;
    return true;
  }
  if (msg.wParam == VK_RETURN) {
    // A push button with the focus is the one Enter presses; otherwise the default button.
    LRESULT defId = SendMessageA(dialog.handle, DM_GETDEFID, 0, 0);
    // The high word tells a real answer from a plain zero. For a default button with id 1 the
    // reply is MAKELONG(1, DC_HASDEFID), and the low word gives back 1.
    int id = HIWORD(defId) == DC_HASDEFID ? LOWORD(defId) : IDOK;
    if (dialog.focus != nullptr && IsPushButton(dialog.focus) && IsWindowEnabled(dialog.focus))
      id = static_cast<int>(GetWindowLongA(dialog.focus, GWL_ID));
    HWND button = GetDlgItem(dialog.handle, id);
    // A disabled button blocks the command, but a missing one does not: the procedure still gets
    // IDOK in a dialog without an OK button. Enter counts as used up either way.
    if (button == nullptr || IsWindowEnabled(button)) SendCommand(dialog.handle, id);
    return true;
  }
  return false;
}

void SyncPresenters() {
  for (auto& [handle, dialog] : Dialogs())
    if (dialog->presenter) dialog->presenter->Sync();
}

// Centres on the owner's rectangle, or on the screen when there is no owner or its rectangle
// cannot be read. A 400 x 300 dialog on a 1920 x 1080 screen lands at (1920 - 400) / 2 = 760 and
// (1080 - 300) / 2 = 390. A dialog larger than the area could get a negative corner, so the corner
// is held at 0 or more.
RECT CentredOn(HWND owner, int width, int height) {
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT ownerRect;
  if (owner != nullptr && GetWindowRect(owner, &ownerRect)) area = ownerRect;
  int x = area.left + (area.right - area.left - width) / 2;
  int y = area.top + (area.bottom - area.top - height) / 2;
  return {std::max(0, x), std::max(0, y), std::max(0, x) + width, std::max(0, y) + height};
}

HWND CreateDialogWindow(const DialogTemplate& layout, HINSTANCE instance, HWND owner) {
  // The window starts hidden whatever the template says, because RunDialog shows it once the
  // controls exist. WS_CHILD is removed since a dialog is a top-level window.
  DWORD style = (layout.style | WS_POPUP) & ~(WS_VISIBLE | WS_CHILD);
  DWORD exStyle = (layout.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
  if (layout.style & DS_SYSMODAL) exStyle |= WS_EX_TOPMOST;
  RECT client = DialogUnitsToPixels(layout, layout.x, layout.y, layout.width, layout.height);
  // The template gives the size of the client area. It is moved to the origin so that
  // AdjustWindowRectEx adds the frame and caption, and the differences of the edges are then the
  // outer size.
  RECT outer{0, 0, client.right - client.left, client.bottom - client.top};
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  int width = outer.right - outer.left, height = outer.bottom - outer.top;
  RECT at = (layout.style & DS_CENTER) ? CentredOn(owner, width, height)
                                       : RECT{client.left, client.top, client.left + width, client.top + height};
  // A window of the layer's own, without an SDL window: what the user sees is the presenter's.
  return platform::CreateLayerWindow(kDialogClass, layout.caption.c_str(), style, exStyle, at, owner, 0,
                                     DialogWindowProc, instance, nullptr);
}

bool CreateControls(Dialog& dialog) {
  for (const ControlTemplate& t : dialog.layout.controls) {
    RECT r = DialogUnitsToPixels(dialog.layout, t.x, t.y, t.width, t.height);
    // A picture's resource number travels in the window name, so resource 434 becomes "#434";
    // other controls pass their text.
    std::string name = t.resourceId >= 0 ? "#" + std::to_string(t.resourceId) : t.text;
    HWND control = CreateWindowExA(0, t.className.c_str(), name.c_str(), t.style | WS_CHILD, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, dialog.handle,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(t.id)), dialog.instance, nullptr);
    if (control == nullptr) {
      ERR("dialogs", "cannot create control %d of class %s", t.id, t.className.c_str());
      // The controls made so far are left as they are; RunDialog destroys the dialog window and
      // returns -1.
      return false;
    }
    // The order must stay that of layout.controls: the GTK presenter pairs the two lists by index,
    // and Tab follows this one.
    dialog.controls.push_back(control);
  }
  return true;
}

// Gives the control offered to the procedure in WM_INITDIALOG. Unlike NextTabStop it does not look
// at visibility or enabling, and it falls back to the first control of any kind.
HWND FirstTabStop(const Dialog& dialog) {
  for (HWND control : dialog.controls)
    if (static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & WS_TABSTOP) return control;
  return dialog.controls.empty() ? nullptr : dialog.controls.front();
}

// The modal loop: until EndDialog, every message of the thread is dispatched, with Esc and
// Enter turned into commands first. WM_QUIT ends the dialog and is posted again for the
// caller's loop.
void RunModalLoop(Dialog& dialog) {
  while (!dialog.ended) {
    SyncPresenters();
    MSG msg;
    bool got = false;
    if (dialog.presenter) {
      dialog.presenter->Pump();
      // Pump runs the toolkit's handlers, which can click a control and so reach EndDialog.
      // Without this check the loop could go on to wait for events in a finished dialog.
      if (dialog.ended) break;
      got = PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) != 0;
      if (!got) {
        // Wait blocks on the toolkit's events, not on the message queue. The GTK presenter keeps a
        // 10 ms timer running, so a posted message is picked up soon after.
        dialog.presenter->Wait();
        continue;
      }
    } else {
      BOOL result = GetMessageA(&msg, nullptr, 0, 0);
      if (result == -1) break;
      got = true;
      // GetMessageA reports WM_QUIT by returning 0, while PeekMessageA delivers it as a message.
      // Setting the message here lets both branches share the test below.
      if (result == 0) msg.message = WM_QUIT;
    }
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!HandleDialogKey(dialog, msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

// Returns the value given to EndDialog, 0 when the loop stopped without it, or -1 when a window
// could not be created. The record lives exactly as long as this call, and nested dialogs are
// nested calls.
INT_PTR RunDialog(const DialogTemplate& layout, HINSTANCE instance, HWND owner, DLGPROC procedure, LPARAM param) {
  RegisterDialogClasses();
  auto dialog = std::make_unique<Dialog>();
  dialog->layout = layout;
  dialog->owner = owner;
  dialog->procedure = procedure;
  dialog->instance = instance;
  dialog->handle = CreateDialogWindow(layout, instance, owner);
  if (dialog->handle == nullptr) return -1;
  HWND handle = dialog->handle;
  if (!CreateControls(*dialog)) {
    DestroyWindow(handle);
    return -1;
  }
  // From here on the procedure receives messages. Those sent while the controls were being created
  // found no record and got the default handling.
  Dialogs()[handle] = dialog.get();
  // Remembered so that an owner that was already disabled is not enabled at the end by a dialog
  // that did not disable it.
  bool ownerWasEnabled = owner != nullptr && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  Dialog* ownerDialog = FindDialog(owner);
  dialog->presenter = CreatePresenter(*dialog, ownerDialog != nullptr ? ownerDialog->presenter.get() : nullptr);
  // Comes before the focus is chosen: NextTabStop passes over controls that are not visible, and
  // in Win32 the children of a hidden window count as such.
  ShowWindow(handle, SW_SHOW);

  // TRUE asks for the default focus: the first control that can take it once the procedure
  // has set the controls up (it may have disabled or hidden the one offered).
  const LRESULT defaultFocus =
      SendMessageA(handle, WM_INITDIALOG, reinterpret_cast<WPARAM>(FirstTabStop(*dialog)), param);
  if (defaultFocus != 0 && IsWindow(handle)) dialog->focus = NextTabStop(*dialog, nullptr, true);
  // The procedure may call EndDialog while handling WM_INITDIALOG; the dialog is then never
  // presented and its result is returned at once.
  if (!dialog->ended) {
    SyncPresenters();
    if (dialog->presenter) dialog->presenter->Show();
    RunModalLoop(*dialog);
  }
  INT_PTR result = dialog->ended ? dialog->result : 0;
  // The owner comes back before the dialog goes, so it is the one that gets activated.
  if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  // The presenter refers to the record and still handles pending toolkit events while it is
  // destroyed, so it goes while the record is registered. The window goes last, when its messages
  // no longer reach the procedure.
  dialog->presenter.reset();
  Dialogs().erase(handle);
  DestroyWindow(handle);
  return result;
}

}  // namespace

LRESULT CALLBACK DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Dialog* dialog = FindDialog(window);
  if (dialog != nullptr && dialog->procedure != nullptr) {
    INT_PTR handled = dialog->procedure(window, message, wParam, lParam);
    // A nonzero return is the message's result as it stands, so a procedure can answer DM_GETDEFID
    // itself.
    if (handled != 0) return handled;
    // The procedure can run any code, nested dialogs included, so the record is looked up again
    // before it is used.
    dialog = FindDialog(window);
  }
  switch (message) {
    case WM_CLOSE:
      // The close box and Alt+F4 cancel, as the Cancel button would.
      SendCommand(window, IDCANCEL);
      return 0;
    case DM_GETDEFID: return dialog != nullptr ? MAKELONG(DefaultButtonId(*dialog), DC_HASDEFID) : 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

// With four controls and `from` at index 1, forward tries 2, 3, 0, 1 and backward 0, 3, 2, 1. The
// start comes last, so a lone tab stop keeps the focus. A `from` that is not in the list leaves
// start at n, and the search runs straight from one end to the other.
HWND NextTabStop(const Dialog& dialog, HWND from, bool forward) {
  const std::vector<HWND>& all = dialog.controls;
  const size_t n = all.size();
  size_t start = n;  // from the start or the end
  for (size_t i = 0; i < n; ++i)
    if (all[i] == from) start = i;
  for (size_t step = 1; step <= n; ++step) {
    size_t i = start == n ? (forward ? step - 1 : n - step) : (forward ? start + step : start + n - step) % n;
    HWND control = all[i];
    if (!IsWindowVisible(control) || !IsWindowEnabled(control)) continue;
    const Control* c = FindControl(control);
    const bool tabStop = (static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & WS_TABSTOP) != 0;
    const bool chosenRadio = c != nullptr && c->kind == ControlKind::RadioButton && c->automatic && c->check == BST_CHECKED;
    if (tabStop || chosenRadio) return control;
  }
  return nullptr;
}

Dialog* FindDialog(HWND window) {
  auto found = Dialogs().find(window);
  return found == Dialogs().end() ? nullptr : found->second;
}

std::vector<Dialog*> RunningDialogs() {
  std::vector<Dialog*> all;
  for (auto& [handle, dialog] : Dialogs()) all.push_back(dialog);
  return all;
}

// Both edges are mapped and the size is their difference, so controls that touch in dialog units
// also touch in pixels. At 8 points, x 14 and width 179 give the edges (14 * 6 + 2) / 4 = 21 and
// (193 * 6 + 2) / 4 = 290. At 10 points the base becomes 8 x 16.
RECT DialogUnitsToPixels(const DialogTemplate& layout, int x, int y, int width, int height) {
  // Base units grow with the font; at 8 points they are 6 x 13 pixels.
  int baseX = std::max(1, (kBaseWidth8pt * layout.fontPoints + 4) / 8);
  int baseY = std::max(1, (kBaseHeight8pt * layout.fontPoints + 4) / 8);
  auto mapX = [&](int units) { return (units * baseX + 2) / 4; };
  auto mapY = [&](int units) { return (units * baseY + 4) / 8; };
  return {mapX(x), mapY(y), mapX(x + width), mapY(y + height)};
}

INT_PTR DialogBoxFromText(const char* text, size_t length, HINSTANCE instance, HWND owner, DLGPROC procedure,
                          LPARAM initParam) {
  DialogTemplate layout;
  std::string error;
  if (!ParseDialogTemplate(text, length, &layout, &error)) {
    ERR("dialogs", "bad dialog template: %s", error.c_str());
    return -1;
  }
  return RunDialog(layout, instance, owner, procedure, initParam);
}

HWND DialogFocus(HWND dialog) {
  Dialog* d = FindDialog(dialog);
  return d != nullptr ? d->focus : nullptr;
}

bool IsDialogPresented(HWND dialog) {
  Dialog* d = FindDialog(dialog);
  return d != nullptr && d->presenter != nullptr;
}

}  // namespace platform::dialogs

using namespace platform::dialogs;

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM initParam) {
  HRSRC resource = FindResourceA(instance, templateName, RT_DIALOG);
  HGLOBAL loaded = resource != nullptr ? LoadResource(instance, resource) : nullptr;
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) {
    if (IS_INTRESOURCE(templateName))
      ERR("dialogs", "no dialog %u", static_cast<unsigned>(reinterpret_cast<uintptr_t>(templateName)));
    else
      ERR("dialogs", "no dialog %s", templateName != nullptr ? templateName : "(null)");
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  return DialogBoxFromText(static_cast<const char*>(data), SizeofResource(instance, resource), instance, owner,
                           procedure, initParam);
}

// Only marks the dialog. The windows stay until the modal loop sees the flag and RunDialog cleans
// up, so the procedure can still read its controls after this call. A later call replaces the
// result.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  Dialog* d = FindDialog(dialog);
  if (d == nullptr) return FALSE;
  d->ended = true;
  d->result = result;
  return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
  if (dialog == nullptr) return nullptr;
  if (Dialog* d = FindDialog(dialog)) {
    // When several controls share an id, as with -1 for static texts, the first in template order
    // is found.
    for (HWND control : d->controls)
      if (GetWindowLongA(control, GWL_ID) == id && IsWindow(control)) return control;
    return nullptr;
  }
  // For a parent that is not a registered dialog, its direct children are searched among all
  // windows of the layer.
  for (HWND window : platform::win32::AllWindows()) {
    const platform::win32::Window* w = platform::win32::LookUp(window);
    if (w != nullptr && w->parent == dialog && static_cast<int>(w->id) == id) return window;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND control) { return IsWindow(control) ? static_cast<int>(GetWindowLongA(control, GWL_ID)) : 0; }

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? SendMessageA(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr && SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int capacity) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) {
    // The caller gets an empty string instead of whatever its buffer held before.
    if (text != nullptr && capacity > 0) text[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(control, text, capacity));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return FALSE;
  SendMessageA(control, BM_SETCHECK, check, 0);
  return TRUE;
}

// A missing control reads as 0, which is BST_UNCHECKED.
UINT IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  if (firstId > lastId) std::swap(firstId, lastId);
  // Ids in the range that have no control are skipped, so the group may have gaps. A checkId
  // outside the range clears the whole group.
  for (int id = firstId; id <= lastId; ++id) {
    HWND control = GetDlgItem(dialog, id);
    if (control != nullptr) SendMessageA(control, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

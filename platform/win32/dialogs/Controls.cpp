// The standard controls of dialogs: buttons (push, check, radio, group box), statics (text
// and pictures), trackbars and drop-down lists. Each answers its messages as Windows does and
// keeps its state in a Control record; the user's actions change that state and notify the
// dialog.
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "Debug.h"
#include "DialogActions.h"
#include "DialogObjects.h"

namespace platform::dialogs {
namespace {

// Insert answers CB_ERRSPACE once a list holds this many items, so the 32767th goes in and the
// next is refused.
constexpr size_t kMaxComboItems = 32767;

// Keyed by window handle and built on first use. A std::map leaves its elements in place when
// others come or go, so a Control pointer stays good while other controls are created or
// destroyed; it dies when its own window's entry is erased.
std::map<HWND, Control>& Controls() {
  static std::map<HWND, Control> controls;
  return controls;
}

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)); }
int IdOf(HWND window) { return static_cast<int>(GetWindowLongA(window, GWL_ID)); }

// Whether a user action may reach the control.
bool TakesInput(HWND control) {
  // A disabled dialog blocks its controls even though their own enabled state has not changed. A
  // control without a parent is judged by its own state alone.
  HWND dialog = GetParent(control);
  return IsWindowVisible(control) && IsWindowEnabled(control) && (dialog == nullptr || IsWindowEnabled(dialog));
}

// Packs the control's id into the low word and the code into the high word, with the handle in
// lParam. All arguments are worked out before the send and the record is not read afterwards, so
// the dialog may destroy the control while it handles the message.
void Notify(const Control& c, UINT code) {
  SendMessageA(c.dialog, WM_COMMAND, MAKEWPARAM(IdOf(c.handle), code), reinterpret_cast<LPARAM>(c.handle));
}

// Runs on WM_NCCREATE, before any other message can find a record. The entry is reset to a fresh
// Control, so nothing left under the same handle carries over. The class procedures then refine
// the kind and flags.
Control* Create(HWND window, ControlKind kind, LPARAM lParam) {
  const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
  Control& c = Controls()[window];
  c = Control{};
  c.handle = window;
  c.dialog = create != nullptr ? create->hwndParent : nullptr;
  c.kind = kind;
  return &c;
}

// Shared end of every control class. After the erase any Control pointer for this window dangles,
// so whatever the record owns must be released before this call.
LRESULT Destroy(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Controls().erase(window);
  return DefWindowProcA(window, message, wParam, lParam);
}

// --- Buttons ---------------------------------------------------------------------------

ControlKind ButtonKind(DWORD style, bool* automatic, bool* threeState) {
  // The type is a number in the low bits of the style, not a set of flags, so it is masked out and
  // compared whole: 0x50010003 leaves 3, BS_AUTOCHECKBOX. Types not listed below, owner-drawn ones
  // included, count as push buttons.
  DWORD type = style & BS_TYPEMASK;
  *automatic = type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON || type == BS_AUTO3STATE;
  *threeState = type == BS_3STATE || type == BS_AUTO3STATE;
  switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: return ControlKind::CheckBox;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return ControlKind::RadioButton;
    case BS_GROUPBOX: return ControlKind::GroupBox;
    default: return ControlKind::PushButton;
  }
}

bool Checkable(const Control& c) { return c.kind == ControlKind::CheckBox || c.kind == ControlKind::RadioButton; }

// The auto radio buttons of `radio`'s group: from the control that starts the group (WS_GROUP)
// up to the next one that starts another.
std::vector<HWND> RadioGroup(const Control& radio) {
  std::vector<HWND> group;
  const Dialog* dialog = FindDialog(radio.dialog);
  // Without a dialog record, or when the dialog does not list the button, the group is the button
  // alone, so a click still checks it.
  if (dialog == nullptr) return {radio.handle};
  const std::vector<HWND>& all = dialog->controls;
  auto at = std::find(all.begin(), all.end(), radio.handle);
  if (at == all.end()) return {radio.handle};
  // The walk back stops at the clicked control itself if that one carries WS_GROUP. With A
  // (WS_GROUP), B, C and D (WS_GROUP), a click on C walks back to A and forward to D, which gives
  // A, B and C.
  auto first = at;
  while (first != all.begin() && !(StyleOf(*first) & WS_GROUP)) --first;
  // Starts one past the button, so that its own WS_GROUP does not end the group at once.
  auto last = at + 1;
  while (last != all.end() && !(StyleOf(*last) & WS_GROUP)) ++last;
  for (auto it = first; it != last; ++it) {
    const Control* other = FindControl(*it);
    // Other controls between the radio buttons are passed over without ending the group; only
    // WS_GROUP does that.
    if (other != nullptr && other->kind == ControlKind::RadioButton && other->automatic) group.push_back(*it);
  }
  return group;
}

// Updates the state first and notifies afterwards, so a dialog that asks for BM_GETCHECK in its
// BN_CLICKED handler gets the new value. Buttons that are not automatic keep their state and only
// notify; the dialog sets their check itself.
void ClickButton(Control& c) {
  if (c.automatic && c.kind == ControlKind::CheckBox) {
    // Three-state boxes go round 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
    // Two-state boxes swap between unchecked and checked.
    c.check = c.threeState ? (c.check + 1) % 3 : (c.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  } else if (c.automatic && c.kind == ControlKind::RadioButton) {
    HWND self = c.handle;
    for (HWND other : RadioGroup(c))
      if (Control* o = FindControl(other)) o->check = other == self ? BST_CHECKED : BST_UNCHECKED;
  }
  Notify(*FindControl(c.handle), BN_CLICKED);
}

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    Control* c = Create(window, ControlKind::PushButton, lParam);
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    // The kind comes from the style in the creation data; the push button passed to Create is only
    // a starting value.
    c->kind = ButtonKind(create != nullptr ? static_cast<DWORD>(create->style) : 0, &c->automatic, &c->threeState);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  if (message == WM_NCDESTROY) return Destroy(window, message, wParam, lParam);
  Control* c = FindControl(window);
  // Messages that come before WM_NCCREATE or after WM_NCDESTROY find no record and get the default
  // handling.
  if (c == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case BM_GETCHECK: return Checkable(*c) ? c->check : 0;
    case BM_GETSTATE: return Checkable(*c) ? c->check : 0;
    case BM_SETCHECK:
      // A two-state box shows any nonzero state as checked.
      if (Checkable(*c)) c->check = std::min<UINT>(static_cast<UINT>(wParam), c->threeState ? BST_INDETERMINATE : BST_CHECKED);
      return 0;
    case BM_SETSTYLE: {
      // Only the low word, which holds the button's own style bits, is replaced. The WS_ bits in
      // the high word stay, among them WS_GROUP, on which RadioGroup depends. The kind and flags
      // are then derived anew, while the check state is left as it was.
      DWORD style = (StyleOf(window) & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFFu);
      SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(style));
      c->kind = ButtonKind(style, &c->automatic, &c->threeState);
      return 0;
    }
    case BM_CLICK:
      // Takes the same path as a user's click, so a hidden or disabled button ignores BM_CLICK.
      ClickControl(window);
      return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

// --- Statics ---------------------------------------------------------------------------

LRESULT CALLBACK StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    Control* c = Create(window, ControlKind::Text, lParam);
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    if (create != nullptr && (static_cast<DWORD>(create->style) & SS_TYPEMASK) == SS_BITMAP) {
      c->kind = ControlKind::Picture;
      // The window name of a picture names its bitmap resource: "#434" or a name.
      const char* name = create->lpszName != nullptr ? create->lpszName : "";
      if (name[0] == '#') {
        int id = std::atoi(name + 1);
        // Resource ids have 16 bits and start at 1. Text that is not a number gives 0 from atoi
        // and is turned down here; "#434" gives 434.
        if (id > 0 && id <= 0xFFFF) {
          c->bitmapResource = id;
          c->image = LoadBitmapA(create->hInstance, MAKEINTRESOURCEA(id));
        }
      }
      if (c->image == nullptr) WARN("dialogs", "picture without bitmap \"%s\"", name);
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }
  if (message == WM_NCDESTROY) {
    Control* c = FindControl(window);
    // A positive bitmapResource marks an image loaded by this control, which must be deleted with
    // it. This has to happen before Destroy erases the record that holds the handle.
    if (c != nullptr && c->image != nullptr && c->bitmapResource > 0) DeleteObject(c->image);
    return Destroy(window, message, wParam, lParam);
  }
  Control* c = FindControl(window);
  if (c == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case STM_SETIMAGE: {
      if (wParam != IMAGE_BITMAP) return 0;
      HANDLE previous = c->image;
      // A bitmap the caller sets stays the caller's; the one loaded from the template is ours
      // and goes away when replaced.
      bool owned = c->bitmapResource > 0;
      if (previous != nullptr && owned) DeleteObject(previous);
      c->image = reinterpret_cast<HANDLE>(lParam);
      // Marks the new image as the caller's, so neither a later STM_SETIMAGE nor WM_NCDESTROY
      // deletes it.
      c->bitmapResource = -1;
      // An image of our own has just been deleted, so its handle must not be given out; the caller
      // gets 0 instead. A bitmap that the caller set earlier is handed back for the caller to
      // free.
      return owned ? 0 : reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETIMAGE: return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(c->image) : 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

// --- Trackbars -------------------------------------------------------------------------

void ClampPosition(Control& c) { c.position = std::clamp(c.position, c.rangeMin, c.rangeMax); }

// Accepts the ends in either order, since std::clamp needs min <= max: (100, 0) becomes 0 to 100.
// The position is pulled into the new range without telling the dialog.
void SetRange(Control& c, int min, int max) {
  c.rangeMin = std::min(min, max);
  c.rangeMax = std::max(min, max);
  ClampPosition(c);
}

// Left and up move towards the minimum, right and down towards the maximum. The -1 for other keys
// lies outside the TB_ codes, and the caller tests for it.
int ScrollCodeForKey(WPARAM key) {
  switch (key) {
    case VK_LEFT:
    case VK_UP: return TB_LINEUP;
    case VK_RIGHT:
    case VK_DOWN: return TB_LINEDOWN;
    case VK_PRIOR: return TB_PAGEUP;
    case VK_NEXT: return TB_PAGEDOWN;
    case VK_HOME: return TB_TOP;
    case VK_END: return TB_BOTTOM;
    default: return -1;
  }
}

LRESULT CALLBACK TrackbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    Create(window, ControlKind::Trackbar, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  if (message == WM_NCDESTROY) return Destroy(window, message, wParam, lParam);
  Control* c = FindControl(window);
  if (c == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case TBM_GETPOS: return c->position;
    case TBM_GETRANGEMIN: return c->rangeMin;
    case TBM_GETRANGEMAX: return c->rangeMax;
    // Setting the position by message clamps it but sends no scroll message; only ScrollTrackbar
    // notifies.
    case TBM_SETPOS:
      c->position = static_cast<int>(lParam);
      ClampPosition(*c);
      return 0;
    case TBM_SETRANGE:
      // Both ends travel as 16-bit halves of lParam, and the SHORT casts restore the sign: a low
      // word of 0xFFF6 is -10, not 65526. TBM_SETRANGEMIN and TBM_SETRANGEMAX carry a full int
      // instead.
      SetRange(*c, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
      return 0;
    case TBM_SETRANGEMIN:
      SetRange(*c, static_cast<int>(lParam), c->rangeMax);
      return 0;
    case TBM_SETRANGEMAX:
      SetRange(*c, c->rangeMin, static_cast<int>(lParam));
      return 0;
    case TBM_SETPAGESIZE: {
      int previous = c->pageSize;
      c->pageSize = static_cast<int>(lParam);
      return previous;
    }
    case TBM_GETPAGESIZE: return c->pageSize;
    case TBM_SETLINESIZE: {
      int previous = c->lineSize;
      c->lineSize = static_cast<int>(lParam);
      return previous;
    }
    case TBM_GETLINESIZE: return c->lineSize;
    case WM_KEYDOWN: {
      // Keys move the thumb, then the move ends, as with a mouse.
      int code = ScrollCodeForKey(wParam);
      // The end of the move is sent only if the move was accepted. The second call looks the
      // control up again, so it does nothing if the dialog destroyed the trackbar during the
      // first.
      if (code >= 0 && ScrollTrackbar(window, code, 0)) ScrollTrackbar(window, TB_ENDTRACK, 0);
      return 0;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

// --- Combo boxes -----------------------------------------------------------------------

bool ValidIndex(const Control& c, WPARAM index) { return index < c.items.size(); }

// Expects `at` to be at most the item count; both callers see to that. Null text becomes an empty
// string, and each new item starts with data 0.
LRESULT Insert(Control& c, size_t at, LPARAM text) {
  if (c.items.size() >= kMaxComboItems) return CB_ERRSPACE;
  const char* s = text != 0 ? reinterpret_cast<const char*>(text) : "";
  c.items.insert(c.items.begin() + static_cast<std::ptrdiff_t>(at), ComboItem{s, 0});
  // Keeps the same item selected when one goes in at or before it: with selection 2, an insert at
  // 1 makes it 3. No selection (-1) is below any position and stays.
  if (c.selection >= static_cast<int>(at)) ++c.selection;
  // Counts changes to the list, here and on delete and reset. Changing the selection or an item's
  // data does not touch it.
  ++c.itemsVersion;
  return static_cast<LRESULT>(at);
}

LRESULT FindExact(const Control& c, WPARAM start, LPARAM text) {
  if (text == 0 || c.items.empty()) return CB_ERR;
  const char* s = reinterpret_cast<const char*>(text);
  size_t n = c.items.size();
  // The search starts after `start` (-1: at the top) and wraps round.
  size_t first = static_cast<int>(start) < 0 || start >= n ? 0 : start + 1;
  // Tries each item once and ignores case. With 3 items and start 1 the order is 2, 0, 1, so the
  // start item itself comes last; start 2 makes `first` 3, which the remainder brings back to 0.
  for (size_t k = 0; k < n; ++k) {
    size_t i = (first + k) % n;
    if (strcasecmp(c.items[i].text.c_str(), s) == 0) return static_cast<LRESULT>(i);
  }
  return CB_ERR;
}

LRESULT CALLBACK ComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    Create(window, ControlKind::ComboBox, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  if (message == WM_NCDESTROY) return Destroy(window, message, wParam, lParam);
  Control* c = FindControl(window);
  if (c == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case CB_ADDSTRING: return Insert(*c, c->items.size(), lParam);
    case CB_INSERTSTRING: {
      // An index of -1 means the end of the list. The cast to int is needed because WPARAM is
      // unsigned and would hold it as a huge number.
      size_t at = static_cast<int>(wParam) < 0 ? c->items.size() : static_cast<size_t>(wParam);
      if (at > c->items.size()) return CB_ERR;
      return Insert(*c, at, lParam);
    }
    case CB_DELETESTRING:
      if (!ValidIndex(*c, wParam)) return CB_ERR;
      c->items.erase(c->items.begin() + static_cast<std::ptrdiff_t>(wParam));
      // Deleting the selected item leaves nothing selected; deleting an earlier one moves the
      // selection down with its item. With selection 3, deleting 1 gives 2.
      if (c->selection == static_cast<int>(wParam)) c->selection = -1;
      else if (c->selection > static_cast<int>(wParam)) --c->selection;
      ++c->itemsVersion;
      return static_cast<LRESULT>(c->items.size());
    case CB_RESETCONTENT:
      c->items.clear();
      c->selection = -1;
      ++c->itemsVersion;
      return CB_OKAY;
    case CB_GETCOUNT: return static_cast<LRESULT>(c->items.size());
    case CB_GETCURSEL: return c->selection;
    case CB_SETCURSEL:
      // An index of -1 is huge as a WPARAM and fails this test, so it clears the selection and
      // returns CB_ERR, as does any other index past the end. No notification is sent either way,
      // unlike in SelectComboItem.
      if (!ValidIndex(*c, wParam)) {
        c->selection = -1;
        return CB_ERR;
      }
      c->selection = static_cast<int>(wParam);
      return c->selection;
    case CB_GETITEMDATA: return ValidIndex(*c, wParam) ? c->items[wParam].data : CB_ERR;
    case CB_SETITEMDATA:
      if (!ValidIndex(*c, wParam)) return CB_ERR;
      c->items[wParam].data = lParam;
      return TRUE;
    case CB_GETLBTEXTLEN: return ValidIndex(*c, wParam) ? static_cast<LRESULT>(c->items[wParam].text.size()) : CB_ERR;
    case CB_GETLBTEXT: {
      // As on Windows the buffer must hold CB_GETLBTEXTLEN + 1 characters.
      if (!ValidIndex(*c, wParam) || lParam == 0) return CB_ERR;
      const std::string& text = c->items[wParam].text;
      // The extra byte is the terminating null, which the returned length leaves out: "abc" copies
      // 4 bytes and returns 3.
      std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
      return static_cast<LRESULT>(text.size());
    }
    case CB_FINDSTRINGEXACT: return FindExact(*c, wParam, lParam);
    case CB_SHOWDROPDOWN: return TRUE;
    case CB_GETDROPPEDSTATE: return FALSE;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

void RegisterClass(const char* name, WNDPROC proc) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  if (RegisterClassA(&wc) == 0) ERR("dialogs", "cannot register class %s", name);
}

}  // namespace

void RegisterDialogClasses() {
  // The static's initializer runs once, so later calls do not register the classes again. A class
  // that fails to register is logged and the others still follow.
  static const bool registered = [] {
    RegisterClass("Button", ButtonProc);
    RegisterClass("Static", StaticProc);
    RegisterClass("ComboBox", ComboProc);
    RegisterClass(TRACKBAR_CLASSA, TrackbarProc);
    return true;
  }();
  (void)registered;
}

// The pointer is null for windows that are not controls of this file, and good only until the
// window gets WM_NCDESTROY. Look it up again after sending any message, since the handler may have
// destroyed the control.
Control* FindControl(HWND window) {
  auto found = Controls().find(window);
  return found == Controls().end() ? nullptr : &found->second;
}

// Returns false, with no change and no notification, for a control that takes no input or cannot
// be clicked, such as a group box, a static or a trackbar.
bool ClickControl(HWND control) {
  Control* c = FindControl(control);
  if (c == nullptr || !TakesInput(control)) return false;
  if (c->kind != ControlKind::PushButton && !Checkable(*c)) return false;
  ClickButton(*c);
  return true;
}

// The user's way to choose an item: unlike CB_SETCURSEL it checks that the combo takes input and
// notifies the dialog. Both notifications are sent even when the item was already selected.
bool SelectComboItem(HWND combo, int index) {
  Control* c = FindControl(combo);
  if (c == nullptr || c->kind != ControlKind::ComboBox || !TakesInput(combo)) return false;
  if (index < 0 || !ValidIndex(*c, static_cast<WPARAM>(index))) return false;
  c->selection = index;
  Control copy = *c;  // the procedure may reset the list while it is notified
  Notify(copy, CBN_SELENDOK);
  // The first notification may have destroyed the combo, so it is looked up again before the
  // second; the copy supplies the handle and dialog without touching the old record.
  if (FindControl(combo) != nullptr) Notify(copy, CBN_SELCHANGE);
  return true;
}

// Moves the thumb as a user would, from the keyboard path above or from a caller. `position`
// counts only for the two thumb codes. The dialog is told even if the thumb was already at the end
// and did not move.
bool ScrollTrackbar(HWND trackbar, int code, int position) {
  Control* c = FindControl(trackbar);
  if (c == nullptr || c->kind != ControlKind::Trackbar || !TakesInput(trackbar)) return false;
  switch (code) {
    case TB_LINEUP: c->position -= c->lineSize; break;
    case TB_LINEDOWN: c->position += c->lineSize; break;
    case TB_PAGEUP: c->position -= c->pageSize; break;
    case TB_PAGEDOWN: c->position += c->pageSize; break;
    case TB_THUMBPOSITION:
    case TB_THUMBTRACK: c->position = position; break;
    case TB_TOP: c->position = c->rangeMin; break;
    case TB_BOTTOM: c->position = c->rangeMax; break;
    // Leaves the position alone and only tells the dialog that the move is over.
    case TB_ENDTRACK: break;
    default: return false;
  }
  // Steps may overshoot and are cut back here, before the dialog hears of them: at 95 in a range
  // of 0 to 100, a page of 10 gives 105 and then 100.
  ClampPosition(*c);
  bool thumb = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
  // Only the thumb codes carry the position, in the high word and cut to 16 bits. For the other
  // codes that word is 0 and the dialog has to ask with TBM_GETPOS, which already gives the new
  // value.
  WPARAM wParam = MAKEWPARAM(code, thumb ? static_cast<WORD>(c->position) : 0);
  UINT message = (StyleOf(trackbar) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  SendMessageA(c->dialog, message, wParam, reinterpret_cast<LPARAM>(trackbar));
  return true;
}

}  // namespace platform::dialogs

// The thread's message queue and timers (user32), with the Windows order: posted messages
// (and WM_QUIT once they are gone), then input, then WM_PAINT, and WM_TIMER only when nothing
// else waits.
#include <windows.h>

#include <SDL.h>

#include <algorithm>
#include <deque>

#include "Debug.h"
#include "LayerInternal.h"
#include "WindowObjects.h"

namespace platform::win32 {
namespace {

// Gives each thread a message queue in which only posted messages and input are really stored.
// Quit is a flag, paint requests are read from the windows' own state, and timer messages are made
// from the timer list when asked for. PeekMessageA refreshes the state through PumpEvents and then
// tries these sources in turn; GetMessageA repeats it with PM_REMOVE and sleeps between tries.
// TranslateMessage feeds characters back into the posted queue, and DispatchMessageA hands a
// message to a timer procedure or to the window.
struct Timer {
  HWND window;
  UINT_PTR id;
  UINT elapseMs;
  // When null, WM_TIMER carries a zero lParam and DispatchMessageA sends it to the window instead.
  TIMERPROC procedure;
  // Absolute time on the MonotonicMs clock, not a remaining delay.
  uint64_t due;
};

struct Queue {
  std::deque<MSG> posted;
  std::deque<MSG> input;
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
  // Incremented before use, so the first thread timer gets 0x7FF1.
  UINT_PTR nextThreadTimer = 0x7FF0;
};

// Thread-local, so the functions here need no lock and act on the calling thread's queue.
thread_local Queue t_queue;

// Filter value -1 selects messages that belong to no window.
const HWND kThreadOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

MSG Make(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  // Stamped when the message is made; for paint and timer messages that is the moment of the peek.
  msg.time = timeGetTime();
  return msg;
}

// A null filter lets everything through, and a real window also takes in the windows below it.
bool WindowMatches(HWND filter, HWND window) {
  if (filter == nullptr) return true;
  if (filter == kThreadOnly) return window == nullptr;
  return window == filter || IsDescendant(filter, window);
}

bool RangeMatches(UINT min, UINT max, UINT message) {
  // Both limits are inclusive, and 0 with 0 means no range at all rather than message 0 alone.
  return (min == 0 && max == 0) || (message >= min && message <= max);
}

// Takes the oldest match and leaves earlier messages that the filter passes over in their place.
bool TakeFrom(std::deque<MSG>& queue, LPMSG msg, HWND filter, UINT min, UINT max, bool remove) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!WindowMatches(filter, it->hwnd) || !RangeMatches(min, max, it->message)) continue;
    *msg = *it;
    // The erase invalidates the iterator, so the message is copied first and the loop is left at
    // once.
    if (remove) queue.erase(it);
    return true;
  }
  return false;
}

// Has no remove flag because nothing is queued: the same window is reported on each peek while its
// needsPaint stays set.
bool TakePaint(LPMSG msg, HWND filter, UINT min, UINT max) {
  if (!RangeMatches(min, max, WM_PAINT)) return false;
  for (HWND handle : AllWindows()) {
    Window* w = LookUp(handle);
    if (w == nullptr || !w->needsPaint || !w->visible || w->isVirtual || !WindowMatches(filter, handle)) continue;
    *msg = Make(handle, WM_PAINT, 0, 0);
    return true;  // stays pending until the window is painted
  }
  return false;
}

// Picks the due timer with the earliest deadline; on a tie the one nearer the front of the list
// wins.
bool TakeTimer(LPMSG msg, HWND filter, UINT min, UINT max, bool remove) {
  if (!RangeMatches(min, max, WM_TIMER)) return false;
  uint64_t now = MonotonicMs();
  Timer* best = nullptr;
  for (Timer& t : t_queue.timers)
    if (t.due <= now && WindowMatches(filter, t.window) && (best == nullptr || t.due < best->due)) best = &t;
  if (best == nullptr) return false;
  *msg = Make(best->window, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->procedure));
  // Counts from now and not from the old deadline, so missed periods merge. A 10 ms timer fetched
  // 35 ms late gives one message, and the next falls due 10 ms after that fetch. Without removal
  // the timer stays due.
  if (remove) best->due = now + best->elapseMs;
  return true;
}

// How long a blocking wait may sleep before a timer falls due.
uint32_t MsUntilNextTimer() {
  uint64_t now = MonotonicMs(), next = UINT64_MAX;
  for (const Timer& t : t_queue.timers) next = std::min(next, t.due);
  if (next == UINT64_MAX) return UINT32_MAX;
  // An overdue timer gives 0, which also keeps the unsigned subtraction from wrapping.
  return next <= now ? 0 : static_cast<uint32_t>(std::min<uint64_t>(next - now, UINT32_MAX));
}

}  // namespace

void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  t_queue.input.push_back(Make(window, message, wParam, lParam));
}

// Removes what still refers to the window, so no later peek returns a stored message or timer for
// it. A pending quit belongs to the thread and stays.
void ForgetWindowInQueue(HWND window) {
  auto drop = [window](std::deque<MSG>& q) {
    q.erase(std::remove_if(q.begin(), q.end(), [window](const MSG& m) { return m.hwnd == window; }), q.end());
  };
  drop(t_queue.posted);
  drop(t_queue.input);
  auto& timers = t_queue.timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [window](const Timer& t) { return t.window == window; }),
               timers.end());
}

}  // namespace platform::win32

using namespace platform::win32;

// A null window is allowed and makes a thread message, which DispatchMessageA later ignores.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != nullptr && LookUp(window) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  t_queue.posted.push_back(Make(window, message, wParam, lParam));
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  // Only a flag is set, so messages posted after this call still come out before WM_QUIT, and a
  // second call just replaces the exit code.
  t_queue.quit = true;
  t_queue.quitCode = exitCode;
}

BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (msg == nullptr) return FALSE;
  // Must come before the queues are searched, so that events which have just arrived count in this
  // very call.
  PumpEvents();
  bool remove = (removeFlags & PM_REMOVE) != 0;
  if (TakeFrom(t_queue.posted, msg, window, filterMin, filterMax, remove)) return TRUE;
  // WM_QUIT belongs to the thread: no window filter keeps it back.
  if (t_queue.quit && RangeMatches(filterMin, filterMax, WM_QUIT)) {
    *msg = Make(nullptr, WM_QUIT, static_cast<WPARAM>(t_queue.quitCode), 0);
    // Once taken, WM_QUIT does not return until PostQuitMessage is called again.
    if (remove) t_queue.quit = false;
    return TRUE;
  }
  if (TakeFrom(t_queue.input, msg, window, filterMin, filterMax, remove)) return TRUE;
  if (TakePaint(msg, window, filterMin, filterMax)) return TRUE;
  if (TakeTimer(msg, window, filterMin, filterMax, remove)) return TRUE;
  return FALSE;
}

// Returns 0 for WM_QUIT, -1 for an error and 1 otherwise, so a caller has to tell -1 apart from a
// message.
BOOL GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
  if (msg == nullptr || (window != nullptr && window != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) &&
                         LookUp(window) == nullptr)) {
    SetLastError(msg == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  for (;;) {
    if (PeekMessageA(msg, window, filterMin, filterMax, PM_REMOVE)) return msg->message != WM_QUIT;
    // The window waited for went away meanwhile (its host closed, say): nothing will come.
    if (window != nullptr && window != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && LookUp(window) == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return -1;
    }
    // Sleep until an event, the next timer or a short tick (for the X preview and the
    // end of a FENMARROW_EXIT_AFTER_MS run).
    // At least 1 ms: a due timer that the filter leaves out must not make this spin.
    uint32_t wait = std::clamp<uint32_t>(MsUntilNextTimer(), 1, 10);
    // With a null event SDL leaves the event in its queue, where the next PumpEvents can find it.
    // The wait is at most 10 ms, even when the next timer is 500 ms away.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_WaitEventTimeout(nullptr, static_cast<int>(wait));
    else Sleep(wait);
  }
}

BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr || msg->message != WM_KEYDOWN) return FALSE;
  WPARAM key = msg->wParam;
  char c = 0;
  bool shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
  // Letter keys arrive as capitals: without shift, 'A' gives 65 - 65 + 97 = 97, which is 'a'.
  if (key >= 'A' && key <= 'Z') c = static_cast<char>(shift ? key : key - 'A' + 'a');
  else if (key >= '0' && key <= '9') c = static_cast<char>(key);
  else if (key == VK_SPACE || key == VK_RETURN || key == VK_ESCAPE || key == VK_BACK || key == VK_TAB)
    c = static_cast<char>(key);
  if (c == 0) return FALSE;
  // The character goes to the posted queue and so is fetched before any input still waiting.
  t_queue.posted.push_back(Make(msg->hwnd, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), msg->lParam));
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg == nullptr) return 0;
  // TakeTimer puts the procedure into lParam; when there is one, the window does not see the
  // message.
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    auto procedure = reinterpret_cast<TIMERPROC>(msg->lParam);
    procedure(msg->hwnd, WM_TIMER, msg->wParam, timeGetTime());
    return 0;
  }
  if (msg->hwnd == nullptr) return 0;
  return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC procedure) {
  if (window != nullptr && LookUp(window) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Windows keeps timers between 10 ms and about 24.8 days.
  elapseMs = std::clamp<UINT>(elapseMs, 10u, 0x7FFFFFFFu);
  // The caller's id is ignored without a window; the returned id is the one to pass to KillTimer.
  if (window == nullptr) id = ++t_queue.nextThreadTimer;
  uint64_t due = platform::MonotonicMs() + elapseMs;
  for (Timer& t : t_queue.timers) {
    // Setting an existing timer again replaces its interval and procedure and restarts its wait.
    if (t.window == window && t.id == id) {
      t = {window, id, elapseMs, procedure, due};
      // Zero would mean failure, so a window timer with id 0 returns 1. It is still stored under
      // 0, and KillTimer finds it by 0.
      return window != nullptr ? (id != 0 ? id : 1) : id;
    }
  }
  t_queue.timers.push_back({window, id, elapseMs, procedure, due});
  return window != nullptr ? (id != 0 ? id : 1) : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  auto& timers = t_queue.timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == window && t.id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  // A WM_TIMER already taken with PM_NOREMOVE is not posted, so nothing else is left behind.
  return TRUE;
}

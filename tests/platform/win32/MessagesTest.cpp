// The message queue's order, filters, WM_QUIT and timers, and SDL's events as messages.
#include <windows.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "Headless.h"
#include "WindowBridge.h"

namespace {

// What reached the window procedure, in order. SetUp empties it after the messages of creation, so
// a test sees its own from index 0.
std::vector<MSG> g_seen;

// Passing everything on keeps the default behaviour the tests count on: painting validates the
// window and WM_CLOSE destroys it.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{window, message, wParam, lParam, 0, {0, 0}};
  g_seen.push_back(msg);
  return DefWindowProcA(window, message, wParam, lParam);
}

void CALLBACK CountingTimerProc(HWND, UINT, UINT_PTR, DWORD);
int g_timerProcCalls = 0;
void CALLBACK CountingTimerProc(HWND, UINT, UINT_PTR, DWORD) { ++g_timerProcCalls; }

class MessagesTest : public ::testing::Test {
 protected:
  // The class is registered once for the suite, while each test gets a window of its own.
  static void SetUpTestSuite() {
    WNDCLASSA c{};
    c.lpfnWndProc = RecordingProc;
    c.lpszClassName = "MessagesTest";
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RegisterClassA(&c);
  }
  void SetUp() override {
    window_ = CreateWindowExA(0, "MessagesTest", "queue", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    // The pushed SDL events carry the id of this SDL window, so without one they could not be
    // addressed.
    ASSERT_NE(platform::SdlWindowFromHwnd(window_), nullptr);
    Drain();
    g_seen.clear();
  }
  void TearDown() override {
    // Some tests destroy the window themselves.
    if (IsWindow(window_)) DestroyWindow(window_);
    Drain();
  }
  // Dispatching is what lets this loop end: WM_PAINT comes back until the window is validated,
  // which happens in the default procedure.
  static void Drain() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  // Every waiting message in the order the queue gives them, painting as it goes.
  static std::vector<UINT> TakeAll() {
    std::vector<UINT> order;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      order.push_back(msg.message);
      // Nothing is dispatched here, so the window is validated by hand; otherwise WM_PAINT would
      // be returned again and again.
      if (msg.message == WM_PAINT) ValidateRect(msg.hwnd, nullptr);
    }
    return order;
  }
  Uint32 SdlId() const { return SDL_GetWindowID(platform::SdlWindowFromHwnd(window_)); }
  // The event goes into SDL's queue, not the message queue, and turns into a message when a test
  // next asks for one.
  void PushKey(SDL_Keycode key, Uint16 mod = KMOD_NONE, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) const {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SdlId();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    e.key.keysym.scancode = scancode;
    SDL_PushEvent(&e);
  }
  void PushWindowEvent(Uint8 event) const {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SdlId();
    e.window.event = event;
    SDL_PushEvent(&e);
  }
  // Position and movement are separate arguments so that a test can make them disagree.
  void PushMotion(int x, int y, int dx, int dy) const {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SdlId();
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    SDL_PushEvent(&e);
  }
  HWND window_ = nullptr;
};

TEST_F(MessagesTest, PostedThenInputThenPaintThenTimerLast) {
  SetTimer(window_, 7, 10, nullptr);
  // Makes the 10 ms timer overdue before anything else is queued. Its message must still come
  // last, and the key, pushed before the two posts, must come after them.
  Sleep(20);
  ShowWindow(window_, SW_SHOW);  // a window that appears needs painting
  PushKey(SDLK_SPACE);
  PostMessageA(window_, WM_USER, 1, 0);
  PostMessageA(window_, WM_USER + 1, 2, 0);
  EXPECT_EQ(TakeAll(), (std::vector<UINT>{WM_USER, WM_USER + 1, WM_KEYDOWN, WM_PAINT, WM_TIMER}));
  KillTimer(window_, 7);
}

TEST_F(MessagesTest, PaintStaysUntilValidatedAndDefaultProcValidates) {
  InvalidateRect(window_, nullptr, TRUE);
  ShowWindow(window_, SW_SHOW);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_PAINT);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // PM_REMOVE does not take WM_PAINT away
  EXPECT_EQ(msg.message, WM_PAINT);
  DispatchMessageA(&msg);  // the recording procedure passes it to DefWindowProcA
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, NoRemoveLeavesMessagesAndFiltersSelect) {
  PostMessageA(window_, WM_USER + 5, 0, 0);
  PostMessageA(nullptr, WM_USER + 6, 0, 0);  // a thread message
  MSG msg;
  // The message is still there for the last PeekMessageA of this test, as PM_NOREMOVE just looks.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 5u);
  ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)), 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 6u);  // only thread messages for (HWND)-1
  EXPECT_FALSE(PeekMessageA(&msg, window_, WM_TIMER, WM_TIMER, PM_REMOVE));  // outside the range
  // The window and range both fit now, so the message passed over by the two filtered calls above
  // is found.
  ASSERT_TRUE(PeekMessageA(&msg, window_, WM_USER, WM_USER + 10, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 5u);
  EXPECT_EQ(msg.hwnd, window_);
}

TEST_F(MessagesTest, GetMessageWithWindowFilterStillReturnsQuit) {
  PostMessageA(window_, WM_USER, 0, 0);
  // The exit code 3 comes back as the wParam of WM_QUIT. The quit waits behind the posted message
  // and gets past the window filter, although it belongs to no window.
  PostQuitMessage(3);
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, window_, 0, 0));  // posted messages come first
  EXPECT_EQ(msg.message, WM_USER);
  EXPECT_EQ(GetMessageA(&msg, window_, 0, 0), 0);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // taken once
  // An error is -1, not 0, so a loop that tests for nonzero alone would not stop on it.
  EXPECT_EQ(GetMessageA(&msg, reinterpret_cast<HWND>(0x4FFFFFF0), 0, 0), -1);  // no such window
}

TEST_F(MessagesTest, TimersWaitForIdleRepeatAndStop) {
  g_timerProcCalls = 0;
  SetTimer(window_, 1, 30, nullptr);
  // Set second but due first, after 10 ms against 30.
  SetTimer(window_, 2, 10, CountingTimerProc);
  MSG msg;
  // GetMessageA blocks until the first one falls due; the earlier one comes first.
  ASSERT_TRUE(GetMessageA(&msg, window_, 0, 0));
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.wParam, 2u);
  DispatchMessageA(&msg);
  EXPECT_EQ(g_timerProcCalls, 1);  // a timer with a procedure calls it instead of the window
  int firstTimerTicks = 0;
  uint64_t until = SDL_GetTicks64() + 100;
  while (SDL_GetTicks64() < until) {
    // Messages of timer 2 are taken here without being dispatched, so its procedure is not called.
    // In 100 ms a 30 ms timer falls due about three times; the bounds below allow for a slow or
    // uneven run.
    if (PeekMessageA(&msg, window_, 0, 0, PM_REMOVE) && msg.message == WM_TIMER && msg.wParam == 1) ++firstTimerTicks;
    Sleep(1);
  }
  EXPECT_GE(firstTimerTicks, 1);
  EXPECT_LE(firstTimerTicks, 4);
  EXPECT_TRUE(KillTimer(window_, 1));
  EXPECT_TRUE(KillTimer(window_, 2));
  EXPECT_FALSE(KillTimer(window_, 1));
  // Longer than either period, so a timer still running would have fallen due.
  Sleep(40);
  EXPECT_FALSE(PeekMessageA(&msg, window_, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST_F(MessagesTest, DestroyingAWindowDropsItsMessagesAndTimers) {
  PostMessageA(window_, WM_USER, 0, 0);
  SetTimer(window_, 9, 10, nullptr);
  ASSERT_TRUE(DestroyWindow(window_));
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_FALSE(DestroyWindow(window_));
  ASSERT_FALSE(g_seen.empty());
  // The posted WM_USER was never dispatched, so the first message the procedure sees is the one
  // sent by DestroyWindow.
  EXPECT_EQ(g_seen.front().message, WM_DESTROY);
  // Gives the 10 ms timer time to fall due, had it outlived its window.
  Sleep(20);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PostMessageA(window_, WM_USER, 0, 0));
}

TEST_F(MessagesTest, KeysBecomeVirtualKeyMessages) {
  const struct {
    SDL_Keycode key;
    Uint16 mod;
    UINT message;
    WPARAM vk;
    // Left unknown in the cases where the key code alone has to settle the virtual key.
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  } kCases[] = {
      {0xE9 /* e acute */, KMOD_NONE, WM_KEYDOWN, '2', SDL_SCANCODE_2},  // by its place
      {SDLK_AUDIOPLAY, KMOD_NONE, WM_KEYDOWN, 0xFF},
      {SDLK_a, KMOD_NONE, WM_KEYDOWN, 'A'},          {SDLK_7, KMOD_NONE, WM_KEYDOWN, '7'},
      {SDLK_ESCAPE, KMOD_NONE, WM_KEYDOWN, VK_ESCAPE}, {SDLK_F5, KMOD_NONE, WM_KEYDOWN, VK_F5},
      {SDLK_LEFT, KMOD_NONE, WM_KEYDOWN, VK_LEFT},    {SDLK_LSHIFT, KMOD_LSHIFT, WM_KEYDOWN, VK_SHIFT},
      {SDLK_x, KMOD_LALT, WM_SYSKEYDOWN, 'X'},        {SDLK_F10, KMOD_NONE, WM_SYSKEYDOWN, VK_F10},
  };
  // Each key is pushed and taken before the next, so one case cannot disturb another. Alt with a
  // letter and F10 on its own arrive as WM_SYSKEYDOWN, the rest as WM_KEYDOWN.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.vk);
    PushKey(c.key, c.mod, c.scancode);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, window_);
    EXPECT_EQ(msg.message, c.message);
    EXPECT_EQ(msg.wParam, c.vk);
    EXPECT_EQ(msg.lParam & 0xFFFF, 1);  // repeat count
  }
}

TEST_F(MessagesTest, OnlyRealMouseMovesAndButtonsArrive) {
  PushMotion(10, 10, 0, 0);  // what SDL reports when a window appears under the pointer
  PushMotion(12, 11, 2, 1);
  // The movement is not zero but the position is that of the move before, so no message may
  // follow. Of the three motions just the second arrives, and the next message is the click.
  PushMotion(12, 11, 1, 0);  // no change of position
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.windowID = SdlId();
  click.button.button = SDL_BUTTON_RIGHT;
  click.button.x = 5;
  click.button.y = 6;
  SDL_PushEvent(&click);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_MOUSEMOVE);
  EXPECT_EQ(GET_X_LPARAM(msg.lParam), 12);
  EXPECT_EQ(GET_Y_LPARAM(msg.lParam), 11);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_RBUTTONDOWN);
  // x is in the low word and y in the high word.
  EXPECT_EQ(msg.lParam, MAKELPARAM(5, 6));
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, CloseFocusLossAndSuspendBecomeMessages) {
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  SDL_Event suspend{};
  suspend.type = SDL_APP_WILLENTERBACKGROUND;
  SDL_PushEvent(&suspend);
  // The messages are collected without being dispatched: WM_CLOSE would otherwise destroy the
  // window, which is needed again below.
  std::vector<MSG> got;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) got.push_back(msg);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].message, WM_ACTIVATEAPP);
  EXPECT_EQ(got[0].wParam, 1u);
  EXPECT_EQ(got[1].message, WM_CLOSE);
  EXPECT_EQ(got[2].message, WM_POWERBROADCAST);
  EXPECT_EQ(got[2].wParam, PBT_APMSUSPEND);

  // Losing focus tells the program once it is clear no window of its own took it over.
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  bool deactivated = false;
  // The notice is delayed, so the queue is polled for up to 100 * 2 ms instead of being read once.
  for (int i = 0; i < 100 && !deactivated; ++i) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
      deactivated = deactivated || (msg.message == WM_ACTIVATEAPP && msg.wParam == 0);
    Sleep(2);
  }
  EXPECT_TRUE(deactivated);
}

TEST_F(MessagesTest, SdlQuitEndsTheMessageLoop) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  MSG msg;
  // SDL_QUIT becomes WM_QUIT, for which GetMessageA returns 0 even with a window filter.
  EXPECT_EQ(GetMessageA(&msg, window_, 0, 0), 0);
  EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(MessagesTest, SendMessageCallsTheProcedureAndCloseDestroys) {
  g_seen.clear();
  // A sent message does not pass through the queue: the procedure has already run when the call
  // returns, so g_seen can be checked at once.
  SendMessageA(window_, WM_USER + 3, 4, 5);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].message, WM_USER + 3u);
  EXPECT_EQ(g_seen[0].wParam, 4u);
  SendMessageA(window_, WM_CLOSE, 0, 0);  // the default procedure destroys the window
  EXPECT_FALSE(IsWindow(window_));
}

TEST_F(MessagesTest, TranslateMessagePostsCharacters) {
  // A key-down for Q without Shift, so the character posted is the small letter.
  MSG key{window_, WM_KEYDOWN, 'Q', 1, 0, {0, 0}};
  EXPECT_TRUE(TranslateMessage(&key));
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_CHAR);
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>('q'));
  MSG arrow{window_, WM_KEYDOWN, VK_LEFT, 1, 0, {0, 0}};
  // An arrow key stands for no character, and the return value says so.
  EXPECT_FALSE(TranslateMessage(&arrow));
}

}  // namespace

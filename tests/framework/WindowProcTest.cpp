// The saver window's procedure, message by message and mode by mode, called directly.
#include <gtest/gtest.h>

#include "TestApp.h"

namespace {

using fenmarrow_test::TestApp;

// Each test builds its own TestApp in one mode, calls the window procedure directly with a null
// window, and then reads the application's fields, so no message loop or real window takes part.
// An ended saver shows as a set quitRequested with one sound shutdown, and a forwarded message
// shows in the list that TestApp's DefaultWindowProc keeps. Because passToSystem stays false, that
// override answers 0, which sets it apart from the 1 returned when the saver ends. The last test
// calls InterruptSaver itself instead of sending a message.
class WindowProcTest : public ::testing::Test {
 protected:
  void SetUp() override { fenmarrow_test::UsePrivateEnvironment("windowproc"); }

  // A fresh application in `mode`, as the window procedure sees it while the saver runs.
  static std::unique_ptr<TestApp> AppIn(int mode, bool exitOnMouseMove = true) {
    auto app = std::make_unique<TestApp>();
    app->mode = mode;
    app->settings.ExitOnMouseMove = exitOnMouseMove ? 1 : 0;
    return app;
  }

  static LRESULT Send(TestApp& app, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return app.WindowProc(nullptr, message, wParam, lParam);
  }

  // The count must be exactly 1, so a quit without a sound shutdown fails here, and so does one
  // that shuts the sound down twice.
  static bool Ended(const TestApp& app) { return app.quitRequested != 0 && app.soundShutdowns == 1; }
};

// There is no column for the preview, because ActivityByMode supplies false for that mode.
struct ActivityCase {
  const char* what;
  UINT message;
  WPARAM wParam;
  bool endsSaver;    // mode 2
  bool endsTest;     // mode 3
};

// Preview never ends on activity; the test window ignores keys, buttons and losing activation.
const ActivityCase kActivity[] = {
    {"key", WM_KEYDOWN, 'A', true, false},
    {"left button", WM_LBUTTONDOWN, 0, true, false},
    {"right button", WM_RBUTTONDOWN, 0, true, false},
    {"middle button", WM_MBUTTONDOWN, 0, true, false},
    {"deactivated", WM_ACTIVATEAPP, 0, true, false},
    {"activated", WM_ACTIVATEAPP, 1, false, false},
    {"SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE, true, false},
    {"SC_NEXTWINDOW", WM_SYSCOMMAND, SC_NEXTWINDOW, true, false},
    {"SC_PREVWINDOW", WM_SYSCOMMAND, SC_PREVWINDOW, true, false},
    {"SC_SCREENSAVE", WM_SYSCOMMAND, SC_SCREENSAVE, true, false},
    {"SC_MINIMIZE", WM_SYSCOMMAND, SC_MINIMIZE, false, false},
    {"suspend", WM_POWERBROADCAST, PBT_APMSUSPEND, true, true},
    {"resume", WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, false, false},
};

TEST_F(WindowProcTest, ActivityByMode) {
  for (const ActivityCase& c : kActivity) {
    for (int mode : {kModePreview, kModeSaver, kModeTest}) {
      SCOPED_TRACE(::testing::Message() << c.what << " in mode " << mode);
      auto app = AppIn(mode);
      // The "deactivated" row, for example, gives true in kModeSaver and false in both other
      // modes. The 13 rows times 3 modes make 39 runs, each on a fresh application, so one ended
      // run cannot colour the next.
      const bool ends = mode == kModeSaver ? c.endsSaver : mode == kModeTest ? c.endsTest : false;
      const LRESULT result = Send(*app, c.message, c.wParam);
      if (ends) {
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(Ended(*app));
        EXPECT_FALSE(app->Forwarded(c.message));
      } else {
        EXPECT_EQ(app->quitRequested, 0);
        EXPECT_EQ(app->soundShutdowns, 0);
        if (mode == kModePreview) {
          EXPECT_EQ(result, 0);  // activity in the preview is answered, and ends nothing
        } else {
          EXPECT_TRUE(app->Forwarded(c.message));  // e.g. the test window's keys
        }
      }
    }
  }
}

TEST_F(WindowProcTest, ThirtyFirstMouseMoveEnds) {
  for (int mode : {kModeSaver, kModeTest}) {
    SCOPED_TRACE(mode);
    auto app = AppIn(mode);
    for (int i = 0; i < 30; ++i) {
      Send(*app, WM_MOUSEMOVE);
    }
    // Thirty moves are tolerated and passed on like other messages; only the next one ends the
    // saver and is answered with 1.
    EXPECT_EQ(app->quitRequested, 0);
    EXPECT_EQ(app->forwarded.size(), 30u);
    EXPECT_EQ(Send(*app, WM_MOUSEMOVE), 1);
    EXPECT_TRUE(Ended(*app));
  }
}

TEST_F(WindowProcTest, MouseMovesNeverEndPreviewOrWithTheSettingOff) {
  auto preview = AppIn(kModePreview);
  auto saverOff = AppIn(kModeSaver, false);
  for (int i = 0; i < 100; ++i) {
    Send(*preview, WM_MOUSEMOVE);
    Send(*saverOff, WM_MOUSEMOVE);
  }
  EXPECT_EQ(preview->quitRequested, 0);
  EXPECT_EQ(saverOff->quitRequested, 0);
  // The countdown must still hold its starting value after 100 moves: where moves cannot end the
  // saver, they do not use up the allowance either.
  EXPECT_EQ(preview->mouseMoveCountdown, 30);
  EXPECT_EQ(saverOff->mouseMoveCountdown, 30);
}

TEST_F(WindowProcTest, CloseAndDestroyEndInOrderInEveryMode) {
  for (UINT message : {static_cast<UINT>(WM_CLOSE), static_cast<UINT>(WM_DESTROY)}) {
    for (int mode : {kModePreview, kModeSaver, kModeTest}) {
      SCOPED_TRACE(::testing::Message() << "message " << message << " in mode " << mode);
      auto app = AppIn(mode);
      EXPECT_EQ(Send(*app, message), 1);
      EXPECT_TRUE(Ended(*app));  // the sound is shut down, not only the loop ended
      EXPECT_FALSE(app->Forwarded(message));
      // A window destroyed after the saver ended does not shut it down twice.
      Send(*app, WM_DESTROY);
      EXPECT_EQ(app->soundShutdowns, 1);
    }
  }
}

TEST_F(WindowProcTest, FpsFigureChangesOnlyWithTimerSeven) {
  auto app = AppIn(kModeSaver);
  app->frameCount = 57;
  Send(*app, WM_TIMER, 3);
  EXPECT_EQ(app->fps, 0);
  // The timer moves the 57 counted frames into fps and restarts the count at 0; the timer with id
  // 3 before it leaves fps alone.
  Send(*app, WM_TIMER, kFpsTimer);
  EXPECT_EQ(app->fps, 57);
  EXPECT_EQ(app->frameCount, 0);
  EXPECT_TRUE(app->Forwarded(WM_TIMER));

  app->previewWaiting = 1;
  Send(*app, WM_TIMER, kPreviewStartTimer);
  EXPECT_EQ(app->previewWaiting, 0);
  // frameCount is 0 by now, so fps would drop to 0 if the preview timer also ran the frame-rate
  // step.
  EXPECT_EQ(app->fps, 57);
}

TEST_F(WindowProcTest, CursorStaysHiddenOnlyFullScreen) {
  auto saver = AppIn(kModeSaver);
  // Answering WM_SETCURSOR with 1 stops further processing, so the default handler cannot put the
  // class cursor back. The test window forwards the message to get exactly that cursor.
  EXPECT_EQ(Send(*saver, WM_SETCURSOR), 1);
  EXPECT_FALSE(saver->Forwarded(WM_SETCURSOR));
  auto test = AppIn(kModeTest);
  Send(*test, WM_SETCURSOR);
  EXPECT_TRUE(test->Forwarded(WM_SETCURSOR));
}

BOOL WINAPI RefusePassword(HWND) {
  return FALSE;
}

TEST_F(WindowProcTest, SuspendIsIgnoredWhileAPasswordCheckIsLoaded) {
  auto app = AppIn(kModeSaver);
  // Without this pointer the same suspend message ends kModeSaver, as the table above expects.
  app->verifyPassword = RefusePassword;
  Send(*app, WM_POWERBROADCAST, PBT_APMSUSPEND);
  EXPECT_EQ(app->quitRequested, 0);
  EXPECT_TRUE(app->Forwarded(WM_POWERBROADCAST));
}

TEST_F(WindowProcTest, InterruptOutsideSaverModesDoesNothing) {
  for (int mode : {kModeConfig, kModePreview, kModePassword}) {
    auto app = AppIn(mode);
    EXPECT_EQ(app->InterruptSaver(), 0);
    EXPECT_EQ(app->quitRequested, 0);
    EXPECT_EQ(app->soundShutdowns, 0);
  }
}

}  // namespace

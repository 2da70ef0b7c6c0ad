// The saver as its own process ends on time in every mode, headless: FENMARROW_EXIT_AFTER_MS
// ends the full-screen saver with a key and closes the test window and the preview, which
// ignore keys; a preview told to stop by SIGTERM ends in order too. Each exits 0, so under
// AddressSanitizer nothing it loaded (the preview's picture among it) is left unfreed.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Processes.h"
#include "TestApp.h"

namespace {

using fenmarrow_test::SaverExecutable;
using fenmarrow_test::Spawn;
using fenmarrow_test::WaitForExit;

class SaverEnds : public ::testing::Test {
 protected:
  void SetUp() override { folder = fenmarrow_test::MakeTempFolder("saver-ends"); }

  // The saver with `args`, headless, in a folder of its own.
  pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv = {SaverExecutable()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = {"FENMARROW_REGISTRY=" + folder + "/registry", "XDG_RUNTIME_DIR=" + folder,
                                    "FENMARROW_DISPLAYS=800x600+0+0", "DISPLAY=", "WAYLAND_DISPLAY="};
    env.insert(env.end(), extra.begin(), extra.end());
    return Spawn(argv, env);
  }

  std::string folder;
};

TEST_F(SaverEnds, EveryModeEndsOnTimeUnderExitAfter) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"/s"}, {"/t"}, {"/p", "4321"}}) {
    SCOPED_TRACE(args[0]);
    const pid_t saver = Start(args, {"FENMARROW_EXIT_AFTER_MS=300"});
    ASSERT_GT(saver, 0);
    EXPECT_EQ(WaitForExit(saver, 60), 0);
  }
}

TEST_F(SaverEnds, APreviewEndsInOrderOnSigterm) {
  const pid_t saver = Start({"/p", "4321"});
  ASSERT_GT(saver, 0);
  sleep(2);  // past the preview's start-up wait, into its frame loop
  kill(saver, SIGTERM);
  EXPECT_EQ(WaitForExit(saver, 60), 0);
}

}  // namespace

// The saver's log: its file with logging on, no file with it off.
#include <gtest/gtest.h>


#include "Log.h"
#include "TestApp.h"

namespace {

using fenmarrow_test::Exists;
using fenmarrow_test::ReadAll;


class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fenmarrow_test::MakeTempFolder("log");
    ASSERT_FALSE(folder.empty());
    path = folder + "/Saver_Log.txt";
  }
  std::string folder;
  std::string path;
};

TEST_F(LogTest, LinesBetweenStartAndFinish) {
  Log log;
  log.Write("before open");  // nothing is open yet
  log.Open(path.c_str());
  ASSERT_TRUE(log.IsOpen());
  log.Write("Create Saver Window complete");
  log.Write("");
  log.Write(nullptr);
  // Each line is on disk as soon as it is written.
  EXPECT_EQ(ReadAll(path), "Log started\r\n\r\nCreate Saver Window complete\r\n\r\n");
  log.Close();
  EXPECT_FALSE(log.IsOpen());
  log.Close();
  log.Write("after close");
  EXPECT_EQ(ReadAll(path), "Log started\r\n\r\nCreate Saver Window complete\r\n\r\n\r\nLog finished\r\n");
}

TEST_F(LogTest, ReopeningRewritesTheFile) {
  {
    Log log;
    log.Open(path.c_str());
    log.Write("first run");
  }  // the destructor closes the file without the closing lines
  EXPECT_EQ(ReadAll(path), "Log started\r\n\r\nfirst run\r\n");
  Log log;
  log.Open(path.c_str());
  log.Close();
  EXPECT_EQ(ReadAll(path), "Log started\r\n\r\n\r\nLog finished\r\n");
}

TEST_F(LogTest, DisabledLogWritesNoFile) {
  Log log;
  log.enabled = 0;
  log.Open(path.c_str());
  log.Write("line");
  log.Close();
  EXPECT_FALSE(log.IsOpen());
  EXPECT_FALSE(Exists(path));
}

TEST_F(LogTest, UncreatableFileLeavesTheLogClosed) {
  Log log;
  log.Open((folder + "/no/such/folder/Saver_Log.txt").c_str());
  EXPECT_FALSE(log.IsOpen());
  log.Write("line");
  log.Close();
}

}  // namespace

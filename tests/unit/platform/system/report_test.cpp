// Every error line starts with the program's name, goes to stderr until the platform gives a
// place of its own, and back to stderr when it takes that away.
#include "platform/system/report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(LineReporterTest, TheProgramsNameThenTheTextWhereThePlatformPutsLines) {
  LineReporter reporter("chainballs");
  EXPECT_EQ(reporter.Program(), "chainballs");

  testing::internal::CaptureStderr();
  reporter.Report("no music: no audio device can be opened");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "chainballs: no music: no audio device can be opened\n");

  std::vector<std::string> page;
  reporter.SetSink([&page](const std::string& line) { page.push_back(line); });
  testing::internal::CaptureStderr();
  reporter.Report("WebGL 2 is not available in this browser");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(page, (std::vector<std::string>{"chainballs: WebGL 2 is not available in this browser"}));

  reporter.SetSink(nullptr);
  testing::internal::CaptureStderr();
  reporter.Report("x");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "chainballs: x\n");
  EXPECT_EQ(page.size(), 1u);
}

}  // namespace
}  // namespace platform

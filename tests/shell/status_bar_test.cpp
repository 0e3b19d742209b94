/*
 * Checks the status bar's two text fields, the timestamped activity log, the file date text and
 * the digit test. The tests that need windows start from a reset headless UI and close their
 * window at the end, because windows, gadgets and status texts outlive a single test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "core/ids.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/status_bar.h"

namespace tav {
namespace {

TEST(StatusBar, FieldsKeepTheirTextsBeforeAndAfterTheBarExists) {
  HeadlessResetUi();
  ResetStatusBar();
  // Both texts are set while no bar exists, so CreateMainStatusBar must pick up the stored values
  // when it builds fields 0 and 1.
  SetStatusText(u"SD card in");
  DeferStatusOutputText(u"Last output: 1");
  EXPECT_EQ(StatusText(), u"SD card in");
  EXPECT_EQ(StatusOutputText(), u"Last output: 1");
  ASSERT_GE(OpenWindow(WindowMain, 0, 0, 400, 300, u"main", WindowInvisible), 0);
  CreateMainStatusBar();
  EXPECT_EQ(GetStatusBarText(kMainStatusBar, 0), u"SD card in");
  EXPECT_EQ(GetStatusBarText(kMainStatusBar, 1), u"Last output: 1");
  DeferStatusOutputText(u"Last output: 2");
  EXPECT_EQ(GetStatusBarText(kMainStatusBar, 1), u"Last output: 1"); // deferred
  FlushStatusOutputText();
  EXPECT_EQ(GetStatusBarText(kMainStatusBar, 1), u"Last output: 2");
  SetStatusText(u"All breakpoints cleared");
  EXPECT_EQ(GetStatusBarText(kMainStatusBar, 0), u"All breakpoints cleared");
  CloseWindow(WindowMain);
}

TEST(StatusBar, ActivityEntryFormat) {
  // Single digits are padded to two, and two spaces follow the time even when the text is empty.
  EXPECT_EQ(ActivityLogEntry(9, 5, 3, u"SETPIN GP1"), u"09:05:03  SETPIN GP1");
  EXPECT_EQ(ActivityLogEntry(23, 59, 59, u""), u"23:59:59  ");
}

TEST(StatusBar, ActivityLogKeepsTheLast300Lines) {
  HeadlessResetUi();
  LogActivity(u"before the window exists"); // nothing, no crash
  ASSERT_GE(OpenWindow(WindowPicoDevice, 0, 0, 560, 566, u"pico", WindowInvisible), 0);
  ASSERT_GE(CreateGadget(GadgetKind::TextEditor, GadgetActivityLog, GadgetParent(WindowPicoDevice),
                         0, 0, 500, 200, {}, GadgetReadOnly),
            0);
  // One entry more than the limit: entry 1 drops out, leaving entry 2 at item 0 and entry 301 at
  // item 299.
  for (int i = 1; i <= 301; i++)
    LogActivity(u"entry " + Utf8ToText(std::to_string(i)));
  ASSERT_EQ(CountGadgetItems(GadgetActivityLog), 300);
  Text first = GetGadgetItemText(GadgetActivityLog, 0);
  Text last = GetGadgetItemText(GadgetActivityLog, 299);
  // The first eight characters are the HH:MM:SS time, which differs from run to run, so the
  // comparison starts after them.
  EXPECT_EQ(first.substr(8), u"  entry 2");
  EXPECT_EQ(last.substr(8), u"  entry 301");
  EXPECT_FALSE(IsWindowVisible(WindowPicoDevice)); // logging never shows the window
  CloseWindow(WindowPicoDevice);
}

TEST(StatusBar, FileDateText) {
  EXPECT_EQ(FileDateText("/nonexistent/tavrino/file.bas"), u"");
  std::string path =
      (std::filesystem::temp_directory_path() / "tav_status_date_test.txt").string();
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_TRUE(f);
  std::fclose(f);
  // tm_year counts from 1900 and tm_mon from 0, so these fields mean 31 January 2025, 17:04 local
  // time.
  struct tm when {};
  when.tm_year = 2025 - 1900;
  when.tm_mon = 0;
  when.tm_mday = 31;
  when.tm_hour = 17;
  when.tm_min = 4;
  // A negative value lets mktime work out daylight saving itself, so the hour survives the round
  // trip in any time zone.
  when.tm_isdst = -1;
  struct utimbuf times {};
  times.actime = times.modtime = std::mktime(&when);
  ASSERT_EQ(utime(path.c_str(), &times), 0);
  EXPECT_EQ(FileDateText(path), u"2025-01-31 17:04");
  std::remove(path.c_str());
}

TEST(StatusBar, IsDigitCode) {
  // 48 to 57 are the codes of 0 to 9; 47 and 58 lie just outside.
  EXPECT_EQ(IsDigitCode(47), 0);
  EXPECT_EQ(IsDigitCode(48), 1);
  EXPECT_EQ(IsDigitCode(57), 1);
  EXPECT_EQ(IsDigitCode(58), 0);
}

} // namespace
} // namespace tav

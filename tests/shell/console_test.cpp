/*
 * Tests the console's line store through its free functions, with no window or gadget open. Each
 * test writes, prints or places the cursor, then reads back lines, cursor and status text. All of
 * that lives in process-wide variables, so SetUp resets the toolkit, the console and the status
 * bar before every test. Text without a line end waits in PendingConsoleOutput, apart from the
 * numbered lines.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/ui/headless/headless_ui.h"
#include "shell/console.h"
#include "shell/status_bar.h"

namespace tav {
namespace {

class ConsoleTest : public ::testing::Test {
protected:
  void SetUp() override {
    HeadlessResetUi();
    ResetConsoleState();
    ResetStatusBar();
  }
};

Text Num(int n) { return Utf8ToText(std::to_string(n)); }

TEST_F(ConsoleTest, WriteLineAppendsAndShowsLastOutput) {
  ConsoleWriteLine(u"hello");
  ConsoleWriteLine(u"world");
  ASSERT_EQ(ConsoleLineCount(), 2);
  EXPECT_EQ(ConsoleLineText(0), u"hello");
  EXPECT_EQ(ConsoleLineText(1), u"world");
  EXPECT_EQ(StatusOutputText(), u"Last output: world");
  // Reading one past the last line gives empty text, not a failure.
  EXPECT_EQ(ConsoleLineText(2), u"");
}

TEST_F(ConsoleTest, KeepsTheLast2000Lines) {
  // One write more than the limit: "1" falls off the front, so index 0 holds "2" and index 1999
  // holds "2001".
  for (int i = 1; i <= 2001; i++)
    ConsoleWriteLine(Num(i));
  ASSERT_EQ(ConsoleLineCount(), 2000);
  EXPECT_EQ(ConsoleLineText(0), u"2");
  EXPECT_EQ(ConsoleLineText(1999), u"2001");
}

TEST_F(ConsoleTest, PrintAtOverwritesTheStartOfALine) {
  ConsoleWriteLine(u"12345");
  ConsoleWriteLine(u"second");
  SetConsoleCursorLine(0);
  EXPECT_EQ(ConsoleCursorLineText, u"12345");
  ConsolePrintLine(u"AB");
  // Only as many characters as were printed are replaced: "AB" covers "12" and the tail "345"
  // stays. The status text shows what was printed, not the line that results.
  EXPECT_EQ(ConsoleLineText(0), u"AB345");
  EXPECT_EQ(StatusOutputText(), u"Last output: AB");
  // The cursor moved one down and took that line's text.
  EXPECT_EQ(ConsoleCursorLine, 1);
  EXPECT_EQ(ConsoleCursorLineText, u"second");
  ConsolePrintLine(u"longer than before");
  EXPECT_EQ(ConsoleLineText(1), u"longer than before");
  // Past the last line: the cursor is dropped and the next line is appended.
  EXPECT_EQ(ConsoleCursorLine, -1);
  EXPECT_EQ(ConsoleCursorLineText, u"");
  ConsolePrintLine(u"third");
  ASSERT_EQ(ConsoleLineCount(), 3);
  EXPECT_EQ(ConsoleLineText(2), u"third");
}

TEST_F(ConsoleTest, PrintAtBelowTheEndAddsEmptyLines) {
  ConsoleWriteLine(u"a");
  ConsoleWriteLine(u"b");
  SetConsoleCursorLine(5);
  ASSERT_EQ(ConsoleLineCount(), 6);
  for (int i = 2; i <= 5; i++)
    EXPECT_EQ(ConsoleLineText(i), u"");
  ConsolePrintLine(u"row5");
  EXPECT_EQ(ConsoleLineText(5), u"row5");
  EXPECT_EQ(ConsoleCursorLine, -1);
}

TEST_F(ConsoleTest, PrintAtIsCutToLine1999) {
  SetConsoleCursorLine(5000);
  EXPECT_EQ(ConsoleCursorLine, 1999);
  EXPECT_EQ(ConsoleLineCount(), 2000);
  ConsolePrintLine(u"last");
  EXPECT_EQ(ConsoleLineText(1999), u"last");
}

TEST_F(ConsoleTest, WriteNowFlushesPendingOutputFirst) {
  // The unfinished "abc" has to become a line of its own first; otherwise it would end up after
  // "now" or joined to it.
  PendingConsoleOutput = u"abc";
  ConsoleWriteNow(u"now");
  ASSERT_EQ(ConsoleLineCount(), 2);
  EXPECT_EQ(ConsoleLineText(0), u"abc");
  EXPECT_EQ(ConsoleLineText(1), u"now");
  EXPECT_EQ(PendingConsoleOutput, u"");
}

TEST_F(ConsoleTest, ClearEmptiesOutputPendingAndField1) {
  ConsoleWriteLine(u"x");
  PendingConsoleOutput = u"part";
  ClearConsole();
  EXPECT_EQ(ConsoleLineCount(), 0);
  EXPECT_EQ(PendingConsoleOutput, u"");
  EXPECT_EQ(StatusOutputText(), u"");
}

TEST_F(ConsoleTest, SaveTextEndsWithPendingOutputAndUsesCrLf) {
  ConsoleWriteLine(u"one");
  // A lone CR inside a line counts as a line break in the saved text and is written as CR LF. The
  // pending "abc" comes last, with no line end after it.
  ConsoleWriteLine(u"two\rthree");
  PendingConsoleOutput = u"abc";
  EXPECT_EQ(ConsoleSaveText(), "one\r\ntwo\r\nthree\r\nabc");
}

TEST_F(ConsoleTest, ReplaceLineAndAllText) {
  ConsoleWriteLine(u"a");
  ConsoleWriteLine(u"b");
  ReplaceConsoleLine(1, u"B");
  // An index past the end is ignored and adds no lines, unlike SetConsoleCursorLine, which fills
  // up to its index.
  ReplaceConsoleLine(7, u"ignored");
  EXPECT_EQ(ConsoleAllText(), u"a\nB");
}

TEST_F(ConsoleTest, ManyLinesStayFast) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 100000; i++)
    ConsoleWriteLine(u"line " + Num(i));
  FlushConsoleOutput();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start)
                .count();
  EXPECT_LT(ms, 500);
  EXPECT_EQ(ConsoleLineCount(), 2000);
  EXPECT_EQ(ConsoleLineText(1999), u"line 99999");
}

} // namespace
} // namespace tav

// The console output gadget 18: batched writing, selections, held lines during drags.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/ids.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/status_bar.h"

namespace tav {
namespace {

Text Num(int n) { return Utf8ToText(std::to_string(n)); }

// Builds only what the console code needs instead of starting the program: the main window with
// its status bar, whose field 1 shows the last output, and the console window with its output and
// input gadgets. The gadgets need their window as parent, so each window is opened before them.
// The windows stay invisible.
class ConsoleWidgetTest : public ::testing::Test {
protected:
  void SetUp() override {
    HeadlessResetUi();
    ResetConsoleState();
    ResetStatusBar();
    ASSERT_GE(OpenWindow(WindowMain, 0, 0, 800, 600, u"main", WindowInvisible), 0);
    CreateMainStatusBar();
    ASSERT_GE(OpenWindow(WindowConsole, 0, 0, 560, 380, u"Tavrino - Console", WindowInvisible),
              0);
    ASSERT_GE(CreateGadget(GadgetKind::TextEditor, GadgetConsoleOutput,
                           GadgetParent(WindowConsole), 0, 30, 560, 300, {}, GadgetReadOnly),
              0);
    ASSERT_GE(CreateGadget(GadgetKind::Label, GadgetConsoleInputLabel, GadgetParent(WindowConsole),
                           6, 340, 60, 24, u"Input:"),
              0);
    ASSERT_GE(CreateGadget(GadgetKind::TextField, GadgetConsoleInput, GadgetParent(WindowConsole),
                           68, 340, 480, 32),
              0);
  }
  void TearDown() override { HeadlessResetUi(); }

  // The gadget shows exactly the console's lines.
  void ExpectGadgetMatches() {
    // Writes reach the line store at once but the gadget only in batches, so the two can be
    // compared only after a flush.
    FlushConsoleOutput();
    EXPECT_EQ(GetGadgetText(GadgetConsoleOutput), ConsoleAllText());
  }
};

TEST_F(ConsoleWidgetTest, GadgetFollowsAppendsTrimsAndOverwrites) {
  for (int i = 1; i <= 5; i++)
    ConsoleWriteLine(Num(i));
  ExpectGadgetMatches();
  EXPECT_EQ(GetStatusBarText(kMainStatusBar, 1), u"Last output: 5");
  // Small changes after the first batch go line by line; the result is the same.
  SetConsoleCursorLine(1);
  ConsolePrintLine(u"AB");
  ConsoleWriteLine(u"six");
  ExpectGadgetMatches();
  // The store holds 6 lines here, so this makes 2106: the gadget has to drop 106 lines at its
  // front as well as take the new ones.
  for (int i = 0; i < 2100; i++)
    ConsoleWriteLine(u"x" + Num(i));
  ExpectGadgetMatches();
  EXPECT_EQ(CountGadgetItems(GadgetConsoleOutput), 2000);
  SetConsoleCursorLine(1990);
  ConsolePrintLine(u"over");
  ConsoleWriteLine(u"end");
  ExpectGadgetMatches();
  ClearConsole();
  ExpectGadgetMatches();
  EXPECT_EQ(GetStatusBarText(kMainStatusBar, 1), u"");
  ConsoleWriteLine(u"again");
  ExpectGadgetMatches();
}

TEST_F(ConsoleWidgetTest, Line2001DropsTheFirstUnlessTextIsSelected) {
  for (int i = 1; i <= 2000; i++)
    ConsoleWriteLine(Num(i));
  FlushConsoleOutput();
  // Offsets count one character for a line break, so 2 to 5 covers "2", the break and "3".
  // Dropping line "1" would move all text two characters forward and leave the selection on other
  // text, which is why trimming waits.
  SetTextSelection(GadgetConsoleOutput, 2, 5);
  ConsoleWriteLine(u"2001");
  FlushConsoleOutput();
  EXPECT_EQ(ConsoleLineCount(), 2001);
  EXPECT_EQ(ConsoleLineText(0), u"1");
  int start = 0, end = 0;
  GetTextSelection(GadgetConsoleOutput, start, end);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 5);
  // Without the selection the next line trims back to 2000.
  SetTextSelection(GadgetConsoleOutput, 0, 0);
  ConsoleWriteLine(u"2002");
  FlushConsoleOutput();
  EXPECT_EQ(ConsoleLineCount(), 2000);
  // The trim catches up on the whole backlog: 2002 lines were written, so "1" and "2" go together
  // and "3" is first.
  EXPECT_EQ(ConsoleLineText(0), u"3");
  EXPECT_EQ(GetGadgetText(GadgetConsoleOutput), ConsoleAllText());
}

TEST_F(ConsoleWidgetTest, SelectionNeverLetsTheOutputGrowWithoutLimit) {
  ConsoleWriteLine(u"first line");
  ConsoleWriteLine(u"second line");
  FlushConsoleOutput();
  SetTextSelection(GadgetConsoleOutput, 0, 3);
  // A selection suspends the limit of 2000 but not the hard one. With the two lines above, 12 more
  // than kConsoleHardMaxLines are written while the selection is set, so lines have to be dropped
  // in spite of it.
  for (int i = 0; i < kConsoleHardMaxLines + 10; i++)
    ConsoleWriteLine(u"line " + Num(i));
  FlushConsoleOutput();
  EXPECT_LE(ConsoleLineCount(), kConsoleHardMaxLines);
  EXPECT_EQ(GetGadgetText(GadgetConsoleOutput), ConsoleAllText());
}

TEST_F(ConsoleWidgetTest, LinesPrintedDuringADragAreHeldInOrder) {
  ConsoleWriteLine(u"before");
  FlushConsoleOutput();
  // Mouse capture on the output gadget is how the console recognises a drag with the mouse button
  // held down.
  HeadlessSetMouseCapture(GadgetConsoleOutput);
  FlushConsoleOutput(); // a new batch sees the drag
  ConsoleWriteLine(u"held 1");
  ConsoleWriteLine(u"held 2");
  FlushConsoleOutput();
  // Held lines are kept out of the line store too, not just out of the gadget, so the count stays
  // at 1. The status bar doesn't wait and already names the last held line.
  EXPECT_EQ(ConsoleLineCount(), 1);
  EXPECT_EQ(HeldConsoleLines.size(), 2u);
  EXPECT_EQ(GetStatusBarText(kMainStatusBar, 1), u"Last output: held 2");
  FlushHeldConsoleLines(); // still dragging: nothing yet
  EXPECT_EQ(ConsoleLineCount(), 1);
  HeadlessSetMouseCapture(-1);
  // Two steps in this order: the held lines first move into the line store, then the flush brings
  // them to the gadget.
  FlushHeldConsoleLines();
  FlushConsoleOutput();
  ASSERT_EQ(ConsoleLineCount(), 3);
  EXPECT_EQ(ConsoleLineText(1), u"held 1");
  EXPECT_EQ(ConsoleLineText(2), u"held 2");
  EXPECT_TRUE(HeldConsoleLines.empty());
  EXPECT_EQ(GetGadgetText(GadgetConsoleOutput), ConsoleAllText());
}

TEST_F(ConsoleWidgetTest, HeldLinesAreCapped) {
  HeadlessSetMouseCapture(GadgetConsoleOutput);
  for (int i = 0; i < kConsoleMaxHeldLines + 50; i++)
    ConsoleWriteLine(Num(i));
  EXPECT_EQ((int)HeldConsoleLines.size(), kConsoleMaxHeldLines);
  // At the cap the newest line is still taken in, so an older one has to make room; the list never
  // refuses new output.
  EXPECT_EQ(HeldConsoleLines.back(), Num(kConsoleMaxHeldLines + 49));
  HeadlessSetMouseCapture(-1);
}

// Batched writes keep only the last 2000 lines; how fast this runs is the console
// benchmark's business (bench/), not a test's.
TEST_F(ConsoleWidgetTest, HundredThousandLinesKeepTheLast2000) {
  // The flush after each 1000 lines makes the gadget trim again and again across batches, not once
  // at the end. Of 100000 lines the last 2000 remain, so the first one kept is 100000 - 2000 =
  // 98000.
  for (int slice = 0; slice < 100; slice++) {
    for (int i = 0; i < 1000; i++)
      ConsolePrintLine(u"line " + Num(slice * 1000 + i));
    FlushConsoleOutput();
  }
  EXPECT_EQ(CountGadgetItems(GadgetConsoleOutput), 2000);
  EXPECT_EQ(GetGadgetItemText(GadgetConsoleOutput, 0), u"line 98000");
  EXPECT_EQ(GetGadgetItemText(GadgetConsoleOutput, 1999), u"line 99999");
}

TEST_F(ConsoleWidgetTest, CopyAndSave) {
  ConsoleWriteLine(u"one");
  ConsoleWriteLine(u"two");
  PendingConsoleOutput = u"abc";
  CopyConsoleToClipboard();
  EXPECT_EQ(GetClipboardText(), u"one\r\ntwo\r\nabc");
  EXPECT_EQ(StatusText(), u"Console copied to the clipboard");
  // Nothing is selected yet, so this only gives a hint in the status bar.
  CopyConsoleSelection();
  EXPECT_EQ(StatusText(), u"Select some console text first");
  // In "one" and "two" joined by a single break character, 1 to 6 runs from "n" to "w". The
  // clipboard gets that break as CR LF, so the copied text is one character longer than the
  // selection.
  SetTextSelection(GadgetConsoleOutput, 1, 6);
  CopyConsoleSelection();
  EXPECT_EQ(GetClipboardText(), u"ne\r\ntw");
  EXPECT_EQ(StatusText(), u"Selected console text copied to the clipboard");
}

TEST_F(ConsoleWidgetTest, SaveWritesTheTextWithPendingOutputLast) {
  std::string dir = ::testing::TempDir() + "tav_console_save";
  std::filesystem::create_directories(dir);
  std::string path = dir + "/out";
  ConsoleWriteLine(u"one");
  PendingConsoleOutput = u"abc";
  RequesterAnswer answer;
  answer.Kind = RequesterKind::SaveFile;
  answer.Value = Utf8ToText(path);
  answer.Number = 0; // the first filter: ".txt" is added to a name without one
  // The answer must be queued before the save starts, because the save requester takes it from the
  // queue instead of asking a user.
  QueueRequesterAnswer(answer);
  SaveConsoleText();
  // Binary mode, so that the CR LF pairs are compared as the bytes in the file.
  std::ifstream in(path + ".txt", std::ios::binary);
  std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, "one\r\nabc");
  EXPECT_EQ(StatusText(), u"Console saved to " + Utf8ToText(path) + u".txt");
  std::filesystem::remove_all(dir);
}

TEST_F(ConsoleWidgetTest, ColoursAndInputRow) {
  ChooseConsoleColours(MenuIdConsoleBlackOnWhite);
  EXPECT_EQ(GetGadgetColor(GadgetConsoleOutput, ColorRole::Front), 0x000000);
  EXPECT_EQ(GetGadgetColor(GadgetConsoleOutput, ColorRole::Back), 0xFFFFFF);
  ChooseConsoleColours(MenuIdConsoleAmberOnBlack);
  EXPECT_EQ(GetGadgetColor(GadgetConsoleOutput, ColorRole::Front), 0xFFB000);
  // ConsoleTextColour keeps red in the lowest byte, while GetGadgetColor gives red in the highest:
  // 255 + 176 * 256 is red 255, green 176, blue 0, the same amber as 0xFFB000.
  EXPECT_EQ(ConsoleTextColour, 255 + 176 * 256);
  RequesterAnswer cancel;
  cancel.Kind = RequesterKind::Color;
  // A cancelled colour requester must leave the amber chosen above as it is.
  cancel.Cancel = true;
  QueueRequesterAnswer(cancel);
  ChooseConsoleColours(MenuIdConsoleTextColour);
  EXPECT_EQ(ConsoleTextColour, 255 + 176 * 256);

  SetConsoleInputText(u"typed");
  // Enabling the input row also empties it, so text left from before can't be taken as the answer
  // to a new INPUT.
  EnableConsoleInput(true);
  EXPECT_EQ(ConsoleInputText(), u"");
  EXPECT_FALSE(IsGadgetDisabled(GadgetConsoleInput));
  EnableConsoleInput(false);
  EXPECT_TRUE(IsGadgetDisabled(GadgetConsoleInput));
}

TEST_F(ConsoleWidgetTest, FontRequesterCancelledChangesNothing) {
  // Emptied first, so that a status message written in spite of the cancel would show up in the
  // last check.
  SetStatusText(u"");
  RequesterAnswer cancel;
  cancel.Kind = RequesterKind::Font;
  cancel.Cancel = true;
  QueueRequesterAnswer(cancel);
  ChooseConsoleFont();
  EXPECT_EQ(ConsoleFontName, u"Consolas");
  EXPECT_EQ(StatusText(), u"");
}

} // namespace
} // namespace tav

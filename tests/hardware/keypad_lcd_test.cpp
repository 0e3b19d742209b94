// The Keypad window's keys reaching a running program (at once, or through its interrupt
// SUB), and the character LCD's model and picture.
#include <gtest/gtest.h>

#include "core/ids.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "display/display.h"
#include "hardware/char_lcd.h"
#include "hardware/hardware.h"
#include "hardware/keypad.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "interpreter/variables.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/image.h"
#include "platform/ui/ui.h"
#include "running_program_fixture.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"
#include "shell/message_dialog.h"
#include "shell/windows.h"
#include "support/statement.h"

using namespace tav;
using tav::test::Slices;

namespace {

// A click on key index of the Keypad window, as the button sends it.
void ClickKey(int index) {
  // The event goes through HandleEvent, the general event entry, so the tests also cover the step
  // from gadget number to key, not just the keypad code behind it.
  WindowEvent click;
  click.Kind = EventKind::Gadget;
  click.Window = WindowKeypad;
  click.Gadget = GadgetKeypadKeyBase + index;
  click.Type = EventType::LeftClick;
  HandleEvent(click);
}

// A missing variable gives -999, so a test that expects 0 can't pass just because the variable was
// never created. The key has to be in upper case with its type suffix: Key% is found as KEY%.
double Global(const char16_t* key) {
  const Variable* v = FindVariableAt(0, key);
  return v ? v->number : -999;
}

// Runs real programs with the Keypad window already built. The main window has to be open first,
// and each test starts without a KEYPAD command in force, so the status line shows what the
// program itself changed.
class KeypadRun : public test::RunningProgramTest {
protected:
  void SetUp() override {
    RunningProgramTest::SetUp();
    ASSERT_GE(OpenWindow(WindowMain, 0, 0, 800, 600, u"main", 0), 0);
    BuildToolWindow(WindowKeypad);
  }
  static Text Status() { return GetGadgetText(GadgetKeypadStatus); }
};

} // namespace

// Seven pins make a 4 x 3 pad, four rows and three columns. The window still numbers its keys row
// by row in fours, so index 14 is row 3, column 2, the "#" with code 11.
TEST_F(KeypadRun, WithoutHandlerTheKeyGoesStraightIntoTheVariable) {
  ClickKey(0);
  EXPECT_EQ(Status(), u"Run a program that uses KEYPAD first");
  Start(u"KEYPAD K, 0, GP0, GP1, GP2, GP3, GP4, GP5, GP6\nDO : LOOP\n");
  EXPECT_EQ(Status(), u"4 x 3 keypad: key code goes in K");
  // With three columns the fourth key of each row has no pin behind it. These are the indexes 3,
  // 7, 11 and 15, while 14 next to them must stay usable.
  for (int k : {3, 7, 11, 15}) EXPECT_TRUE(IsGadgetDisabled(GadgetKeypadKeyBase + k)) << k;
  EXPECT_FALSE(IsGadgetDisabled(GadgetKeypadKeyBase + 14));
  ClickKey(14); // "#"
  EXPECT_EQ(Global(u"K"), 11);
  EXPECT_EQ(Status(), u"Pressed #  (code 11)");
  ClickKey(13); // "0"
  EXPECT_EQ(Global(u"K"), 0);

  // The end of the run gives the pins back and the window waits again.
  StopRunningProgram();
  // GP0 was claimed by the KEYPAD statement. If the stop left it claimed, the next run would find
  // the pin taken.
  EXPECT_EQ(PinTable[0].PinMode, kPinOff);
  EXPECT_EQ(Status(), u"Waiting for a KEYPAD command");
  EXPECT_FALSE(IsGadgetDisabled(GadgetKeypadKeyBase + 3));
}

// An eighth pin adds the fourth column, so "D" at index 15 works. With a SUB named, the click only
// leaves a pending interrupt; the code is stored when the running program enters the SUB.
TEST_F(KeypadRun, WithHandlerTheVariableChangesWhenTheSubIsEntered) {
  Start(u"KEYPAD Key%, Hit, GP0, GP1, GP2, GP3, GP4, GP5, GP6, GP7\nDO : LOOP\n"
        u"SUB Hit\n  PRINT \"key\"; Key%\nEND SUB\n");
  EXPECT_EQ(Status(), u"4 x 4 keypad: key code goes in KEY%, then HIT runs");
  EXPECT_FALSE(IsGadgetDisabled(GadgetKeypadKeyBase + 15));
  ClickKey(15); // "D"
  // The value 0, not -999, shows that KEYPAD has created the variable but the click hasn't written
  // to it yet.
  EXPECT_EQ(Global(u"KEY%"), 0);
  EXPECT_EQ(KeypadInterruptPending, 1);
  // The program loops forever, so it is run for a few slices only, enough to take the interrupt
  // and print. The blank in "key 23" comes from PRINT, which puts one before a positive number.
  Slices(3);
  FlushConsoleOutput();
  EXPECT_EQ(ConsoleAllText(), u"key 23");
  EXPECT_EQ(KeypadInterruptPending, 0);
}

TEST_F(KeypadRun, CloseGivesThePinsBackAndOptionExplicitWantsTheVariable) {
  Start(u"OPTION EXPLICIT\nDIM Pad\nKEYPAD Pad, 0, GP0, GP1, GP2, GP3, GP4, GP5, GP6\n"
        u"KEYPAD CLOSE\nDO : LOOP\n");
  EXPECT_EQ(PinTable[6].PinMode, kPinOff);
  EXPECT_EQ(Status(), u"Waiting for a KEYPAD command");
  // The failed statement must stop before it claims a pin, which the check of GP0 below confirms.
  EXPECT_EQ(test::StatementMessage(u"KEYPAD Other, 0, GP0, GP1, GP2, GP3, GP4, GP5, GP6"),
            u"OTHER is not declared");
  EXPECT_EQ(PinTable[0].PinMode, kPinOff);
}

namespace {

// Tests the display without a running program, one statement at a time. CharacterLcd is global, so
// it is replaced before and after each test, and LCD INIT then gives the 2 x 16 display the tests
// start from.
class LcdModel : public ::testing::Test {
protected:
  void SetUp() override {
    HeadlessResetUi();
    ASSERT_GE(OpenWindow(WindowMain, 0, 0, 800, 600, u"main", 0), 0);
    CharacterLcd = CharacterLcdState();
    ASSERT_EQ(Exec(u"LCD INIT GP10, GP11, GP12, GP13, GP14, GP15"), u"");
  }
  void TearDown() override {
    CharacterLcd = CharacterLcdState();
    HeadlessResetUi();
  }
  static Text Exec(const char16_t* statement) { return test::StatementMessage(statement); }
  // The mask drops the top byte, so colours compare by their lower 24 bits alone.
  static uint32_t Pixel(int x, int y) {
    return ImagePixel(GetGadgetImage(GadgetLcdCanvas), x, y) & 0xFFFFFF;
  }
  // Ink pixels in the cell at (row, column).
  static int Ink(int row, int column) {
    // Cells are 12 x 24 pixels, spaced 14 across and 28 down, and start at (14, 14). Row 1, column
    // 3 therefore begins at x = 56, y = 42.
    int n = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 12; ++x)
        if (Pixel(14 + column * 14 + x, 14 + row * 28 + y) == 0x14280A) ++n;
    return n;
  }
};

} // namespace

TEST_F(LcdModel, CentredTextAndGrowth) {
  // C16 centres in 16 columns: (16 - 5) / 2 gives 5 blanks in front.
  EXPECT_EQ(Exec(u"LCD 1, C16, \"Hello\""), u"");
  EXPECT_EQ(CharacterLcd.Lines[0], u"     Hello"); // column 6
  EXPECT_EQ(CharacterLcd.Columns, 16);
  EXPECT_EQ(Exec(u"LCD 3, 1, \"x\""), u"");
  EXPECT_EQ(CharacterLcd.Rows, 4);
  EXPECT_EQ(CharacterLcd.Columns, 20);
  EXPECT_EQ(Exec(u"LCD 1, 18, \"ABCDEF\""), u"");
  EXPECT_EQ(CharacterLcd.Columns, 40);
  // Text replaces from pos on; what follows stays.
  EXPECT_EQ(Exec(u"LCD 1, 6, \"J\""), u"");
  EXPECT_EQ(CharacterLcd.Lines[0], u"     Jello       ABCDEF");
  // A number is written as PRINT writes it.
  EXPECT_EQ(Exec(u"LCD 2, 1, 42"), u"");
  EXPECT_EQ(CharacterLcd.Lines[1], u" 42");
  // A position far beyond the display writes nothing and pads nothing.
  EXPECT_EQ(Exec(u"LCD 4, 1E12, \"far\""), u"");
  EXPECT_EQ(CharacterLcd.Lines[3], u"");
  // INIT shrinks it again and clears it.
  EXPECT_EQ(Exec(u"LCD INIT GP10, GP11, GP12, GP13, GP14, GP15"), u"");
  EXPECT_EQ(CharacterLcd.Rows, 2);
  EXPECT_EQ(CharacterLcd.Columns, 16);
  EXPECT_EQ(CharacterLcd.Lines[0], u"");
}

TEST_F(LcdModel, CommandBytesMoveTheCursorAndSetItsLook) {
  struct Case {
    const char16_t* statement;
    int row, column, mode;
  };
  // The order counts, because each case starts from the cursor the last one left. Bit &H80 sets an
  // address: &HC0 is &H40, the start of row 1, and &H94 is 20, the start of row 2. In the mode, 1
  // is the underline and 2 the blink; command 2 homes the cursor but keeps the mode.
  const Case cases[] = {
      {u"LCD CMD &HC0", 1, 0, 0},  {u"LCD CMD &H94", 2, 0, 0}, {u"LCD CMD &HD4", 3, 0, 0},
      {u"LCD CMD &H85", 0, 5, 0},  {u"LCD CMD &H0F", 0, 5, 3}, {u"LCD CMD &H0E", 0, 5, 1},
      {u"LCD CMD &H0D", 0, 5, 2},  {u"LCD CMD 2", 0, 0, 2},    {u"LCD CURSOR OFF", 0, 0, 0},
      {u"LCD CURSOR ON, BLINK", 0, 0, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Exec(c.statement), u"") << TextToUtf8(c.statement);
    EXPECT_EQ(CharacterLcd.CursorRow, c.row) << TextToUtf8(c.statement);
    EXPECT_EQ(CharacterLcd.CursorColumn, c.column) << TextToUtf8(c.statement);
    EXPECT_EQ(CharacterLcd.CursorMode, c.mode) << TextToUtf8(c.statement);
  }
  EXPECT_EQ(Exec(u"LCD CMD &H94"), u"");
  EXPECT_EQ(Exec(u"LCD DATA 65, 66"), u"");
  EXPECT_EQ(CharacterLcd.Lines[2], u"AB");
  EXPECT_EQ(CharacterLcd.CursorColumn, 2);
  EXPECT_EQ(Exec(u"LCD CMD 1"), u"");
  EXPECT_EQ(CharacterLcd.Lines[2], u"");
  EXPECT_EQ(CharacterLcd.CursorRow, 0);
}

TEST_F(LcdModel, TheWindowDrawsTheGreenModule) {
  EXPECT_EQ(Exec(u"LCD 1, C16, \"Hello\""), u"");
  EXPECT_EQ(Exec(u"LCD CMD &HC3"), u"");
  EXPECT_EQ(Exec(u"LCD CURSOR ON"), u"");
  // Statements change only the model; the window and its picture are checked after a tick.
  LcdWindowTick();
  EXPECT_TRUE(IsWindowVisible(WindowCharacterLcd));
  EXPECT_EQ(WindowWidth(WindowCharacterLcd), 16 * 14 + 28);
  EXPECT_EQ(WindowHeight(WindowCharacterLcd), 2 * 28 + 28);
  EXPECT_EQ(Pixel(2, 2), 0x143214u);   // bezel
  EXPECT_EQ(Pixel(10, 10), 0x96C828u); // glass
  EXPECT_EQ(Pixel(14, 14), 0x8CBC24u); // a cell
  EXPECT_EQ(Ink(0, 0), 0);
  EXPECT_GT(Ink(0, 5), 0); // "H"
  // The cursor is three pixel rows across the full 12 pixel width, 36 in all. More would mean a
  // stray character in the cell.
  EXPECT_EQ(Ink(1, 3), 12 * 3); // the underline cursor, nothing else
  EXPECT_EQ(Exec(u"LCD BACKLIGHT OFF"), u"");
  LcdWindowTick();
  EXPECT_EQ(Pixel(10, 10), 0x465A1Eu);
  // 40 x 4 after a long line on line 4.
  EXPECT_EQ(Exec(u"LCD 4, 30, \"x\""), u"");
  LcdWindowTick();
  EXPECT_EQ(WindowWidth(WindowCharacterLcd), 40 * 14 + 28);
  EXPECT_EQ(WindowHeight(WindowCharacterLcd), 4 * 28 + 28);
}

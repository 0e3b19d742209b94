// The USB gamepads and KEYDOWN, the Wii controllers and the mouse as a running program
// sees them: window clicks and held PC keys turn into values and interrupts.
#include <gtest/gtest.h>

#include "core/board_commands.h"
#include "core/console_state.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "core/settings_record.h"
#include "display/display.h"
#include "hardware/gamepad.h"
#include "hardware/hardware.h"
#include "hardware/wii.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "interpreter/variables.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/held_keys.h"
#include "platform/ui/ui.h"
#include "running_program_fixture.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"
#include "shell/message_dialog.h"
#include "support/events.h"
#include "support/statement.h"

using namespace tav;
using tav::test::Slices;

namespace {

// A click on a toggle button or a move of a slider, as the window sends it.
void Click(int gadget, int state) {
  // The event is built from the gadget's number alone, so the new state must already be in the
  // gadget when the handler runs.
  SetGadgetState(gadget, state);
  HandleEvent(test::GadgetEvent(gadget));
}

// Puts each test on a USB board with fresh gamepad and Wii records, and restores the board name
// and board settings afterwards, so a test may change Settings.Board freely. Number and Console
// look at the result from the program's side, through a BASIC expression and the printed text.
class UsbInputs : public test::RunningProgramTest {
protected:
  void SetUp() override {
    RunningProgramTest::SetUp();
    ReleaseAllKeys();
    // Key polling and KEYDOWN depend on which window is active, so a main window has to exist
    // before any key is held.
    ASSERT_GE(OpenWindow(WindowMain, 0, 0, 800, 600, u"main", 0), 0);
    savedBoard = BoardName;
    savedSettings = Settings.Board;
    BoardName = u"PicoMiteRP2040USB";
    // These records are globals: without the reset, a button or an unplugged pad from one test
    // would show up in the next.
    Gamepads = GamepadState();
    WiiController = WiiControllerState();
  }
  void TearDown() override {
    RunningProgramTest::TearDown();
    ReleaseAllKeys();
    BoardName = savedBoard;
    Settings.Board = savedSettings;
  }
  // Has the interpreter assign the expression to v, then reads that variable back under its
  // upper-case name. EXPECT_EQ does not stop the function, so after a failed statement the lookup
  // still happens; -999 stands for a variable that was not found.
  static double Number(const Text& expression) {
    EXPECT_EQ(test::StatementMessage(u"v = " + expression), u"") << TextToUtf8(expression);
    const Variable* v = FindVariableAt(0, u"V");
    return v ? v->number : -999;
  }
  // Pending output is flushed first, or the text of the last PRINT could be missing from the
  // comparison.
  static Text Console() {
    FlushConsoleOutput();
    return ConsoleAllText();
  }
  Text savedBoard;
  BoardSettings savedSettings;
};

constexpr int kButton = GadgetGamepadButtonFirst; // + bit number

} // namespace

TEST_F(UsbInputs, GamepadButtonsInterruptOnlyThroughTheMask) {
  // The mask &B10000 is 16, so bit 4 is the one button that may interrupt.
  Start(u"GAMEPAD INTERRUPT ENABLE 3, Pad, &B10000\nDO : LOOP\n"
        u"SUB Pad\n  PRINT \"pad\"; DEVICE(GAMEPAD 3, B)\nEND SUB\n");
  ASSERT_TRUE(WindowExists(WindowGamepad));
  Click(kButton + 5, 1); // Down: not in the mask
  EXPECT_EQ(GamepadInterruptPending[3], 0);
  EXPECT_EQ(Gamepads.Buttons[3], 32);
  Click(kButton + 4, 1); // L1
  EXPECT_EQ(GamepadInterruptPending[3], 1);
  // The slices give the program time to enter Pad. It prints 48 = 32 + 16: the mask filters the
  // interrupt, not the value, so Down is still reported.
  Slices(3);
  EXPECT_EQ(Console(), u"pad 48");
  Click(kButton + 5, 0);
  // Serving the interrupt cleared the flag, and releasing a button outside the mask leaves it
  // clear.
  EXPECT_EQ(GamepadInterruptPending[3], 0);
  Click(kButton + 4, 0); // letting go of L1 is a change too
  EXPECT_EQ(GamepadInterruptPending[3], 1);
}

TEST_F(UsbInputs, UnpluggedAndGenericPads) {
  // No mask is given here, and bit 13 interrupts all the same, as the unplugging further down
  // shows.
  Start(u"GAMEPAD INTERRUPT ENABLE 3, Pad\nDO : LOOP\nSUB Pad\nEND SUB\n");
  Click(GadgetGamepadAxisSliderBase, 200); // LX
  Click(kButton + 13, 1);                  // A
  EXPECT_EQ(Number(u"DEVICE(GAMEPAD 3, LX)"), 200);
  EXPECT_EQ(Number(u"DEVICE(GAMEPAD 3, B)"), 8192);
  // Cleared by hand so that a flag found after the unplugging can only come from the unplugging.
  GamepadInterruptPending[3] = 0;

  // Unplugged: every item reads 0, the buttons go to 0 and that is a change.
  Click(GadgetGamepadPlugged, 0);
  EXPECT_EQ(Gamepads.Buttons[3], 0);
  EXPECT_EQ(GamepadInterruptPending[3], 1);
  EXPECT_EQ(Number(u"DEVICE(GAMEPAD 3, T)"), 0);
  EXPECT_EQ(Number(u"MM.INFO(USB 3)"), 0);
  EXPECT_TRUE(IsGadgetDisabled(GadgetGamepadType));
  EXPECT_TRUE(IsGadgetDisabled(kButton));

  // Plugged in again as a generic pad: no sticks, but buttons and type.
  Click(GadgetGamepadPlugged, 1);
  Click(GadgetGamepadType, 2);
  EXPECT_TRUE(IsGadgetDisabled(GadgetGamepadAxisSliderBase));
  EXPECT_EQ(Number(u"DEVICE(GAMEPAD 3, LX)"), 0);
  EXPECT_EQ(Number(u"DEVICE(GAMEPAD 3, T)"), 130);
  // No button was clicked since the pad was unplugged: the press of A (bit 13, 8192) outlasts that
  // and counts again once the pad is back.
  EXPECT_EQ(Number(u"DEVICE(GAMEPAD 3, B)"), 8192);
  EXPECT_EQ(Number(u"MM.INFO(USB 3)"), 130);

  // The second pad, shown by the channel list, starts unplugged.
  Click(GadgetGamepadChannel, 1);
  EXPECT_EQ(GetGadgetState(GadgetGamepadPlugged), 0);
  Click(GadgetGamepadPlugged, 1);
  EXPECT_EQ(Number(u"DEVICE(GAMEPAD 4, LX)"), 128);
  // This 128 is the type code, which MM.INFO gives for a plugged pad; the 128 read from LX is an
  // untouched stick.
  EXPECT_EQ(Number(u"MM.INFO(USB 4)"), 128);
}

TEST_F(UsbInputs, PcKeysPressTheFirstPadWhileItsWindowOrTheDisplayIsActive) {
  ShowGamepadWindowNow();
  SetKeyHeld('Z', true);
  SetKeyHeld(vk::Up, true);
  PollGamepadKeys(); // the main window is active: the keys count for nothing
  EXPECT_EQ(Gamepads.Buttons[3], 0);
  ActivateWindow(WindowGamepad);
  PollGamepadKeys();
  // Z acts as bit 13 (8192) and the Up key as bit 7 (128).
  EXPECT_EQ(Gamepads.Buttons[3], 8192 + 128);
  SetKeyHeld(vk::Up, false);
  PollGamepadKeys();
  EXPECT_EQ(Gamepads.Buttons[3], 8192);
  EXPECT_EQ(Number(u"DEVICE(GAMEPAD 3, B)"), 8192);
  // Z is still held. The poll has to take the press back when the window loses activation, or the
  // button would stay down.
  ActivateWindow(WindowMain);
  PollGamepadKeys();
  EXPECT_EQ(Gamepads.Buttons[3], 0);
}

TEST_F(UsbInputs, KeydownReadsTheHeldKeys) {
  // Text already typed is put in the buffer to show that KEYDOWN(0) empties it, even with no key
  // held.
  KeyBuffer = u"typed";
  EXPECT_EQ(Number(u"KEYDOWN(0)"), 0); // main window active, no key held
  EXPECT_EQ(KeyBuffer, u"");
  SetKeyHeld('A', true);
  SetKeyHeld(vk::LShift, true);
  EXPECT_EQ(Number(u"KEYDOWN(0)"), 1); // Shift has no code of its own
  EXPECT_EQ(Number(u"KEYDOWN(1)"), 65);
  // KEYDOWN(7) is a sum of modifier bits: left Shift gives 2 here, right Ctrl 16 below.
  EXPECT_EQ(Number(u"KEYDOWN(7)"), 2);
  SetKeyHeld(vk::LShift, false);
  SetKeyHeld('B', true);
  SetKeyHeld(vk::F1, true);
  SetKeyHeld(vk::RControl, true);
  // Scanned in virtual-key order: A, B, F1.
  EXPECT_EQ(Number(u"KEYDOWN(0)"), 3);
  // With Shift released the same A key gives 97 instead of 65.
  EXPECT_EQ(Number(u"KEYDOWN(1)"), 97);
  EXPECT_EQ(Number(u"KEYDOWN(2)"), 98);
  EXPECT_EQ(Number(u"KEYDOWN(3)"), 145);
  // Three keys are held, so a fourth position reads 0 and is no error.
  EXPECT_EQ(Number(u"KEYDOWN(4)"), 0);
  EXPECT_EQ(Number(u"KEYDOWN(7)"), 16);
  SetLockKeyOn(vk::Capital, true);
  SetLockKeyOn(vk::Scroll, true);
  // Two lock bits, 1 and 4, add up to 5.
  EXPECT_EQ(Number(u"KEYDOWN(8)"), 5);
  SetLockKeyOn(vk::Capital, false);
  SetLockKeyOn(vk::Scroll, false);
  // No Tavrino window active: nothing is held.
  HeadlessResetUi();
  EXPECT_EQ(Number(u"KEYDOWN(0)"), 0);
}

// Calls the translation directly, without windows or held keys. Shift picks the other character on
// letters, digits and punctuation, but leaves Numpad 7 (55) and Escape (27) alone. The function
// keys run on from F1 = 145, so F12 is 145 + 11 = 156, and 0 means the key has no code.
TEST(KeydownCodes, UsLayout) {
  struct Case {
    int key;
    bool shift;
    int code;
  } cases[] = {{'Q', false, 113},       {'Q', true, 81},         {'1', true, 33},
               {'2', true, 64},         {'0', true, 41},         {'6', true, 94},
               {vk::Numpad0 + 7, true, 55}, {vk::Up, false, 128}, {vk::Right, false, 131},
               {vk::Next, false, 137},  {vk::Delete, false, 127}, {vk::F1 + 11, false, 156},
               {vk::Oem1, true, ':'},   {vk::Oem7, true, 34},    {vk::Oem5, false, '\\'},
               {vk::Oem3, true, '~'},   {vk::Escape, true, 27},  {vk::LShift, false, 0},
               {vk::Capital, false, 0}};
  for (const Case& c : cases) EXPECT_EQ(VkToKeyCode(c.key, c.shift), c.code) << c.key;
}

TEST_F(UsbInputs, WiiClassicButtonsInterruptThroughTheMask) {
  // The program opens the controller in its first statement, so the I2C pins must be set before
  // Start. TearDown puts the saved settings back.
  Settings.Board.SystemI2cSda = 4;
  Settings.Board.SystemI2cScl = 5;
  Start(u"WII CLASSIC OPEN Hit, 1\nDO : LOOP\nSUB Hit\n  PRINT \"hit\"; DEVICE(WII B)\nEND SUB\n");
  ASSERT_TRUE(IsWindowVisible(WindowWii));
  EXPECT_TRUE(IsGadgetHidden(GadgetWiiButtonFirst + 7)); // "-" is not used
  EXPECT_EQ(GetGadgetText(GadgetWiiButtonFirst + 1), u"Down");
  EXPECT_EQ(GetGadgetMaximum(GadgetWiiAxisSliderBase), 252);
  Click(GadgetWiiButtonFirst + 1, 1); // Down: bit 1, not in the mask
  EXPECT_EQ(WiiInterruptPending, 0);
  Click(GadgetWiiButtonFirst, 1); // Right: bit 0
  EXPECT_EQ(WiiInterruptPending, 1);
  Slices(3);
  // Down (2) and Right (1) make 3: as with the gamepads, the mask 1 limits the interrupt and not
  // the value read.
  EXPECT_EQ(Console(), u"hit 3");
  Click(GadgetWiiAxisSliderBase + 2, 40);
  EXPECT_EQ(GetGadgetText(GadgetWiiAxisLabelBase + 2), u"RX  40");

  // Opening again keeps the values; closing and opening starts again.
  EXPECT_EQ(test::StatementMessage(u"WII CLASSIC OPEN"), u"");
  EXPECT_EQ(Number(u"DEVICE(WII RX)"), 40);
  EXPECT_EQ(test::StatementMessage(u"WII CLASSIC CLOSE"), u"");
  EXPECT_FALSE(IsWindowVisible(WindowWii));
  EXPECT_EQ(test::StatementMessage(u"WII CLASSIC OPEN"), u"");
  EXPECT_EQ(Number(u"DEVICE(WII RX)"), 128);

  // The end of the run closes the controller.
  StopRunningProgram();
  EXPECT_EQ(WiiController.OpenType, kWiiNone);
  EXPECT_FALSE(IsWindowVisible(WindowWii));
}

TEST_F(UsbInputs, NunchuckInterruptsOnPressNotRelease) {
  Settings.Board.SystemI2cSda = 4;
  Settings.Board.SystemI2cScl = 5;
  Start(u"WII NUNCHUCK OPEN Hit\nDO : LOOP\nSUB Hit\nEND SUB\n");
  EXPECT_TRUE(IsGadgetHidden(GadgetWiiAxisSliderBase + 5));
  EXPECT_TRUE(IsGadgetHidden(GadgetWiiButtonFirst + 2));
  EXPECT_EQ(GetGadgetText(GadgetWiiButtonFirst + 1), u"Z");
  EXPECT_EQ(GetGadgetMaximum(GadgetWiiAxisSliderBase + 4), 1023);
  // This slider does not rest at the middle of its 0 to 1023 range.
  EXPECT_EQ(GetGadgetState(GadgetWiiAxisSliderBase + 4), 712);
  Click(GadgetWiiButtonFirst + 1, 1);
  EXPECT_EQ(WiiInterruptPending, 1);
  EXPECT_EQ(Number(u"DEVICE(NUNCHUCK Z)"), 1);
  // No slice runs here to serve the interrupt, so the press's flag is cleared by hand; otherwise
  // the release could not be told from it.
  WiiInterruptPending = 0;
  Click(GadgetWiiButtonFirst + 1, 0);
  EXPECT_EQ(WiiInterruptPending, 0);
  Click(GadgetWiiAxisSliderBase, 7);
  EXPECT_EQ(Number(u"DEVICE(WII NUNCHUCK JX)"), 7);
  EXPECT_EQ(Number(u"DEVICE(NUNCHUCK JX)"), 7);
}

TEST_F(UsbInputs, MouseIsTheDisplayMouseOnEveryChannel) {
  DisplayMouseX = 160;
  DisplayMouseY = 120;
  // Left is bit 0 and middle bit 2. Bit 1 stays clear, so R reads 0, and M reads 1 rather than the
  // bit's value 4.
  DisplayMouseButtons = 1 | 4;
  EXPECT_EQ(Number(u"DEVICE(MOUSE 2, X)"), 160);
  EXPECT_EQ(Number(u"DEVICE(MOUSE 4, Y)"), 120);
  EXPECT_EQ(Number(u"DEVICE(MOUSE 3, L)"), 1);
  EXPECT_EQ(Number(u"DEVICE(MOUSE 1, R)"), 0);
  EXPECT_EQ(Number(u"DEVICE(MOUSE 1, M)"), 1);
  DisplayMouseButtons = 0;
  Start(u"MOUSE INTERRUPT ENABLE 2, Clicked\nDO : LOOP\nSUB Clicked\nEND SUB\n");
  // The name is stored in upper case, and the end of the run empties it again.
  EXPECT_EQ(MouseInterruptSub, u"CLICKED");
  StopRunningProgram();
  EXPECT_EQ(MouseInterruptSub, u"");
  // The fixture does not reset the display mouse, so the test clears its position itself.
  DisplayMouseX = DisplayMouseY = 0;
}

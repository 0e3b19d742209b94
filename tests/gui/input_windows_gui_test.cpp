// The camera and USB gamepad windows on the real wx back end: the red box dragged with the
// mouse is the movement a running program's CAMERA CHANGE measures; a toggle button of the
// pad interrupts only through the program's mask; the keys pressed in Tavrino's windows
// reach the held-keys table.
#include <X11/keysym.h>

#include "gui_fixture.h"

#include "core/board_commands.h"
#include "hardware/camera.h"
#include "hardware/gamepad.h"
#include "platform/ui/held_keys.h"
#include "x11_helpers.h"

namespace tav {
namespace {

class InputWindowsGui : public GuiTavrinoTest {
protected:
  void TearDown() override {
    if (RunState != kStopped) Menu(MenuIdStop);
    RunMainLoopUntil([] { return RunState == kStopped; }, 2000);
    GuiTavrinoTest::TearDown();
  }
  // Starts a program that keeps running.
  static void Start(const char16_t* program) {
    Run(program);
    Settle(300);
  }
  static Text LastLine() { return ConsoleLineText(ConsoleLineCount() - 1); }
};

TEST_F(InputWindowsGui, DraggingTheBoxIsTheMovementCameraChangeSees) {
  Start(u"CAMERA OPEN GP0, GP1, GP2, GP3, GP4, GP8\nDIM img%(160*120/8-1)\n"
        u"CAMERA CHANGE img%(), c!\n"
        u"DO\n  PAUSE 50\n  CAMERA CHANGE img%(), c!\nLOOP UNTIL c! > 0\nPRINT \"moved\"\n");
  ASSERT_EQ(RunState, kTimedWait);
  ASSERT_TRUE(IsWindowVisible(WindowCamera));
  ActivateWindow(WindowCamera);
  Settle(200);
  const UiRect canvas = GadgetScreenRect(GadgetCameraCanvas);
  ASSERT_EQ(canvas.Width, 320);
  Settle(300);
  EXPECT_EQ(RunState, kTimedWait) << "the still scene changed";

  ASSERT_TRUE(MouseButtonAt(canvas.X + 100, canvas.Y + 120, true))
      << "no X display with the XTEST extension";
  for (int step = 1; step <= 10; ++step) {
    MovePointer(canvas.X + 100 + step * 15, canvas.Y + 120 - step * 5);
    Settle(20);
  }
  MouseButtonAt(canvas.X + 250, canvas.Y + 70, false);
  RunMainLoopUntil([] { return RunState == kStopped; }, 3000);
  Settle(200);
  EXPECT_EQ(LastLine(), u"moved");
  EXPECT_EQ(CameraState.Dragging, 0);
  EXPECT_NEAR(CameraState.BoxX, (250.0 / 320 - 1.0 / 12) / (5.0 / 6), 0.02);
  EXPECT_NEAR(CameraState.BoxY, (70.0 / 240 - 0.1) / 0.8, 0.02);
}

TEST_F(InputWindowsGui, PadButtonsInterruptThroughTheMaskAndKeysAreHeld) {
  BoardName = u"PicoMiteRP2040USB"; // what IsUsbBoard reads
  Start(u"GAMEPAD INTERRUPT ENABLE 3, Pad, &B10000\nDO : PAUSE 20 : LOOP UNTIL done\n"
        u"PRINT \"pad\"; DEVICE(GAMEPAD 3, B)\n"
        u"SUB Pad\n  done = 1\nEND SUB\n");
  ASSERT_EQ(RunState, kTimedWait);
  ASSERT_TRUE(IsWindowVisible(WindowGamepad));
  SimulateGadgetClick(GadgetGamepadButtonFirst + 5); // Down: outside the mask
  Settle(300);
  EXPECT_EQ(Gamepads.Buttons[3], 32);
  EXPECT_EQ(RunState, kTimedWait);
  SimulateGadgetClick(GadgetGamepadButtonFirst + 4); // L1
  RunMainLoopUntil([] { return ConsoleLineCount() > 0 && LastLine() == u"pad 48"; }, 2000);
  EXPECT_EQ(LastLine(), u"pad 48");

  RunMainLoopUntil([] { return RunState == kStopped; }, 2000);

  // A key pressed in any of Tavrino's windows reaches the held-keys table that the pad's
  // keys and KEYDOWN read.
  ActivateWindow(WindowGamepad);
  Settle(300);
  ASSERT_TRUE(KeyUpDown(XK_z, true));
  RunMainLoopUntil([] { return IsKeyHeld('Z'); }, 2000);
  EXPECT_TRUE(IsKeyHeld('Z'));
  KeyUpDown(XK_z, false);
  RunMainLoopUntil([] { return !IsKeyHeld('Z'); }, 2000);
  EXPECT_FALSE(IsKeyHeld('Z'));
}

} // namespace
} // namespace tav

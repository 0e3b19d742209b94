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
    SettleUntil([] { return RunState == kStopped; });
    GuiTavrinoTest::TearDown();
  }
  // Starts a program that keeps running, and waits until it waits in its loop with the
  // window shown.
  static void Start(const char16_t* program, int window) {
    Run(program);
    SettleUntil([window] { return RunState == kTimedWait && IsWindowVisible(window); });
  }
  // Most of the canvas's picture is on the screen: its window is not covered there.
  static bool CanvasOnScreen(int gadget) {
    const UiRect at = GadgetScreenRect(gadget);
    const Image drawn = GetGadgetImage(gadget);
    if (at.Width <= 0 || drawn.Width != at.Width || drawn.Height != at.Height) return false;
    const std::vector<uint32_t> shown = ScreenPixels(at.X, at.Y, at.Width, at.Height);
    if (shown.size() != drawn.Pixels.size()) return false;
    size_t same = 0;
    for (size_t i = 0; i < shown.size(); ++i)
      same += (shown[i] & 0xFFFFFF) == (drawn.Pixels[i] & 0xFFFFFF);
    return same * 10 >= shown.size() * 9;
  }
  static Text LastLine() { return ConsoleLineText(ConsoleLineCount() - 1); }
};

TEST_F(InputWindowsGui, DraggingTheBoxIsTheMovementCameraChangeSees) {
  Start(u"CAMERA OPEN GP0, GP1, GP2, GP3, GP4, GP8\nDIM img%(160*120/8-1)\n"
        u"CAMERA CHANGE img%(), c!\n"
        u"DO\n  PAUSE 50\n  CAMERA CHANGE img%(), c!\nLOOP UNTIL c! > 0\nPRINT \"moved\"\n",
        WindowCamera);
  ASSERT_EQ(RunState, kTimedWait);
  ASSERT_TRUE(IsWindowVisible(WindowCamera));
  ActivateWindow(WindowCamera);
  SettleUntil([] { return CanvasOnScreen(GadgetCameraCanvas); });
  const UiRect canvas = GadgetScreenRect(GadgetCameraCanvas);
  ASSERT_EQ(canvas.Width, 320);
  SettleRounds(4);
  EXPECT_EQ(RunState, kTimedWait) << "the still scene changed";

  ASSERT_TRUE(MouseButtonAt(canvas.X + 100, canvas.Y + 120, true))
      << "no X display with the XTEST extension";
  for (int step = 1; step <= 10; ++step) {
    MovePointer(canvas.X + 100 + step * 15, canvas.Y + 120 - step * 5);
    Settle(20); // a pump only: the window sees the drag as a user makes it, step by step
  }
  MouseButtonAt(canvas.X + 250, canvas.Y + 70, false);
  SettleUntil([] { return RunState == kStopped && CameraState.Dragging == 0; });
  SettleUntil([] { return ConsoleLineCount() > 0 && LastLine() == u"moved"; });
  EXPECT_EQ(LastLine(), u"moved");
  EXPECT_EQ(CameraState.Dragging, 0);
  EXPECT_NEAR(CameraState.BoxX, (250.0 / 320 - 1.0 / 12) / (5.0 / 6), 0.02);
  EXPECT_NEAR(CameraState.BoxY, (70.0 / 240 - 0.1) / 0.8, 0.02);
}

TEST_F(InputWindowsGui, PadButtonsInterruptThroughTheMaskAndKeysAreHeld) {
  BoardName = u"PicoMiteRP2040USB"; // what IsUsbBoard reads
  Start(u"GAMEPAD INTERRUPT ENABLE 3, Pad, &B10000\nDO : PAUSE 20 : LOOP UNTIL done\n"
        u"PRINT \"pad\"; DEVICE(GAMEPAD 3, B)\n"
        u"SUB Pad\n  done = 1\nEND SUB\n",
        WindowGamepad);
  ASSERT_EQ(RunState, kTimedWait);
  ASSERT_TRUE(IsWindowVisible(WindowGamepad));
  SimulateGadgetClick(GadgetGamepadButtonFirst + 5); // Down: outside the mask
  SettleUntil([] { return Gamepads.Buttons[3] == 32; });
  SettleRounds(4); // an interrupt would have ended the loop by now
  EXPECT_EQ(Gamepads.Buttons[3], 32);
  EXPECT_EQ(RunState, kTimedWait);
  SimulateGadgetClick(GadgetGamepadButtonFirst + 4); // L1
  SettleUntil([] { return ConsoleLineCount() > 0 && LastLine() == u"pad 48"; });
  EXPECT_EQ(LastLine(), u"pad 48");

  SettleUntil([] { return RunState == kStopped; });

  // A key pressed in any of Tavrino's windows reaches the held-keys table that the pad's
  // keys and KEYDOWN read.
  ActivateWindow(WindowGamepad);
  SettleUntil([] { return HasKeyboard(WindowGamepad); });
  ASSERT_TRUE(KeyUpDown(XK_z, true));
  SettleUntil([] { return IsKeyHeld('Z'); });
  EXPECT_TRUE(IsKeyHeld('Z'));
  KeyUpDown(XK_z, false);
  SettleUntil([] { return !IsKeyHeld('Z'); });
  EXPECT_FALSE(IsKeyHeld('Z'));
}

} // namespace
} // namespace tav

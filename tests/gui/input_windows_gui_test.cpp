// The camera and USB gamepad windows on the real wx back end: the red box dragged with the
// mouse is the movement a running program's CAMERA CHANGE measures; a toggle button of the
// pad interrupts only through the program's mask; the keys pressed in Tavrino's windows
// reach the held-keys table whichever gadget has the focus.
#include <X11/keysym.h>

#include <string>
#include <vector>

#include "desktop_fixture.h"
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

// ---------------------------------------------------------------------------------------
// Held keys on a desktop with a window manager: a focused chooser, slider or open menu
// takes the key events, and the held keys are seen all the same.

class HeldKeysGui : public DesktopTavrinoTest {
protected:
  void TearDown() override {
    if (RunState != kStopped) Menu(MenuIdStop);
    SettleUntil([] { return RunState == kStopped; });
    DesktopTavrinoTest::TearDown();
  }
  static Text LastLine() {
    return ConsoleLineCount() > 0 ? ConsoleLineText(ConsoleLineCount() - 1) : Text();
  }
  // The program's last line: the pad's buttons, KEYDOWN(7) and KEYDOWN(0).
  static bool Shows(const std::string& line) { return LastLine() == Utf8ToText(line); }
  static bool NoKeyHeld() {
    for (int key = 1; key < kVirtualKeyCount; ++key)
      if (IsKeyHeld(key)) return false;
    return true;
  }
};

TEST_F(HeldKeysGui, HeldKeysAreSeenWhateverHasTheFocus) {
  BoardName = u"PicoMiteRP2040USB"; // what IsUsbBoard reads
  // As a game reads them: the pad's buttons, the modifier keys and the count of keys held,
  // a line for each change.
  Run(u"DO\n  b = DEVICE(GAMEPAD 3, B) : m = KEYDOWN(7) : n = KEYDOWN(0)\n"
      u"  IF b <> lb OR m <> lm OR n <> ln OR t = 0 THEN PRINT STR$(b) + \",\" + STR$(m) + "
      u"\",\" + STR$(n) : lb = b : lm = m : ln = n : t = 1\n"
      u"  PAUSE 10\nLOOP\n");
  ASSERT_TRUE(SettleUntil([] { return IsWindowVisible(WindowGamepad) && Shows("0,0,0"); }));
  ShowDisplayWindow(1);
  for (int i = 0; i < CountGadgetItems(GadgetDisplayPanel); ++i)
    if (GetGadgetItemText(GadgetDisplayPanel, i) == u"ILI9341") SetGadgetState(GadgetDisplayPanel, i);
  HandleEvent(test::GadgetEvent(GadgetDisplayPanel, EventType::Change));
  ASSERT_TRUE(SettleUntil([] { return OnScreen(WindowDisplay) && OnScreen(WindowGamepad); }));

  // Z presses the pad's A (8192) while the pad's window or the Display is active; KEYDOWN
  // sees it in any of Tavrino's windows. Each kind of gadget has the focus in turn.
  struct Focus {
    int Window, Gadget;
    const char* Kind;
  };
  const Focus places[] = {
      {WindowGamepad, GadgetGamepadChannel, "the pad's Channel chooser"},
      {WindowGamepad, GadgetGamepadType, "the pad's type chooser"},
      {WindowGamepad, GadgetGamepadAxisSliderBase, "the pad's LX slider"},
      {WindowGamepad, GadgetGamepadPlugged, "the pad's Plugged in box"},
      {WindowGamepad, GadgetGamepadButtonFirst + 3, "the pad's Select button"},
      {WindowDisplay, GadgetDisplayPanel, "the Display's Panel chooser"},
      {WindowDisplay, GadgetDisplayOrientation, "the Display's orientation chooser"},
      {WindowPicoPicture, GadgetBoardButton, "the Pico window's board chooser"},
  };
  for (const Focus& f : places) {
    SCOPED_TRACE(f.Kind);
    const bool padKeys = f.Window == WindowGamepad || f.Window == WindowDisplay;
    SetActiveGadget(f.Gadget);
    ASSERT_TRUE(SettleUntil(
        [&] { return HasKeyboard(f.Window) && GetActiveGadget() == f.Gadget; }))
        << "the gadget did not get the keyboard";
    ASSERT_TRUE(KeyUpDown(XK_z, true)) << "no X display with the XTEST extension";
    EXPECT_TRUE(SettleUntil([&] { return Shows(padKeys ? "8192,0,1" : "0,0,1"); }))
        << "Z held: " << TextToUtf8(LastLine());
    EXPECT_TRUE(IsKeyHeld('Z'));
    KeyUpDown(XK_z, false);
    EXPECT_TRUE(SettleUntil([] { return Shows("0,0,0") && !IsKeyHeld('Z'); }))
        << "Z let go: " << TextToUtf8(LastLine());
  }

  // The modifier keys, one at a time: each has its own bit of KEYDOWN(7) and no code.
  SetActiveGadget(GadgetGamepadChannel);
  ASSERT_TRUE(SettleUntil([] { return HasKeyboard(WindowGamepad); }));
  const struct {
    unsigned long Key;
    int Bit;
    const char* Name;
  } modifiers[] = {{XK_Control_L, 1, "left Ctrl"},    {XK_Shift_L, 2, "left Shift"},
                   {XK_Alt_L, 4, "left Alt"},         {XK_Super_L, 8, "left Windows"},
                   {XK_Control_R, 16, "right Ctrl"},  {XK_Shift_R, 32, "right Shift"},
                   {XK_Alt_R, 64, "right Alt"},       {XK_Super_R, 128, "right Windows"}};
  for (const auto& m : modifiers) {
    SCOPED_TRACE(m.Name);
    ASSERT_TRUE(KeyUpDown(m.Key, true)) << "the keyboard has no such key";
    EXPECT_TRUE(SettleUntil([&] { return Shows("0," + std::to_string(m.Bit) + ",0"); }))
        << TextToUtf8(LastLine());
    KeyUpDown(m.Key, false);
    EXPECT_TRUE(SettleUntil([] { return Shows("0,0,0"); })) << TextToUtf8(LastLine());
  }

  // Esc that closes a menu is let go as well: nothing stays held.
  ActivateTitled(kMainTitle, false);
  ASSERT_TRUE(SettleUntil([] { return HasKeyboard(WindowMain); }));
  const UiRect main = WindowFrame(kMainTitle);
  const int fileX = main.X + 20, fileY = main.Y + 30;
  ASSERT_TRUE(SettleUntil([&] { return TopWindowTitleAt(fileX, fileY).rfind(kMainTitle, 0) == 0; }))
      << TopWindowTitleAt(fileX, fileY) << " covers the menu bar";
  bool open = false;
  for (int64_t end = NowMs() + 60000; !open && NowMs() < end;) {
    ClickScreen(fileX, fileY);
    open = SettleUntil(MenuShown, 5000);
  }
  ASSERT_TRUE(open) << "the File menu did not open";
  PressChord({XK_Escape});
  ASSERT_TRUE(SettleUntil([] { return !MenuShown(); })) << "Esc left the menu open";
  SettleRounds(5);
  EXPECT_TRUE(NoKeyHeld());
  EXPECT_TRUE(Shows("0,0,0")) << TextToUtf8(LastLine());
  EXPECT_NE(RunState, kStopped);
}

} // namespace
} // namespace tav

// The tool windows' buttons under a window manager: a real click is one key press, and the
// focus coming back to the button as the user switches windows presses nothing more.
#include <X11/keysym.h>

#include "desktop_fixture.h"

#include <atomic>
#include <functional>
#include <thread>

#include "core/board_commands.h"
#include "hardware/buses.h"
#include "hardware/gamepad.h"
#include "shell/console.h"

namespace tav {
namespace {

class OneClickGui : public DesktopTavrinoTest {
protected:
  // Moves the focus to another window and back to the one holding gadget, twice.
  static void SwitchAwayAndBackTwice(int gadget) {
    const int window = GadgetWindow(gadget);
    for (int i = 0; i < 2; ++i) {
      ActivateWindow(WindowMain);
      SettleUntil([] { return HasKeyboard(WindowMain); });
      ActivateWindow(window);
      SetActiveGadget(gadget);
      SettleUntil([=] { return HasKeyboard(window) && GetActiveGadget() == gadget; });
    }
  }
  // The gadget's window is on the screen and on top at the gadget's centre: a click there
  // reaches it.
  static bool ClickReaches(int gadget) {
    const UiRect at = GadgetScreenRect(gadget);
    return at.Width > 0 && TopWindowTitleAt(at.X + at.Width / 2, at.Y + at.Height / 2) ==
                               TextToUtf8(GetWindowTitle(GadgetWindow(gadget)));
  }
  static int CountConsoleLines(const Text& line) {
    FlushConsoleOutput();
    int n = 0;
    for (int i = 0; i < ConsoleLineCount(); ++i) n += ConsoleLineText(i) == line;
    return n;
  }
  static int CountActivityLines(const Text& part) {
    int n = 0;
    for (int i = 0; i < CountGadgetItems(GadgetActivityLog); ++i)
      n += GetGadgetItemText(GadgetActivityLog, i).find(part) != Text::npos;
    return n;
  }
};

struct OneKeyCase {
  const char* name;
  const char16_t* program;
  std::function<void()> show; // shows the window while the program runs
  int gadget;
  std::function<int()> count; // the keys or actions seen so far
};

TEST_F(OneClickGui, OneClickOneKeyOnEveryToolWindowButton) {
  BoardName = u"PicoMiteRP2040USB"; // a board with USB gamepads
  const OneKeyCase cases[] = {
      {"keypad #",
       u"KEYPAD k, Kp, GP0, GP1, GP2, GP3, GP4, GP5, GP6\nDO : PAUSE 20 : LOOP\n"
       u"SUB Kp\n  PRINT \"KEY\"; k\nEND SUB\n",
       [] { Menu(MenuIdWindowKeypad); }, GadgetKeypadKeyBase + 14,
       [] { return CountConsoleLines(u"KEY 11"); }},
      {"IR remote VOL+",
       u"SETPIN GP3, IR\nIR Dev, Key, Heard\nDO : PAUSE 20 : LOOP\n"
       u"SUB Heard\n  PRINT \"IR\"; Key\nEND SUB\n",
       [] { Menu(MenuIdViewIrRemote); }, GadgetIrKeyBase + 7,
       [] {
         const Text log = GetGadgetText(GadgetIrLog);
         int received = 0;
         for (size_t at = log.find(u"key 21"); at != Text::npos; at = log.find(u"key 21", at + 1))
           ++received;
         return std::max(received, CountConsoleLines(u"IR 21"));
       }},
      {"I2C master write",
       u"I2C SLAVE OPEN &H30, Asked, Got\nDO : PAUSE 20 : LOOP\n"
       u"SUB Got\n  I2C SLAVE READ 8, b$, n\n  PRINT \"got\"; n\nEND SUB\nSUB Asked\nEND SUB\n",
       [] { ShowI2cMasterWindow(); }, GadgetI2cMasterWrite,
       [] { return CountConsoleLines(u"got 2"); }},
      {"gamepad plugged in",
       u"GAMEPAD INTERRUPT ENABLE 3, Pad, &B10000\nDO : PAUSE 20 : LOOP\nSUB Pad\nEND SUB\n",
       [] { ShowGamepadWindowNow(); }, GadgetGamepadPlugged,
       [] { return CountActivityLines(u"USB gamepad on channel 3"); }},
  };
  for (const OneKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.program);
    ASSERT_TRUE(RunMainLoopUntil([] { return RunState != kStopped; }, 60000));
    const int gadget = c.gadget;
    const auto shown = [gadget] {
      return GadgetExists(gadget) && IsWindowVisible(GadgetWindow(gadget));
    };
    if (!shown()) c.show();
    ASSERT_TRUE(RunMainLoopUntil(shown, 60000));
    if (c.gadget == GadgetI2cMasterWrite) SetGadgetText(GadgetI2cMasterWriteData, u"7, 8");
    ASSERT_TRUE(SettleUntil([gadget] { return ClickReaches(gadget); }));
    const int before = c.count();
    const UiRect at = GadgetScreenRect(c.gadget);
    ASSERT_TRUE(ClickScreen(at.X + at.Width / 2, at.Y + at.Height / 2))
        << "no X display with the XTEST extension";
    ASSERT_TRUE(RunMainLoopUntil([&] { return c.count() > before; }, 60000));
    SwitchAwayAndBackTwice(c.gadget);
    // A press the focus made has reached the program after a few rounds of its loop; a
    // short pump more gives a late one its chance.
    SettleRounds(3);
    Settle(200);
    EXPECT_EQ(c.count(), before + 1);
    Menu(MenuIdStop);
    ASSERT_TRUE(RunMainLoopUntil([] { return RunState == kStopped; }, 60000));
  }

  // The board button's pop-up opens on a click only: the focus landing on the button opens
  // nothing (a pop-up would hold the loop until Escape closes it).
  ASSERT_TRUE(GadgetExists(GadgetBoardButton));
  std::atomic<bool> done{false}, escaped{false};
  std::thread watchdog([&] {
    for (int64_t end = NowMs() + 60000; !done && NowMs() < end;) SleepMs(50);
    for (; !done; SleepMs(500)) escaped = PressChord({XK_Escape});
  });
  ActivateWindow(WindowPicoPicture);
  SwitchAwayAndBackTwice(GadgetBoardButton);
  Settle(300); // a pump only: a pop-up the focus opened late would show in it
  done = true;
  watchdog.join();
  EXPECT_FALSE(escaped) << "the board menu opened on a focus change";
}

} // namespace
} // namespace tav

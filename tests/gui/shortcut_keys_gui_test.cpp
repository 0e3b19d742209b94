// Keyboard shortcuts on the real wx back end: each window's table works whatever gadget of
// the window has the keyboard focus, and a key that the window's table does not list does
// nothing there, also when another window (the main window, the console's owner) lists it.
#include <X11/keysym.h>

#include <string>
#include <vector>

#include "gui_fixture.h"
#include "editor/find_replace.h"
#include "shell/main_window.h"

namespace tav {
namespace {

class ShortcutKeysGui : public GuiTavrinoTest {
protected:
  void SetUp() override {
    // A question nobody answers would hold the test (a check that finds faults).
    SetMessageDialogPolicy({true, DialogAnswerChoice::FirstButton});
    GuiTavrinoTest::SetUp();
  }
  // The keysyms of a chord: Shift or Control with the key.
  static std::vector<unsigned long> Chord(int key) {
    std::vector<unsigned long> keys;
    if (key & KeyShift)
      keys.push_back(XK_Shift_L);
    if (key & KeyControl)
      keys.push_back(XK_Control_L);
    const int plain = key & ~(KeyShift | KeyControl);
    if (plain >= KeyF1 && plain <= KeyF12)
      keys.push_back(XK_F1 + unsigned(plain - KeyF1));
    else if (plain == KeyReturn)
      keys.push_back(XK_Return);
    else if (plain == KeyEscape)
      keys.push_back(XK_Escape);
    else
      keys.push_back(XK_a + unsigned(plain - 'A'));
    return keys;
  }

  // Gives the gadget the keyboard focus with its window active and the pointer on it (with
  // no window manager the keys go to the window under the pointer).
  static bool FocusGadget(int gadget) {
    const int window = GadgetWindow(gadget);
    if (window != WindowMain && !IsWindowShown(window))
      return false;
    ActivateWindow(window);
    int x = 0, y = 0;
    if (!SettleUntil([&] { return UncoveredPoint(gadget, x, y); }))
      return false;
    MovePointer(x, y);
    SetActiveGadget(gadget);
    const auto holds = [gadget, window] {
      return HasKeyboard(window) && GetActiveWindow() == window && GetActiveGadget() == gadget;
    };
    // Held still after every event queued meanwhile has been handled.
    const bool focused = SettleUntil(holds) && SettleUntilHandled() && SettleUntil(holds);
    if (!focused)
      std::fprintf(stderr, "focus: keyboard %d active window %d gadget %d\n",
                   int(HasKeyboard(window)), GetActiveWindow(), GetActiveGadget());
    return focused;
  }

  // Presses the key, then a probe key that the window lists (its menu event comes after
  // the key's, if the key gave one): the menu ids that reached HandleEvent, in order,
  // without the probe's.
  static std::vector<int> MenuIdsOfKey(int key, int probeKey, int probeId) {
    std::vector<int> ids;
    PressChord(Chord(key));
    PressChord(Chord(probeKey));
    const bool probed = SettleUntil([&] {
      if (MainLoop.Event.Kind == EventKind::Menu) {
        if (MainLoop.Event.MenuId == probeId)
          return true;
        ids.push_back(MainLoop.Event.MenuId);
        MainLoop.Event = WindowEvent();
      }
      return false;
    });
    MainLoop.Event = WindowEvent();
    if (!probed)
      ids.push_back(-1); // the probe never came: the window did not get the keys
    return ids;
  }
};

std::string Describe(const std::vector<int>& ids) {
  std::string s = "{";
  for (int id : ids)
    s += " " + std::to_string(id);
  return s + " }";
}

TEST_F(ShortcutKeysGui, ShortcutsWorkWhereverTheFocusIs) {
  // A program held at a pause: the console's input box takes the focus then, and every key
  // of the table has something to do (stepping goes on round the loop).
  SetEditorText(u"DO\n  x = x + 1\n  x = x + 1\n  x = x + 1\nLOOP\n");
  Menu(MenuIdStep);
  ASSERT_TRUE(SettleUntil([] { return RunState != kStopped && Paused; }));
  ShowConsoleWindow(1);
  ShowPopOutWindow(WindowCommand, 1);
  OpenFindReplaceWindow();
  ShowSerialTerminalWindow(1);
  // Every window on the screen first: one shown later takes the keyboard as it comes up.
  ASSERT_TRUE(SettleUntil([] {
    for (int w : {WindowMain, WindowConsole, WindowCommand, WindowFindReplace,
                  WindowSerialTerminal})
      if (!OnScreen(w))
        return false;
    return true;
  }));
  SettleUntilHandled();
  constexpr int kNone = 0;
  // The probe is Pause (nothing while the program is paused); Find / Replace's is Find
  // Next, the Serial Terminal's Enter (Send, nothing with an empty box). Check and Deploy
  // do nothing while a program runs either: their keys are seen arriving.
  const struct Row {
    const char* What;
    int Gadget, Key, Id;
  } rows[] = {
      {"main, code editor: F11 steps", GadgetCodeEditor, KeyF11, MenuIdStepF11},
      {"main, variables list: F11 steps", GadgetVariablesList, KeyF11, MenuIdStepF11},
      {"main, pins list: F11 steps", GadgetPinsList, KeyF11, MenuIdStepF11},
      {"main, pins list: Shift+F10 skips", GadgetPinsList, KeyShift | KeyF10, MenuIdSkipLine},
      {"main, variables list: F2 deploys", GadgetVariablesList, KeyF2, MenuIdDeploy},
      {"console input: F7 steps", GadgetConsoleInput, KeyF7, MenuIdStep},
      {"console input: F8 traces", GadgetConsoleInput, KeyF8, MenuIdTrace},
      {"console input: F2 deploys", GadgetConsoleInput, KeyF2, MenuIdDeploy},
      {"console input: Ctrl+F7 checks", GadgetConsoleInput, KeyControl | KeyF7, MenuIdCheck},
      {"console input: Ctrl+D is not the console's", GadgetConsoleInput, KeyControl | 'D', kNone},
      {"console input: F11 steps", GadgetConsoleInput, KeyF11, MenuIdStepF11},
      // The box's own context menu comes up (the toolkit's key for it); no line is skipped.
      {"console input: Shift+F10 is not the console's", GadgetConsoleInput, KeyShift | KeyF10,
       kNone},
      {"command box: F11 steps", GadgetCommandBox, KeyF11, MenuIdStepF11},
      {"command box: Shift+F10 skips", GadgetCommandBox, KeyShift | KeyF10, MenuIdSkipLine},
      {"command box: F2 is not the pop-out's", GadgetCommandBox, KeyF2, kNone},
      {"find text: F5 is not Find's", GadgetFindText, KeyF5, kNone},
      {"find text: F8 is not Find's", GadgetFindText, KeyF8, kNone},
      {"serial send box: F7 is not the terminal's", GadgetSerialSendText, KeyF7, kNone},
      {"serial send box: Shift+F5 stops (the last row)", GadgetSerialSendText,
       KeyShift | KeyF5, MenuIdStop},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.What);
    // Held at a pause again where a skipped line ended the program.
    if (RunState == kStopped) {
      Menu(MenuIdStep);
      ASSERT_TRUE(SettleUntil([] { return RunState != kStopped && Paused; }));
      SettleUntilHandled();
    }
    ASSERT_TRUE(FocusGadget(row.Gadget));
    int probeKey = KeyF6, probeId = MenuIdPause;
    if (GadgetWindow(row.Gadget) == WindowFindReplace)
      probeKey = KeyF3, probeId = MenuIdFindNext;
    if (GadgetWindow(row.Gadget) == WindowSerialTerminal)
      probeKey = KeyReturn, probeId = MenuIdSerialEnter;
    // Neither key reaching the window (a window shown earlier took the keyboard as it came
    // up) says nothing of the shortcuts: the focus is given again and the keys pressed again.
    std::vector<int> ids = MenuIdsOfKey(row.Key, probeKey, probeId);
    for (int again = 0; again < 3 && ids == std::vector<int>{-1}; ++again) {
      ASSERT_TRUE(FocusGadget(row.Gadget));
      ids = MenuIdsOfKey(row.Key, probeKey, probeId);
    }
    const std::vector<int> want = row.Id == kNone ? std::vector<int>{} : std::vector<int>{row.Id};
    EXPECT_EQ(ids, want) << Describe(ids);
    if (MenuShown()) {
      PressChord({XK_Escape});
      ASSERT_TRUE(SettleUntil([] { return !MenuShown(); }));
    }
  }
}

} // namespace
} // namespace tav

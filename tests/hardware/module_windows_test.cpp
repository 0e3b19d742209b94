// The module switchboard: the Modules dialog's choices show and hide the modules'
// windows, and the on-top flag of a tool window reaches the window and its box.
#include <gtest/gtest.h>

#include "core/ids.h"
#include "core/settings_record.h"
#include "hardware/hardware.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/windows.h"

using namespace tav;

namespace {

class ModuleWindows : public ::testing::Test {
protected:
  void SetUp() override {
    HeadlessResetUi();
    saved = Settings.Program;
    Settings.Program.ModulesTicked.fill(false);
    ASSERT_GE(OpenWindow(WindowMain, 0, 0, 800, 600, u"main", 0), 0);
    BuildToolWindow(WindowPulseDistance);
    BuildToolWindow(WindowKeypad);
    PulseDistanceShown = 0;
  }
  void TearDown() override {
    Settings.Program = saved;
    HeadlessResetUi();
  }
  // Window 31 as it opens: one box per module, ticked as ModulesTicked; then the user
  // sets the box of module to state.
  static void OpenDialogAndSet(int module, bool state) {
    ASSERT_GE(OpenWindow(WindowModules, 0, 0, 200, 300, u"Modules", 0), 0);
    for (int m = 1; m <= ModuleCount; ++m) {
      CreateGadget(GadgetKind::CheckBox, GadgetModuleBoxBase + m, GadgetParent(WindowModules), 0,
                   20 * m, 180, 20, u"module");
      SetGadgetState(GadgetModuleBoxBase + m, Settings.Program.ModulesTicked[m] ? 1 : 0);
    }
    SetGadgetState(GadgetModuleBoxBase + module, state ? 1 : 0);
  }
  ProgramSettings saved;
};

} // namespace

TEST_F(ModuleWindows, DialogChoicesShowAndHideTheChangedModulesOnly) {
  OpenDialogAndSet(ModulePulseDistance, true);
  ApplyModuleChoices();
  EXPECT_TRUE(Settings.Program.ModulesTicked[ModulePulseDistance]);
  EXPECT_TRUE(IsWindowVisible(WindowPulseDistance));
  EXPECT_EQ(PulseDistanceShown, 1);
  EXPECT_FALSE(WindowExists(WindowModules)); // the dialog closes

  // The keypad's window was hidden by hand while its module stays ticked: the dialog
  // leaves it hidden as long as its box is not changed.
  OpenDialogAndSet(ModuleKeypad, true);
  ApplyModuleChoices();
  EXPECT_TRUE(IsWindowVisible(WindowKeypad));
  ShowKeypadWindow(0);
  OpenDialogAndSet(ModulePulseDistance, false);
  ApplyModuleChoices();
  EXPECT_FALSE(Settings.Program.ModulesTicked[ModulePulseDistance]);
  EXPECT_FALSE(IsWindowVisible(WindowPulseDistance));
  EXPECT_EQ(PulseDistanceShown, 0);
  EXPECT_TRUE(Settings.Program.ModulesTicked[ModuleKeypad]);
  EXPECT_FALSE(IsWindowVisible(WindowKeypad));
  ApplyModuleChoices(); // no dialog: nothing
}

TEST_F(ModuleWindows, OnTopFlagReachesWindowAndBox) {
  Settings.Program.ToolWindowOnTop[6] = true;
  ApplyModuleWindowOnTop(6);
  EXPECT_TRUE(GetWindowStayOnTop(WindowPulseDistance));
  EXPECT_EQ(GetGadgetState(GadgetPulseOnTop), 1);
  Settings.Program.ToolWindowOnTop[6] = false;
  ApplyModuleWindowOnTop(6);
  EXPECT_FALSE(GetWindowStayOnTop(WindowPulseDistance));
  EXPECT_EQ(GetGadgetState(GadgetPulseOnTop), 0);
}

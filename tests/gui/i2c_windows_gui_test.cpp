// The I2C Devices window and the I2C master window on the real wx back end: adding a
// device at "70" lists &H70, a register changed by a double-click is what I2C READ
// returns, and the master window's Write raises the program's receive SUB.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/clock.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "editor/code_editor.h"
#include "hardware/buses.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"

namespace tav {
namespace {

bool ConsoleHolds(const Text& line) {
  for (int i = 0; i < ConsoleLineCount(); ++i)
    if (ConsoleLineText(i) == line) return true;
  return false;
}

class I2cWindowsGui : public ::testing::Test {
protected:
  void SetUp() override {
    Folder = std::filesystem::path(::testing::TempDir()) /
             ("tav_gui_i2c_" + std::to_string(::getpid()));
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder / "config");
    ::setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
    ASSERT_EQ(StartTavrino(StartOptions{}), 0);
    Settle(200);
  }
  void TearDown() override {
    RunExitSequence();
    const int64_t end = NowMs() + 100;
    while (NowMs() < end) WaitWindowEvent(10);
    std::filesystem::remove_all(Folder);
  }
  static void Settle(int ms) { RunMainLoopUntil([] { return false; }, ms); }
  static void Run(const Text& program) {
    SetEditorText(program);
    WindowEvent run;
    run.Kind = EventKind::Menu;
    run.Window = WindowMain;
    run.MenuId = MenuIdRun;
    HandleEvent(run);
  }
  std::filesystem::path Folder;
};

TEST_F(I2cWindowsGui, AddedDeviceAndEditedRegisterReachTheProgram) {
  WindowEvent show;
  show.Kind = EventKind::Menu;
  show.Window = WindowMain;
  show.MenuId = MenuIdViewI2cDevices;
  HandleEvent(show);
  Settle(100);
  ASSERT_TRUE(IsWindowVisible(WindowI2cDevices));
  ASSERT_EQ(CountGadgetItems(GadgetI2cDeviceList), 2); // the default bus

  QueueRequesterAnswer({RequesterKind::Input, false, u"70"});
  QueueRequesterAnswer({RequesterKind::Input, false, u"4"});
  WindowEvent add;
  add.Kind = EventKind::Menu;
  add.Window = WindowI2cDevices;
  add.MenuId = MenuIdI2cAddGeneric;
  HandleEvent(add);
  Settle(100);
  ASSERT_EQ(CountGadgetItems(GadgetI2cDeviceList), 3);
  EXPECT_EQ(GetGadgetItemText(GadgetI2cDeviceList, 2, 0), u"&H70");
  ASSERT_EQ(CountGadgetItems(GadgetI2cRegisterList), 4);

  SetGadgetState(GadgetI2cRegisterList, 2);
  QueueRequesterAnswer({RequesterKind::Input, false, u"&H2A"});
  WindowEvent twice;
  twice.Kind = EventKind::Gadget;
  twice.Window = WindowI2cDevices;
  twice.Gadget = GadgetI2cRegisterList;
  twice.Type = EventType::LeftDoubleClick;
  PostEvent(twice);
  Settle(100);
  EXPECT_EQ(GetGadgetItemText(GadgetI2cRegisterList, 2, 1), u"&H2A");

  Run(u"I2C OPEN 100, 100\nI2C WRITE &H70, 0, 1, 2\nI2C READ &H70, 0, 1, v\nPRINT \"read\"; v\n");
  ASSERT_TRUE(RunMainLoopUntil([] { return RunState == kStopped; }, 3000));
  EXPECT_TRUE(ConsoleHolds(u"read 42"));
  Settle(400); // timer 2 redraws the log
  const int lines = CountGadgetItems(GadgetI2cBusLog);
  ASSERT_GE(lines, 2);
  EXPECT_EQ(GetGadgetItemText(GadgetI2cBusLog, lines - 1), u"I2C:  START  &H70 R  ACK  2A  STOP");
}

TEST_F(I2cWindowsGui, MasterWriteRaisesTheReceiveSub) {
  Run(u"I2C SLAVE OPEN &H30, Asked, Got\nDO : LOOP UNTIL done\n"
      u"SUB Got\n  I2C SLAVE READ 8, b$, n\n  PRINT \"got\"; n; ASC(b$)\n  done = 1\nEND SUB\n"
      u"SUB Asked\nEND SUB\n");
  ASSERT_TRUE(RunMainLoopUntil([] { return WindowExists(WindowI2cMaster) &&
                                            IsWindowVisible(WindowI2cMaster); },
                               3000));
  SetGadgetText(GadgetI2cMasterWriteData, u"7, 8");
  SimulateGadgetClick(GadgetI2cMasterWrite);
  ASSERT_TRUE(RunMainLoopUntil([] { return RunState == kStopped; }, 3000));
  EXPECT_TRUE(ConsoleHolds(u"got 2 7"));
  const int rows = CountGadgetItems(GadgetI2cMasterList);
  ASSERT_GE(rows, 2);
  EXPECT_TRUE(GetGadgetItemText(GadgetI2cMasterList, rows - 1).ends_with(u"Master wrote 07 08"));
  // The end of the run hides the master window.
  EXPECT_FALSE(IsWindowVisible(WindowI2cMaster));
}

} // namespace
} // namespace tav

// The I2C Devices window and the I2C master window on the real wx back end: adding a
// device at "70" lists &H70, a register changed by a double-click is what I2C READ
// returns, and the master window's Write raises the program's receive SUB.
#include "gui_fixture.h"

#include "hardware/buses.h"

namespace tav {
namespace {

using I2cWindowsGui = GuiTavrinoTest;

TEST_F(I2cWindowsGui, AddedDeviceAndEditedRegisterReachTheProgram) {
  Menu(MenuIdViewI2cDevices);
  SettleUntil([] { return IsWindowVisible(WindowI2cDevices); });
  ASSERT_TRUE(IsWindowVisible(WindowI2cDevices));
  ASSERT_EQ(CountGadgetItems(GadgetI2cDeviceList), 2); // the default bus

  QueueRequesterAnswer({RequesterKind::Input, false, u"70"});
  QueueRequesterAnswer({RequesterKind::Input, false, u"4"});
  Menu(MenuIdI2cAddGeneric, WindowI2cDevices);
  SettleUntil([] { return CountGadgetItems(GadgetI2cDeviceList) == 3; });
  ASSERT_EQ(CountGadgetItems(GadgetI2cDeviceList), 3);
  EXPECT_EQ(GetGadgetItemText(GadgetI2cDeviceList, 2, 0), u"&H70");
  ASSERT_EQ(CountGadgetItems(GadgetI2cRegisterList), 4);

  SetGadgetState(GadgetI2cRegisterList, 2);
  QueueRequesterAnswer({RequesterKind::Input, false, u"&H2A"});
  PostEvent(test::GadgetEvent(GadgetI2cRegisterList, EventType::LeftDoubleClick));
  SettleUntil([] { return GetGadgetItemText(GadgetI2cRegisterList, 2, 1) == u"&H2A"; });
  EXPECT_EQ(GetGadgetItemText(GadgetI2cRegisterList, 2, 1), u"&H2A");

  Run(u"I2C OPEN 100, 100\nI2C WRITE &H70, 0, 1, 2\nI2C READ &H70, 0, 1, v\nPRINT \"read\"; v\n");
  ASSERT_TRUE(SettleUntil([] { return RunState == kStopped; }));
  EXPECT_TRUE(ConsoleHolds(u"read 42"));
  SettleUntil([] { // timer 2 redraws the log
    const int lines = CountGadgetItems(GadgetI2cBusLog);
    return lines >= 2 && GetGadgetItemText(GadgetI2cBusLog, lines - 1) ==
                             u"I2C:  START  &H70 R  ACK  2A  STOP";
  });
  const int lines = CountGadgetItems(GadgetI2cBusLog);
  ASSERT_GE(lines, 2);
  EXPECT_EQ(GetGadgetItemText(GadgetI2cBusLog, lines - 1), u"I2C:  START  &H70 R  ACK  2A  STOP");
}

TEST_F(I2cWindowsGui, MasterWriteRaisesTheReceiveSub) {
  Run(u"I2C SLAVE OPEN &H30, Asked, Got\nDO : LOOP UNTIL done\n"
      u"SUB Got\n  I2C SLAVE READ 8, b$, n\n  PRINT \"got\"; n; ASC(b$)\n  done = 1\nEND SUB\n"
      u"SUB Asked\nEND SUB\n");
  ASSERT_TRUE(SettleUntil(
      [] { return WindowExists(WindowI2cMaster) && IsWindowVisible(WindowI2cMaster); }));
  SetGadgetText(GadgetI2cMasterWriteData, u"7, 8");
  SimulateGadgetClick(GadgetI2cMasterWrite);
  ASSERT_TRUE(SettleUntil([] { return RunState == kStopped; }));
  EXPECT_TRUE(ConsoleHolds(u"got 2 7"));
  const int rows = CountGadgetItems(GadgetI2cMasterList);
  ASSERT_GE(rows, 2);
  EXPECT_TRUE(GetGadgetItemText(GadgetI2cMasterList, rows - 1).ends_with(u"Master wrote 07 08"));
  // The end of the run hides the master window.
  EXPECT_FALSE(IsWindowVisible(WindowI2cMaster));
}

// Labels show their text as written: the "&" of a hex number is shown once, not doubled.
TEST_F(I2cWindowsGui, I2cWindowsShowOneAmpersand) {
  Menu(MenuIdViewI2cDevices);
  ASSERT_TRUE(WaitFor([] {
    return GetGadgetText(GadgetI2cDeviceInfo).starts_with(u"DS3231 clock at");
  })); // the default bus, its first device selected
  EXPECT_EQ(GetGadgetText(GadgetI2cDeviceInfo), u"DS3231 clock at &H68   -   pointer &H00");
  for (int label : {GadgetI2cDeviceInfo, GadgetI2cTemperatureLabel, GadgetI2cClockLabel,
                    GadgetI2cInputsLabel})
    EXPECT_EQ(GetGadgetText(label).find(u"&&"), Text::npos) << label;

  Run(u"I2C SLAVE OPEN &H30, Asked, Got\nDO : LOOP\nSUB Got\nEND SUB\nSUB Asked\nEND SUB\n");
  ASSERT_TRUE(WaitFor([] { return WindowExists(WindowI2cMaster) && IsWindowVisible(WindowI2cMaster); }));
  EXPECT_EQ(GetGadgetText(GadgetI2cMasterLabel),
            u"The program is I2C slave &H30. Bytes: decimal, &H.. or 0x.., with commas. Left box "
            u"below: how many to read");
}

} // namespace
} // namespace tav

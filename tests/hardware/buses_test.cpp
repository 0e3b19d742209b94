// The simulated buses: each I2C device type's write and read rules, the DS3231 clock, the
// device table in the settings file, the I2C Devices and I2C master windows as the user
// plays them, the 1-Wire sensor's CRC and SEARCH ROM, and TEMPR's resolutions.
#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/host.h"
#include "core/ids.h"
#include "core/ini_file.h"
#include "core/run_state.h"
#include "hardware/buses.h"
#include "hardware/hardware.h"
#include "interpreter/arrays.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/variables.h"
#include "language/simulated_clock.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/event_dispatch.h"
#include "shell/windows.h"
#include "support/statement.h"
#include "support/events.h"

using namespace tav;

namespace {

Text Exec(const char16_t* statement) { return test::StatementMessage(statement); }

double Number(const char16_t* expression) {
  Exec((Text(u"result = ") + expression).c_str());
  const Variable* v = FindVariable(u"RESULT");
  return v ? v->number : -999;
}

// 2024-03-01 09:05:00 as a local date-time.
int64_t Moment(int64_t year, int64_t month, int64_t day, int64_t h, int64_t m, int64_t s) {
  DateFields f;
  f.year = year, f.month = month, f.day = day, f.hour = h, f.minute = m, f.second = s;
  return MakeDateTime(f);
}

std::vector<uint8_t> Read(int address, int count) {
  std::vector<uint8_t> bytes;
  I2cBusRead(address, count, bytes);
  return bytes;
}

Text LastDialog;

class Buses : public ::testing::Test {
protected:
  void SetUp() override {
    SetLocalClockForTests(Moment(2026, 6, 15, 12, 0, 0));
    ClockOffsetSeconds = 0;
    ResetVariables(false);
    ResetPinModel();
    SetDefaultI2cDevices();
    ResetBusesForRun();
    ResetOnewire();
    ResetI2cSlave();
    Ds18b20Temperature = 21.5;
    Ds18b20NoSensor = 0;
    LastDialog.clear();
    SavedDialog = Host.MessageDialog;
    Host.MessageDialog = [](const Text&, const Text& text, int) {
      LastDialog = text;
      return 0;
    };
  }
  void TearDown() override {
    Host.MessageDialog = SavedDialog;
    SetLocalClockForTests(-1);
    ClockOffsetSeconds = 0;
  }
  static void AddDevice(int type, int address, int size) {
    InitI2cDevice(I2cDevices[I2cDeviceCount++], type, address, size);
  }
  int (*SavedDialog)(const Text&, const Text&, int) = nullptr;
};

// Each device type's rules, written through the bus and read back through it.
TEST_F(Buses, DeviceTypesReadWhatTheirRulesSay) {
  AddDevice(kI2cPcf8574, 0x20, 3);
  AddDevice(kI2c24c32, 0x50, 4096);
  AddDevice(kI2cGeneric, 0x40, 16);
  struct Case {
    const char* what;
    int address;
    std::vector<uint8_t> write;
    std::vector<uint8_t> expected; // read after the write
  } cases[] = {
      {"LM75 at 22.5 C, three bytes repeat the MSB", 0x48, {0}, {0x16, 0x80, 0x16}},
      {"LM75 Tos written as a word", 0x48, {3, 0x55, 0x80}, {0x55, 0x80}},
      {"LM75 configuration byte", 0x48, {1, 0x06}, {0x06, 0x06}},
      {"PCF8574 outputs low pins", 0x20, {0x0F}, {0x0F}},
      {"24C32 runs on across the top", 0x50, {0x0F, 0xFF, 1, 2}, {}},
      {"generic pointer modulo its size", 0x40, {20, 9}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(I2cBusWrite(c.address, c.write), 1) << c.what;
    if (c.address == 0x48) I2cBusWrite(0x48, {c.write[0]}); // the pointer again
    if (!c.expected.empty()) {
      EXPECT_EQ(Read(c.address, int(c.expected.size())), c.expected) << c.what;
    }
  }
  const I2cDevice& eeprom = I2cDevices[FindI2cDevice(0x50)];
  EXPECT_EQ(eeprom.memory[0xFFF], 1);
  EXPECT_EQ(eeprom.memory[0], 2);
  I2cDevice& generic = I2cDevices[FindI2cDevice(0x40)];
  EXPECT_EQ(generic.memory[4], 9);
  I2cBusWrite(0x40, {15});
  EXPECT_EQ(Read(0x40, 2), (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(generic.pointer, 1); // 15 -> 0 -> 1

  // PCF8574: a pin held low from outside reads low while the output is high.
  I2cDevice& pcf = I2cDevices[FindI2cDevice(0x20)];
  pcf.inputs = 0xFE;
  I2cBusWrite(0x20, {0xFF});
  EXPECT_EQ(Read(0x20, 1), std::vector<uint8_t>{0xFE});

  // LM75 temperatures round half away from zero to half degrees.
  I2cDevice& lm75 = I2cDevices[FindI2cDevice(0x48)];
  I2cBusWrite(0x48, {0});
  for (auto [t, hi, lo] : {std::tuple{25.0, 0x19, 0x00}, {25.25, 0x19, 0x80}, {-0.5, 0xFF, 0x80}}) {
    lm75.temperature = t;
    EXPECT_EQ(Read(0x48, 2), (std::vector<uint8_t>{uint8_t(hi), uint8_t(lo)})) << t;
  }

  // Nobody at the address: no acknowledge, nothing read, nothing changed.
  const auto before = eeprom.memory;
  std::vector<uint8_t> bytes{9};
  EXPECT_EQ(I2cBusWrite(0x51, {0, 0, 7}), 0);
  EXPECT_EQ(I2cBusRead(0x51, 2, bytes), 0);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(eeprom.memory, before);
}

// The DS3231 runs on the PC clock plus its offset; BCD writes set it, impossible dates
// leave it alone, and the temperature registers count quarter degrees.
TEST_F(Buses, Ds3231KeepsTimeAndRefusesImpossibleDates) {
  const int64_t start = Moment(2026, 6, 15, 12, 0, 0);
  I2cBusWrite(0x68, {0, 0x30, 0x59, 0x23, 0x01, 0x31, 0x12, 0x24}); // 31-12-2024 23:59:30
  I2cBusWrite(0x68, {0});
  EXPECT_EQ(Read(0x68, 7), (std::vector<uint8_t>{0x30, 0x59, 0x23, 3, 0x31, 0x12, 0x24}))
      << "day of week: Tuesday is 3";
  SetLocalClockForTests(start + 60);
  I2cBusWrite(0x68, {0});
  EXPECT_EQ(Read(0x68, 7), (std::vector<uint8_t>{0x30, 0x00, 0x00, 4, 0x01, 0x01, 0x25}));

  I2cDevice& rtc = I2cDevices[0];
  I2cBusWrite(0x68, {4, 0x31}); // 31 January
  const int64_t offset = rtc.clockOffset;
  for (std::vector<uint8_t> bad : {std::vector<uint8_t>{5, 0x02},       // 31 February
                                   std::vector<uint8_t>{0, 0x5A},       // a nibble above 9
                                   std::vector<uint8_t>{2, 0x24}}) {    // hour 24
    I2cBusWrite(0x68, bad);
    EXPECT_EQ(rtc.clockOffset, offset);
  }
  I2cBusWrite(0x68, {17, 0x19, 0x40});
  EXPECT_DOUBLE_EQ(rtc.temperature, 25.25);
  rtc.temperature = -0.25;
  I2cBusWrite(0x68, {17});
  EXPECT_EQ(Read(0x68, 2), (std::vector<uint8_t>{0xFF, 0xC0}));
}

// RTC GETTIME makes TIME$ and DATE$ follow the chip; without a DS3231 one is added at
// &H68, and a device of another type there stops it.
TEST_F(Buses, RtcAddsAClockOnlyWhereTheAddressIsFree) {
  EXPECT_EQ(Exec(u"RTC SETTIME \"01/03/24 09:05:00\""), u"");
  EXPECT_EQ(Exec(u"RTC GETTIME"), u"");
  EXPECT_EQ(FormatClockDateTime(SimulatedNow()), u"01-03-2024 09:05:00");

  I2cDeviceCount = 0;
  ClockOffsetSeconds = 3600;
  EXPECT_EQ(Exec(u"RTC GETTIME"), u"");
  ASSERT_EQ(I2cDeviceCount, 1);
  EXPECT_EQ(I2cDevices[0].type, kI2cDs3231);
  EXPECT_EQ(I2cDevices[0].clockOffset, 3600); // the new chip starts with the program's time

  InitI2cDevice(I2cDevices[0], kI2cGeneric, 0x68, 8);
  EXPECT_EQ(Exec(u"RTC GETTIME"),
            u"RTC: no DS3231 on the I2C bus (add one in the I2C Devices window)");
  EXPECT_EQ(I2cDeviceCount, 1);
}

TEST_F(Buses, SettingsKeepTheBusAcrossARestart) {
  IniFile empty;
  I2cDeviceCount = 0;
  LoadI2cDeviceSettings(empty, false);
  ASSERT_EQ(I2cDeviceCount, 2);
  EXPECT_EQ(I2cDevices[0].address, 0x68);
  EXPECT_EQ(I2cDevices[1].type, kI2cLm75);

  AddDevice(kI2c24c32, 0x50, 4096);
  AddDevice(kI2cPcf8574, 0x20, 3);
  AddDevice(kI2cGeneric, 0x41, 3);
  I2cBusWrite(0x50, {0, 0x10, 0xAB, 0xCD});
  I2cBusWrite(0x20, {0x0F});
  I2cDevices[3].inputs = 0x7E;
  I2cDevices[1].temperature = -12.25;
  I2cDevices[0].clockOffset = -86400;
  I2cBusWrite(0x41, {1, 0x5A});
  IniFile file;
  SaveI2cDeviceSettings(file);
  EXPECT_EQ(*FindIniValue(file, u"I2CDevices", u"Dev0"), u"1,104,19,22.50,255,0,19200,20480,-86400");
  EXPECT_EQ(FindIniValue(file, u"I2CDevices", u"Mem0"), nullptr); // the clock lives in the offset
  EXPECT_EQ(*FindIniValue(file, u"I2CDevices", u"Mem4"), u"005A00");

  I2cDeviceCount = 0;
  LoadI2cDeviceSettings(file, true);
  ASSERT_EQ(I2cDeviceCount, 5);
  EXPECT_EQ(I2cDevices[2].memory[0x10], 0xAB);
  EXPECT_EQ(I2cDevices[2].memory[0x11], 0xCD);
  EXPECT_EQ(I2cDevices[2].memory[0x12], 0xFF);
  EXPECT_EQ(I2cDevices[3].inputs, 0x7E);
  EXPECT_EQ(I2cDevices[3].outputs, 0xFF); // outputs start high again
  EXPECT_DOUBLE_EQ(I2cDevices[1].temperature, -12.25);
  EXPECT_EQ(I2cDevices[0].clockOffset, -86400);
  EXPECT_EQ(I2cDevices[4].memory[1], 0x5A);

  // Damaged entries: an unknown type is a generic device of 1..256 registers, an address
  // no bus has is dropped, hex that is no hex reads 0, at most 16 devices load.
  IniFile bad = ParseIniText(u"[I2CDevices]\nCount=20\nDev0=9,16,999\nMem0=1GFF\nDev1=4,0\n"
                             u"Dev2=5,200,4\nDev3=2,x\nDev4=1,32,,abc\n");
  for (int i = 5; i < 20; ++i)
    bad.Groups[0].Keys.push_back({u"Dev" + Utf8ToText(std::to_string(i)), u"5,20,2"});
  LoadI2cDeviceSettings(bad, true);
  ASSERT_EQ(I2cDeviceCount, 13); // Dev0 to Dev15 only, three of them dropped
  EXPECT_EQ(I2cDevices[0].type, kI2cGeneric);
  EXPECT_EQ(I2cDevices[0].size, 256);
  EXPECT_EQ(I2cDevices[0].memory[0], 0);
  EXPECT_EQ(I2cDevices[0].memory[1], 0xFF);
  EXPECT_EQ(I2cDevices[1].address, 32); // Dev1, Dev2 and Dev3 were dropped
  EXPECT_EQ(I2cDevices[1].temperature, 0);

  LoadI2cDeviceSettings(ParseIniText(u"[I2CDevices]\nCount=0\n"), true);
  EXPECT_EQ(I2cDeviceCount, 0);
}

// The window as the user plays it: Add asks for the address (hex without a prefix), a
// double-click on a register changes what the program reads, Set clamps the temperature.
TEST_F(Buses, DevicesWindowAddsEditsAndRefuses) {
  HeadlessResetUi();
  ResetEventDispatch();
  ASSERT_GE(OpenWindow(WindowMain, 0, 0, 800, 600, u"main", 0), 0);
  BuildToolWindow(WindowI2cDevices);
  ShowI2cDevicesWindow(1);
  LayoutI2cDevicesWindow();
  ASSERT_EQ(CountGadgetItems(GadgetI2cDeviceList), 2);
  EXPECT_EQ(CountGadgetItems(GadgetI2cRegisterList), 19); // the DS3231 is selected

  auto menu = [](int id) { HandleEvent(test::MenuEvent(id, WindowI2cDevices)); };
  auto answer = [](const char16_t* text) {
    QueueRequesterAnswer({RequesterKind::Input, false, text});
  };
  answer(u"70");
  answer(u"8"); // the registers' question
  menu(MenuIdI2cAddGeneric);
  ASSERT_EQ(I2cDeviceCount, 3);
  EXPECT_EQ(GetGadgetItemText(GadgetI2cDeviceList, 2, 0), u"&H70");
  EXPECT_EQ(GetGadgetItemText(GadgetI2cDeviceList, 2, 1), u"Generic device");
  EXPECT_EQ(CountGadgetItems(GadgetI2cRegisterList), 8);
  EXPECT_EQ(GetGadgetItemText(GadgetI2cRegisterList, 3, 0), u"Register &H03");

  for (const char16_t* refused : {u"7", u"&H78", u"48"}) {
    answer(refused);
    menu(MenuIdI2cAddPcf8574);
    EXPECT_EQ(I2cDeviceCount, 3) << TextToUtf8(refused);
  }
  EXPECT_EQ(LastDialog, u"There is already a device at &H48.");

  // Register 3 of the new device, set by a double-click, is what I2C READ returns.
  SetGadgetState(GadgetI2cRegisterList, 3);
  answer(u"&B101");
  WindowEvent click;
  click.Kind = EventKind::Gadget;
  click.Window = WindowI2cDevices;
  click.Gadget = GadgetI2cRegisterList;
  click.Type = EventType::LeftDoubleClick;
  HandleEvent(click);
  EXPECT_EQ(GetGadgetItemText(GadgetI2cRegisterList, 3, 1), u"&H05");
  EXPECT_EQ(Exec(u"I2C OPEN 100"), u"");
  EXPECT_EQ(Exec(u"I2C WRITE &H70, 0, 1, 3"), u"");
  EXPECT_EQ(Exec(u"I2C READ &H70, 0, 1, v"), u"");
  EXPECT_EQ(Number(u"v"), 5);

  // The LM75's temperature box takes a comma and is kept within the sensor's range.
  SetGadgetState(GadgetI2cDeviceList, 1);
  click.Gadget = GadgetI2cDeviceList;
  click.Type = EventType::LeftClick;
  HandleEvent(click);
  SetGadgetText(GadgetI2cTemperature, u"200,5");
  menu(MenuIdI2cEnter);
  EXPECT_EQ(GetGadgetText(GadgetI2cTemperature), u"125.00");
  EXPECT_DOUBLE_EQ(I2cDevices[1].temperature, 125.0);
  RefreshI2cDevicesWindow();
  EXPECT_EQ(GetGadgetText(GadgetI2cDeviceInfo), u"LM75 temperature at &H48   -   reading 125.0 C");
  EXPECT_EQ(GetGadgetItemText(GadgetI2cRegisterList, 0, 1), u"&H7D00");

  // A program's transfer shows in the bus log.
  EXPECT_EQ(Exec(u"I2C CHECK &H11"), u"");
  const int lines = CountGadgetItems(GadgetI2cBusLog);
  EXPECT_EQ(GetGadgetItemText(GadgetI2cBusLog, lines - 1),
            u"I2C:  START  &H11 W  NACK (no device)  STOP");
  HeadlessResetUi();
}

// The master window: bytes typed in any of its notations reach SLAVE READ and raise the
// receive interrupt; Read asks the send routine for at least one byte.
TEST_F(Buses, MasterWindowFeedsTheSlave) {
  HeadlessResetUi();
  ASSERT_GE(OpenWindow(WindowMain, 0, 0, 800, 600, u"main", 0), 0);
  I2cMasterWriteRequest();
  EXPECT_EQ(I2cSlaveReceivePending, 0);
  I2cSlaveOpen = 1;
  I2cSlaveReceiveSub = u"GOT";
  I2cSlaveSendSub = u"ASKED";
  ShowI2cMasterWindow();
  ASSERT_TRUE(IsWindowVisible(WindowI2cMaster));
  SetGadgetText(GadgetI2cMasterWriteData, u"1 2 &H0A 0x10 300");
  SimulateGadgetClick(GadgetI2cMasterWrite);
  for (WindowEvent e = WaitWindowEvent(0); e.Kind != EventKind::None; e = WaitWindowEvent(0))
    HandleEvent(e);
  EXPECT_EQ(I2cSlaveRxBytes, (std::vector<uint8_t>{1, 2, 0x0A, 0x10, 0x2C}));
  EXPECT_EQ(I2cSlaveReceivePending, 1);
  const int last = CountGadgetItems(GadgetI2cMasterList) - 1;
  EXPECT_TRUE(GetGadgetItemText(GadgetI2cMasterList, last).ends_with(u"  Master wrote 01 02 0A 10 2C"));

  I2cSlaveReceivePending = 0;
  SetGadgetText(GadgetI2cMasterWriteData, u" , ");
  I2cMasterWriteRequest();
  EXPECT_EQ(I2cSlaveReceivePending, 0);
  for (const char16_t* count : {u"0", u"many"}) {
    SetGadgetText(GadgetI2cMasterReadCount, count);
    I2cMasterReadRequest();
    EXPECT_EQ(I2cMasterRequestCount, 1);
  }
  EXPECT_EQ(I2cSlaveSendPending, 1);

  EXPECT_EQ(Exec(u"I2C SLAVE READ 3, b$, n"), u"");
  EXPECT_EQ(Number(u"n"), 3);
  EXPECT_EQ(Number(u"LEN(b$) + ASC(MID$(b$, 3))"), 13);
  EXPECT_EQ(Exec(u"I2C SLAVE READ 8, b$"), u"Use I2C SLAVE READ max, buffer, received");
  EXPECT_EQ(I2cSlaveRxBytes.size(), 2u) << "a refused READ takes nothing";
  ResetI2cSlave();
  HeadlessResetUi();
}

TEST_F(Buses, DallasCrcAndTheSensorsRom) {
  const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(DallasCrc8(check, 9), 0xA1);
  // The scratchpad with its CRC checks to 0.
  EXPECT_EQ(Exec(u"ONEWIRE WRITE GP5, 1, 2, &HCC, &HBE"), u"");
  Exec(u"DIM s%(8)");
  EXPECT_EQ(Exec(u"ONEWIRE READ GP5, 0, 9, s%(0), s%(1), s%(2), s%(3), s%(4), s%(5), s%(6), "
                 u"s%(7), s%(8)"),
            u"");
  uint8_t pad[9];
  for (int i = 0; i < 9; ++i)
    pad[i] = uint8_t(FindRefAt(0, u"S%(" + Utf8ToText(std::to_string(i)) + u")", false).Number());
  EXPECT_EQ(DallasCrc8(pad, 9), 0);
  EXPECT_EQ(pad[0] + pad[1] * 256, 0x550); // 85 C before any CONVERT T
}

// SEARCH ROM bit by bit: each ROM bit and its complement; one wrong direction and the
// sensor answers 1, 1 to the end and is gone from MM.ONEWIRE.
TEST_F(Buses, SearchRomFollowsTheDirectionWritten) {
  for (int wrongAt : {-1, 20}) {
    OnewireBusReset(5);
    OnewireWriteByte(0xF0);
    for (int n = 0; n < 64; ++n) {
      const int bit = OnewireReadBit(), complement = OnewireReadBit();
      if (wrongAt < 0 || n <= wrongAt) {
        EXPECT_EQ(bit, Ds18b20RomBit(n)) << n;
        EXPECT_EQ(complement, 1 - bit) << n;
      } else {
        EXPECT_EQ(bit + complement, 2) << n;
      }
      OnewireWriteBit(n == wrongAt ? 1 - Ds18b20RomBit(n) : Ds18b20RomBit(n));
    }
    EXPECT_EQ(MmOnewire, wrongAt < 0 ? 1 : 0);
  }
  // The sensor taken away: no presence, idle bytes and bits.
  Ds18b20NoSensor = 1;
  EXPECT_EQ(Exec(u"ONEWIRE WRITE GP5, 1, 1, &H33"), u"");
  EXPECT_EQ(Exec(u"ONEWIRE READ GP5, 0, 1, a"), u"");
  EXPECT_EQ(Exec(u"ONEWIRE READ GP5, 4, 1, b"), u"");
  EXPECT_EQ(Number(u"a * 10 + b + MM.ONEWIRE"), 2551);
  EXPECT_EQ(Number(u"TEMPR(GP5)"), 1000);
}

TEST_F(Buses, TemprRoundsToThePrecisionOfItsConversion) {
  Ds18b20Temperature = 21.75;
  CommandBoxActive = 1; // no wait
  EXPECT_EQ(Number(u"TEMPR(GP5)"), 21.75);
  EXPECT_EQ(Exec(u"TEMPR START GP5, 0"), u"");
  EXPECT_EQ(Number(u"TEMPR(GP5)"), 22);
  EXPECT_EQ(Number(u"TEMPR(GP5)"), 21.75);
  Ds18b20Temperature = 21.56;
  EXPECT_EQ(Exec(u"TEMPR START GP5, 3, 10"), u"");
  EXPECT_EQ(Number(u"TEMPR(GP5)"), 21.5625);
  CommandBoxActive = 0;
  EXPECT_EQ(PinTable[5].PinOwner, u"DS18B20");

  // The DS18B20 window's slider sets the temperature in quarter degrees.
  HeadlessResetUi();
  ASSERT_GE(OpenWindow(WindowMain, 0, 0, 800, 600, u"main", 0), 0);
  BuildToolWindow(WindowDs18b20);
  SetGadgetState(GadgetDs18b20Slider, -3);
  WindowEvent e;
  e.Kind = EventKind::Gadget;
  e.Window = WindowDs18b20;
  e.Gadget = GadgetDs18b20Slider;
  e.Type = EventType::Change;
  HandleEvent(e);
  EXPECT_EQ(Ds18b20Temperature, -0.75);
  EXPECT_EQ(GetGadgetText(GadgetDs18b20Value), u"-0.75 \u00B0C");
  EXPECT_EQ(GetGadgetText(GadgetDs18b20LastReading), u"Last: TEMPR(GP5)");
  HeadlessResetUi();
}

} // namespace

// The kept pin OPTIONs: what ReportKeptOptions lists in the Activity log, and the pin
// reservations that ReclaimSystemPins makes of them after every pin reset.
#include <gtest/gtest.h>

#include <vector>

#include "core/host.h"
#include "core/settings_record.h"
#include "hardware/hardware.h"

using namespace tav;

namespace {

// Kept outside the fixture because Host.LogActivity is a plain function pointer, and a lambda
// converts to one only if it captures nothing.
std::vector<Text> Logged;

// Swaps the activity log for a list and starts from an empty board record; both are put back after
// each test.
class KeptOptions : public ::testing::Test {
protected:
  void SetUp() override {
    saved = Settings.Board;
    savedLog = Host.LogActivity;
    Host.LogActivity = [](const Text& line) { Logged.push_back(line); };
    Logged.clear();
    Settings.Board = BoardSettings{};
    // Must follow the change of Settings.Board, because the reset makes its reservations from that
    // record. TearDown keeps the same order.
    ResetPinModel();
  }
  void TearDown() override {
    Host.LogActivity = savedLog;
    Settings.Board = saved;
    ResetPinModel();
  }
  BoardSettings saved;
  void (*savedLog)(const Text&) = nullptr;
};

} // namespace

TEST_F(KeptOptions, LinesInOrderForEachKeptOption) {
  ReportKeptOptions();
  EXPECT_TRUE(Logged.empty()); // nothing kept: no line

  BoardSettings& b = Settings.Board;
  // GP0 is a real pin here, so 0 cannot stand for "no pin".
  b.GpsTxPin = 0, b.GpsRxPin = 1, b.GpsBaud = 9600;
  // The log line repeats the text, while the reservations come from the pin list, so a test needs
  // to fill in both.
  b.AudioOptionText = u"GP18, GP19", b.AudioPins = {18, 19};
  b.SystemI2cSda = 2, b.SystemI2cScl = 3;
  b.SystemSpiClk = 10, b.SystemSpiMosi = 11, b.SystemSpiMiso = 12;
  // Only the chip select is set, without a clock or data pins, which is why the line places the
  // card on the system SPI.
  b.SdCardCsPin = 22;
  ReportKeptOptions();
  const std::vector<Text> expected = {
      u"OPTION GPS GP0, GP1, 9600 (kept, as on a real Pico)",
      u"OPTION AUDIO GP18, GP19 (kept, as on a real Pico)",
      u"OPTION SYSTEM I2C GP2, GP3 (kept, as on a real Pico)",
      u"OPTION SYSTEM SPI GP10, GP11, GP12 (kept)",
      u"OPTION SDCARD GP22 (kept, on the system SPI): drive B: is the Drive B folder"};
  // Comparing whole vectors also fixes the order of the lines and rules out extra ones.
  EXPECT_EQ(Logged, expected);

  const struct {
    int gp;
    const char16_t* owner;
  } owners[] = {{0, u"GPS TX"},     {1, u"GPS RX"},      {2, u"SYSI2C SDA"}, {3, u"SYSI2C SCL"},
                {10, u"SYSSPI CLK"}, {11, u"SYSSPI MOSI"}, {12, u"SYSSPI MISO"}, {18, u"AUDIO L"},
                {19, u"AUDIO R"},   {22, u"SD CS"}};
  // No pin reset was called since the options were set, so ReportKeptOptions itself has to bring
  // the reservations up to date.
  for (const auto& o : owners) {
    EXPECT_EQ(PinTable[o.gp].PinMode, kPinOwned) << o.gp;
    EXPECT_EQ(PinTable[o.gp].PinOwner, o.owner) << o.gp;
  }

  // The SD card on pins of its own, the others gone: its pins only, and the freed ones off.
  b = BoardSettings{};
  b.SdCardCsPin = 22, b.SdCardClk = 14, b.SdCardMosi = 15, b.SdCardMiso = 16;
  Logged.clear();
  ReportKeptOptions();
  ASSERT_EQ(Logged.size(), 1u);
  EXPECT_EQ(Logged[0], u"OPTION SDCARD GP22, GP14, GP15, GP16 (kept): drive B: is the Drive B folder");
  EXPECT_EQ(PinTable[14].PinOwner, u"SD CLK");
  // GP2 and GP18 belonged to options that are now gone, so a new report must release old pins as
  // well as claim new ones.
  EXPECT_EQ(PinTable[2].PinMode, kPinOff);
  EXPECT_TRUE(PinTable[2].PinOwner.empty());
  EXPECT_EQ(PinTable[18].PinMode, kPinOff);
  EXPECT_TRUE(GpsOptionText.empty());
}

TEST_F(KeptOptions, ReservationsSurviveThePinReset) {
  Settings.Board.SystemI2cSda = 4, Settings.Board.SystemI2cScl = 5;
  // Stands for a pin the program had set up: the reset must clear it, yet keep the two reserved
  // ones.
  PinTable[6].PinMode = kPinDigitalOut;
  ResetPinModel(); // as before every RUN
  EXPECT_EQ(PinTable[4].PinOwner, u"SYSI2C SDA");
  EXPECT_EQ(PinTable[5].PinOwner, u"SYSI2C SCL");
  EXPECT_EQ(PinTable[6].PinMode, kPinOff);
  EXPECT_EQ(SystemI2cBusName(), u"I2C");
  // On the Pico, GP4 and GP5 belong to the first I2C controller, GP2 and GP3 to the second. The
  // name follows the setting at once, without another pin reset.
  Settings.Board.SystemI2cSda = 2;
  EXPECT_EQ(SystemI2cBusName(), u"I2C2");
}

// WS2812 strings as the window shows them (rows, white level, unlit LEDs, redraw only on
// change, cleared by a run) and what BITSTREAM and DEVICE write to the Activity log.
#include <gtest/gtest.h>

#include <vector>

#include "core/host.h"
#include "core/ids.h"
#include "display/display.h"
#include "hardware/device_statement.h"
#include "hardware/hardware.h"
#include "hardware/ws2812.h"
#include "interpreter/variables.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/windows.h"
#include "support/statement.h"

using namespace tav;

namespace {

std::vector<Text> Logged;

Text Exec(const char16_t* statement) { return test::StatementMessage(statement); }

class Ws2812Device : public ::testing::Test {
protected:
  void SetUp() override {
    if (BuiltinFonts[1].width == 0) BuildFontGlyphs();
    HeadlessResetUi();
    ASSERT_GE(OpenWindow(WindowMain, 0, 0, 800, 600, u"main", 0), 0);
    BuildToolWindow(WindowWs2812);
    ResetVariables(false);
    ResetPinModel();
    ClearWs2812Strings();
    Logged.clear();
    savedLog = Host.LogActivity;
    Host.LogActivity = [](const Text& line) { Logged.push_back(line); };
    Exec(u"SETPIN GP0, DOUT");
    Exec(u"SETPIN GP2, DOUT");
  }
  void TearDown() override {
    Host.LogActivity = savedLog;
    Ws2812Shown = 0;
    HeadlessResetUi();
  }
  static uint32_t Canvas(int x, int y) {
    return ImagePixel(GetGadgetImage(GadgetWs2812Canvas), x, y) & 0xFFFFFF;
  }
  // The centre of LED k of the first string (canvas pixels).
  static uint32_t LedCentre(int k) { return Canvas(30 * (k % 16) + 27, 4 + 24 + 30 * (k / 16) + 15); }
  void (*savedLog)(const Text&) = nullptr;
};

} // namespace

TEST_F(Ws2812Device, SeventeenLedsMakeTwoRowsAndTheWindowFitsThem) {
  ShowWs2812Window(1);
  EXPECT_EQ(WindowWidth(WindowWs2812), 600); // no strings yet
  EXPECT_EQ(WindowHeight(WindowWs2812), 88);
  Exec(u"DIM c%(16)");
  Exec(u"c%(0) = &HFF0000");
  Exec(u"c%(15) = &H00FF00");
  Exec(u"c%(16) = &H0000FF");
  ASSERT_EQ(Exec(u"WS2812 B, GP0, 17, c%()"), u"");
  EXPECT_EQ(WindowWidth(WindowWs2812), 30 * 16 + 24);
  EXPECT_EQ(WindowHeight(WindowWs2812), 24 + 30 * 2 + 40);
  EXPECT_EQ(GadgetHeight(GadgetWs2812Canvas), 24 + 30 * 2 + 40 - 28);
  EXPECT_EQ(LedCentre(0), 0xFF0000u);
  EXPECT_EQ(LedCentre(1), 0x3C3C42u);  // unlit
  EXPECT_EQ(LedCentre(15), 0x00FF00u); // end of the first row
  EXPECT_EQ(LedCentre(16), 0x0000FFu); // alone on the second row, first column
  EXPECT_EQ(Canvas(30 + 27, 4 + 24 + 30 + 15), 0x1C1C20u); // nothing beside it
  EXPECT_EQ(Canvas(27 - 12, 4 + 24 + 15), 0x6E6E78u);      // the rim of LED 0
  EXPECT_EQ(PinListsText(), u"0B:FF0000,0,0,0,0,0,0,0,0,0,0,0,0,0,0,FF00,FF,|");
}

TEST_F(Ws2812Device, WhiteLevelIsAddedForTypeWAndLabelsWidenTheWindow) {
  ShowWs2812Window(1);
  Exec(u"DIM c%(2)");
  Exec(u"c%(0) = &H40000000");
  Exec(u"c%(1) = &HFFF00010");
  Exec(u"c%(2) = &H1FF000000");
  PinTable[2].PinName = u"A_VERY_LONG_NAME_FOR_THE_LED_STRING_PIN_HERE";
  ASSERT_EQ(Exec(u"WS2812 W, GP2, 3, c%()"), u"");
  EXPECT_EQ(LedCentre(0), 0x404040u);
  EXPECT_EQ(LedCentre(1), 0xFFFFFFu); // capped at 255
  EXPECT_EQ(Ws2812Colours[2][2], 0xFF000000u); // only the low 32 bits are kept
  const Text label = u"A_VERY_LONG_NAME_FOR_THE_LED_STRING_PIN_HERE (GP2):  3 LEDs, type W";
  EXPECT_EQ(WindowWidth(WindowWs2812), int(label.size()) * 8 + 30);
}

TEST_F(Ws2812Device, SameColoursDrawOnceAndARunEmptiesTheWindow) {
  ShowWs2812Window(1);
  ASSERT_EQ(Exec(u"WS2812 B, GP0, 1, &HFF0000"), u"");
  SetGadgetImage(GadgetWs2812Canvas, MakeImage(10, 10, 0x123456)); // marks a redraw
  ASSERT_EQ(Exec(u"WS2812 B, GP0, 1, &HFF0000"), u"");
  EXPECT_EQ(Canvas(0, 0), 0x123456u);
  ASSERT_EQ(Exec(u"WS2812 B, GP0, 1, &HFF0001"), u"");
  EXPECT_EQ(LedCentre(0), 0xFF0001u);
  // A failed statement leaves the string as it was.
  EXPECT_NE(Exec(u"WS2812 B, GP0, 1, 5, 6"), u"");
  EXPECT_EQ(Ws2812LedCount[0], 1);
  EXPECT_EQ(PinListsText(), u"0B:FF0001,|");
  ClearWs2812Strings(); // as every RUN does
  EXPECT_EQ(PinListsText(), u"");
  EXPECT_EQ(Ws2812Colours[0][0], 0xFF0001u); // kept, not shown
  EXPECT_EQ(WindowWidth(WindowWs2812), 600);
}

TEST_F(Ws2812Device, BitstreamAndSerialOutWriteTheActivityLog) {
  Exec(u"DIM t(2)");
  Exec(u"t(0) = 10");
  Exec(u"t(1) = 20");
  Exec(u"t(2) = 30.5");
  ASSERT_EQ(Exec(u"BITSTREAM GP5, 3, t()"), u"");
  EXPECT_EQ(PinTable[5].PinLevel, 1);
  ASSERT_EQ(Exec(u"BITSTREAM GP5, 2, t()"), u"");
  EXPECT_EQ(PinTable[5].PinLevel, 1);
  EXPECT_NE(Exec(u"BITSTREAM GP5, 4, t()"), u""); // no log, no change
  ASSERT_EQ(Exec(u"DEVICE SERIALOUT GP3, 9600, a$ + ("), u"");
  ASSERT_EQ(Exec(u"bitbang serialtx  GP3 , 1200 "), u"");
  const std::vector<Text> expected = {u"BITSTREAM GP5: 3 changes, 60.5 us",
                                      u"BITSTREAM GP5: 2 changes, 30.0 us",
                                      u"DEVICE SERIALOUT GP3, 9600, a$ + ( (sent nowhere)",
                                      u"DEVICE SERIALTX GP3 , 1200 (sent nowhere)"};
  EXPECT_EQ(Logged, expected);
}

TEST_F(Ws2812Device, DeviceLcdAndKeypadReachTheirHandlers) {
  // The character LCD's own statement answers first.
  EXPECT_EQ(Exec(u"DEVICE LCD INIT GP1, GP2"), u"Use LCD INIT d4, d5, d6, d7, rs, en");
  const auto savedLcd = DeviceLcdHandler;
  const auto savedKeypad = DeviceKeypadHandler;
  static Text seen;
  DeviceLcdHandler = [](std::u16string_view keyword, std::u16string_view rest) {
    seen = Text(keyword) + u"|" + Text(rest);
  };
  DeviceKeypadHandler = [](std::u16string_view rest) { seen = u"KEYPAD|" + Text(rest); };
  EXPECT_EQ(Exec(u"DEVICE LCD INIT GP1, GP2"), u"");
  EXPECT_EQ(seen, u"LCD|INIT GP1, GP2");
  EXPECT_EQ(Exec(u"DEVICE KEYPAD CLOSE"), u"");
  EXPECT_EQ(seen, u"KEYPAD|CLOSE");
  DeviceLcdHandler = savedLcd;
  DeviceKeypadHandler = savedKeypad;
}

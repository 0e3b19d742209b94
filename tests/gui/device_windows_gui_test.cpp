// The device windows on the real wx back end: after a program lights a string of
// seventeen WS2812 LEDs their window shows the two rows exactly as drawn, and a new run
// empties it; the GPS window, built on its first show, gives the values typed and Set (or
// Enter) to the receiver a program reads.
#include "gui_fixture.h"

#include "core/settings_record.h"
#include "hardware/gps.h"
#include "hardware/ws2812.h"

namespace tav {
namespace {

class DeviceWindowsGui : public GuiTavrinoTest {
protected:
  // Runs the program to its end, then waits until the LED window is width x height and
  // shows the picture the engine drew.
  static void RunUntilShown(const char16_t* program, int width, int height) {
    RunToEnd(program);
    SettleUntil([=] {
      return WindowWidth(WindowWs2812) == width && WindowHeight(WindowWs2812) == height &&
             Mismatches(CaptureWindowImage(WindowWs2812)) == 0;
    });
  }
  // Pixels of the window's canvas area that differ from the picture the engine drew.
  static int CanvasMismatches(const char* name) {
    const Image shown = CaptureWindowImage(WindowWs2812);
    MaybeSave(shown, name);
    return Mismatches(shown);
  }
  static int Mismatches(const Image& shown) {
    return PixelsUnlikeCanvas(shown, GadgetWs2812Canvas, 28);
  }
};

TEST_F(DeviceWindowsGui, SeventeenLedsShowAsTwoRowsPixelForPixel) {
  Menu(MenuIdViewWs2812);
  SettleUntil([] { return IsWindowVisible(WindowWs2812); });
  ASSERT_TRUE(IsWindowVisible(WindowWs2812));
  RunUntilShown(u"SETPIN GP0, DOUT\nDIM c%(16)\n"
                u"FOR i = 0 TO 16 : c%(i) = RGB(i * 15, 255 - i * 15, 40) : NEXT\n"
                u"WS2812 B, GP0, 17, c%()\n",
                504, 124);
  EXPECT_EQ(WindowWidth(WindowWs2812), 504);
  EXPECT_EQ(WindowHeight(WindowWs2812), 124);
  const Image drawn = GetGadgetImage(GadgetWs2812Canvas);
  EXPECT_EQ(ImagePixel(drawn, 27, 4 + 24 + 30 + 15) & 0xFFFFFF, 0xF00F28u); // LED 16, row 2
  EXPECT_EQ(CanvasMismatches("ws2812_17"), 0);

  RunUntilShown(u"PRINT 1\n", 600, 88); // a new run forgets the strings
  EXPECT_EQ(WindowWidth(WindowWs2812), 600);
  EXPECT_EQ(WindowHeight(WindowWs2812), 88);
  EXPECT_EQ(CanvasMismatches("ws2812_empty"), 0);
}

TEST_F(DeviceWindowsGui, SetGivesTheTypedPlaceToTheProgram) {
  Menu(MenuIdWindowGps);
  SettleUntil([] { return IsWindowVisible(WindowGps); });
  ASSERT_TRUE(IsWindowVisible(WindowGps));
  SetGadgetText(GadgetGpsLatitude, u"-33.856784");
  SetGadgetText(GadgetGpsLongitude, u"151.215297");
  SimulateGadgetClick(GadgetGpsSet);
  SettleUntil([] { return Settings.Board.GpsLatitude == -33.856784; });
  EXPECT_EQ(Settings.Board.GpsLatitude, -33.856784);
  RunToEnd(u"OPEN \"COM1:9600\" AS GPS, 10\nPRINT GPS(LATITUDE); GPS(LONGITUDE)\n");
  SettleUntil([] { return ConsoleHolds(u"-33.856784 151.215297"); });
  EXPECT_EQ(ConsoleLineText(ConsoleLineCount() - 1), u"-33.856784 151.215297");
  MaybeSave(CaptureWindowImage(WindowGps), "gps");
  Menu(MenuIdGpsEnter); // Enter in the window: the same as Set
  SettleUntil([] { return Settings.Board.GpsLongitude == 151.215297; });
  EXPECT_EQ(Settings.Board.GpsLongitude, 151.215297);
}

} // namespace
} // namespace tav

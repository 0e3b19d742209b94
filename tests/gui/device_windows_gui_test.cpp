// The device windows on the real wx back end: after a program lights a string of
// seventeen WS2812 LEDs their window shows the two rows exactly as drawn, and a new run
// empties it; the GPS window, built on its first show, gives the values typed and Set (or
// Enter) to the receiver a program reads.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/clock.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "editor/code_editor.h"
#include "core/settings_record.h"
#include "hardware/gps.h"
#include "hardware/ws2812.h"
#include "shell/console.h"
#include "platform/ui/ui.h"
#include "shell/event_dispatch.h"

namespace tav {
namespace {

class DeviceWindowsGui : public ::testing::Test {
protected:
  void SetUp() override {
    Folder = std::filesystem::path(::testing::TempDir()) /
             ("tav_gui_devices_" + std::to_string(::getpid()));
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
  static void Menu(int id) {
    WindowEvent e;
    e.Kind = EventKind::Menu;
    e.Window = WindowMain;
    e.MenuId = id;
    HandleEvent(e);
  }
  static void Run(const char16_t* program) {
    SetEditorText(program);
    Menu(MenuIdRun);
    RunMainLoopUntil([] { return RunState == kStopped; }, 5000);
    Settle(300);
  }
  // A picture of the window for a person to look at, when TAV_SCREENSHOT_DIR is set.
  static void MaybeSave(const Image& image, const char* name) {
    const char* dir = std::getenv("TAV_SCREENSHOT_DIR");
    if (!dir) return;
    FILE* f = std::fopen((std::string(dir) + "/" + name + ".ppm").c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6 %d %d 255\n", image.Width, image.Height);
    for (uint32_t p : image.Pixels) {
      const unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
      std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
  }
  // Pixels of the window's canvas area that differ from the picture the engine drew.
  static int CanvasMismatches(const char* name) {
    const Image shown = CaptureWindowImage(WindowWs2812);
    const Image drawn = GetGadgetImage(GadgetWs2812Canvas);
    MaybeSave(shown, name);
    if (shown.Width != drawn.Width || shown.Height != drawn.Height + 28) return -1;
    int differ = 0;
    for (int y = 0; y < drawn.Height; ++y)
      for (int x = 0; x < drawn.Width; ++x)
        if ((ImagePixel(shown, x, y + 28) & 0xFFFFFF) != (ImagePixel(drawn, x, y) & 0xFFFFFF))
          ++differ;
    return differ;
  }
  std::filesystem::path Folder;
};

TEST_F(DeviceWindowsGui, SeventeenLedsShowAsTwoRowsPixelForPixel) {
  Menu(MenuIdViewWs2812);
  Settle(200);
  ASSERT_TRUE(IsWindowVisible(WindowWs2812));
  Run(u"SETPIN GP0, DOUT\nDIM c%(16)\nFOR i = 0 TO 16 : c%(i) = RGB(i * 15, 255 - i * 15, 40) : NEXT\n"
      u"WS2812 B, GP0, 17, c%()\n");
  EXPECT_EQ(WindowWidth(WindowWs2812), 504);
  EXPECT_EQ(WindowHeight(WindowWs2812), 124);
  const Image drawn = GetGadgetImage(GadgetWs2812Canvas);
  EXPECT_EQ(ImagePixel(drawn, 27, 4 + 24 + 30 + 15) & 0xFFFFFF, 0xF00F28u); // LED 16, row 2
  EXPECT_EQ(CanvasMismatches("ws2812_17"), 0);

  Run(u"PRINT 1\n"); // a new run forgets the strings
  EXPECT_EQ(WindowWidth(WindowWs2812), 600);
  EXPECT_EQ(WindowHeight(WindowWs2812), 88);
  EXPECT_EQ(CanvasMismatches("ws2812_empty"), 0);
}

TEST_F(DeviceWindowsGui, SetGivesTheTypedPlaceToTheProgram) {
  Menu(MenuIdWindowGps);
  Settle(200);
  ASSERT_TRUE(IsWindowVisible(WindowGps));
  SetGadgetText(GadgetGpsLatitude, u"-33.856784");
  SetGadgetText(GadgetGpsLongitude, u"151.215297");
  SimulateGadgetClick(GadgetGpsSet);
  Settle(100);
  EXPECT_EQ(Settings.Board.GpsLatitude, -33.856784);
  Run(u"OPEN \"COM1:9600\" AS GPS, 10\nPRINT GPS(LATITUDE); GPS(LONGITUDE)\n");
  EXPECT_EQ(ConsoleLineText(ConsoleLineCount() - 1), u"-33.856784 151.215297");
  MaybeSave(CaptureWindowImage(WindowGps), "gps");
  Menu(MenuIdGpsEnter); // Enter in the window: the same as Set
  Settle(100);
  EXPECT_EQ(Settings.Board.GpsLongitude, 151.215297);
}

} // namespace
} // namespace tav

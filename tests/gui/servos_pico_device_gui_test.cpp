// On the real wx back end: five servos drawn as two rows of dials in a 1200 x 408 Servos
// window, shown exactly as drawn; the Pico Device window through UPDATE FIRMWARE and
// Reset, its buttons typing their commands into the console.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/clock.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "core/settings_record.h"
#include "editor/code_editor.h"
#include "hardware/servos.h"
#include "interpreter/run_glue.h"
#include "language/drives.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"

namespace tav {
namespace {

class ServosPicoDeviceGui : public ::testing::Test {
protected:
  void SetUp() override {
    Folder = std::filesystem::path(::testing::TempDir()) /
             ("tav_gui_servos_pico_" + std::to_string(::getpid()));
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
  std::filesystem::path Folder;
};

TEST_F(ServosPicoDeviceGui, FiveServosShowAsTwoRowsPixelForPixel) {
  Menu(MenuIdViewServos);
  Settle(200);
  ASSERT_TRUE(IsWindowVisible(WindowServos));
  EXPECT_EQ(WindowWidth(WindowServos), 530); // no servos yet: the hint
  MaybeSave(CaptureWindowImage(WindowServos), "servos_empty");
  Run(u"SETPIN GP0, PWM : SETPIN GP1, PWM : SETPIN GP2, PWM\n"
      u"SETPIN GP3, PWM : SETPIN GP4, PWM\n"
      u"SERVO 0, -120, 120\nSERVO 1, 0, 60\nSERVO 2, -45\n");
  EXPECT_EQ(WindowWidth(WindowServos), 1200);
  EXPECT_EQ(WindowHeight(WindowServos), 408);
  ResizeWindow(WindowServos, 0, 0, UiKeep, UiKeep); // all of it on the screen
  Settle(300);
  const Image shown = CaptureWindowImage(WindowServos);
  const Image drawn = GetGadgetImage(GadgetServoCanvas);
  MaybeSave(shown, "servos_5");
  ASSERT_EQ(drawn.Width, 1200);
  ASSERT_EQ(drawn.Height, 380);
  ASSERT_EQ(shown.Width, drawn.Width);
  ASSERT_EQ(shown.Height, drawn.Height + 28);
  int differ = 0;
  for (int y = 0; y < drawn.Height; ++y)
    for (int x = 0; x < drawn.Width; ++x)
      if ((ImagePixel(shown, x, y + 28) & 0xFFFFFF) != (ImagePixel(drawn, x, y) & 0xFFFFFF))
        ++differ;
  EXPECT_EQ(differ, 0);
}

TEST_F(ServosPicoDeviceGui, UpdateFirmwareAndResetFromThePicoDeviceWindow) {
  std::filesystem::create_directories(Folder / "A" / "games");
  std::ofstream(Folder / "A" / "blink.bas") << "SETPIN GP25, DOUT\r\n";
  DriveARoot = Utf8ToText((Folder / "A").string() + "/");
  Menu(MenuIdViewPicoDevice);
  Settle(200);
  ASSERT_TRUE(IsWindowVisible(WindowPicoDevice));
  EXPECT_EQ(CountGadgetItems(GadgetDriveAList), 2);
  Run(u"PRINT \"ready\"\n");
  SetGadgetState(GadgetFlashSlotList, 0);
  SimulateGadgetClick(GadgetSlotSave);
  Settle(300);
  EXPECT_EQ(ConsoleLines().back(), u"> FLASH SAVE 1");
  EXPECT_EQ(GetGadgetItemText(GadgetFlashSlotList, 0, 1), u"PRINT \"ready\"");
  MaybeSave(CaptureWindowImage(WindowPicoDevice), "pico_device_files");
  ClearConsole();
  SimulateGadgetClick(GadgetPicoUpdateFirmware);
  Settle(300);
  EXPECT_EQ(ConsoleLines(),
            (std::vector<Text>{u"> UPDATE FIRMWARE",
                               u"The Pico restarts in BOOTSEL mode (firmware update): MMBasic is "
                               u"not running.",
                               u"Use Copy UF2 File or Reset in the Pico Device window."}));
  EXPECT_EQ(GetGadgetText(GadgetPicoBoardInfo),
            u"BOOTSEL mode: the RPI-RP2 drive waits for a .uf2 file");
  EXPECT_EQ(GetGadgetText(GadgetPicoUpdateFirmware), u"Copy UF2 File...");
  MaybeSave(CaptureWindowImage(WindowPicoDevice), "pico_device_bootsel");

  SimulateGadgetClick(GadgetPicoReset);
  Settle(300);
  EXPECT_EQ(BootselMode, 0);
  EXPECT_EQ(GetGadgetText(GadgetPicoUpdateFirmware), u"Update Firmware (BOOTSEL)");
  EXPECT_EQ(GetGadgetText(GadgetPicoBoardInfo),
            Settings.Board.FirmwareBanner + u"     OPTION AUTORUN " +
                Settings.Board.AutorunSetting);
  EXPECT_EQ(ConsoleLines().front(), Settings.Board.FirmwareBanner + u"  (simulated by Tavrino)");
  MaybeSave(CaptureWindowImage(WindowPicoDevice), "pico_device");
}

} // namespace
} // namespace tav

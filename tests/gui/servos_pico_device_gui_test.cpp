// On the real wx back end: five servos drawn as two rows of dials in a 1200 x 408 Servos
// window, shown exactly as drawn; the Pico Device window through UPDATE FIRMWARE and
// Reset, its buttons typing their commands into the console.
#include "gui_fixture.h"

#include <fstream>

#include "core/settings_record.h"
#include "hardware/servos.h"
#include "interpreter/run_glue.h"
#include "language/drives.h"

namespace tav {
namespace {

class ServosPicoDeviceGui : public GuiTavrinoTest {
protected:
  // Runs the program to its end, then lets the windows catch up.
  static void Run(const char16_t* program) {
    RunToEnd(program);
    Settle(300);
  }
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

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

// Both tests drive the windows through menu and button ids and then wait with SettleUntil. Its
// result is mostly ignored: after a time-out the checks that follow fail and show the value that
// was really there.
class ServosPicoDeviceGui : public GuiTavrinoTest {
protected:
  // Pixels of the servo window's canvas area that differ from the picture drawn; -1 when
  // the sizes differ.
  static int CanvasMismatches(const Image& shown) {
    // 28 is the part of the window's height above the canvas: a 408 high window less the 380 high
    // picture.
    return PixelsUnlikeCanvas(shown, GadgetServoCanvas, 28);
  }
};

TEST_F(ServosPicoDeviceGui, FiveServosShowAsTwoRowsPixelForPixel) {
  Menu(MenuIdViewServos);
  SettleUntil([] { return IsWindowVisible(WindowServos); });
  ASSERT_TRUE(IsWindowVisible(WindowServos));
  EXPECT_EQ(WindowWidth(WindowServos), 530); // no servos yet: the hint
  MaybeSave(CaptureWindowImage(WindowServos), "servos_empty");
  // A SERVO number stands for a pair of PWM pins: 0 drives GP0 and GP1, 1 drives GP2 and GP3, 2
  // drives GP4 alone with its single angle. That makes 2 + 2 + 1 = 5 dials.
  RunToEnd(u"SETPIN GP0, PWM : SETPIN GP1, PWM : SETPIN GP2, PWM\n"
           u"SETPIN GP3, PWM : SETPIN GP4, PWM\n"
           u"SERVO 0, -120, 120\nSERVO 1, 0, 60\nSERVO 2, -45\n");
  SettleUntil(
      [] { return WindowWidth(WindowServos) == 1200 && WindowHeight(WindowServos) == 408; });
  EXPECT_EQ(WindowWidth(WindowServos), 1200);
  EXPECT_EQ(WindowHeight(WindowServos), 408);
  ResizeWindow(WindowServos, 0, 0, UiKeep, UiKeep); // all of it on the screen
  // The screen may lag behind the picture drawn, so captures are repeated until they agree. A size
  // mismatch gives -1, which is not 0 either and keeps the wait going.
  SettleUntil([] { return CanvasMismatches(CaptureWindowImage(WindowServos)) == 0; });
  const Image shown = CaptureWindowImage(WindowServos);
  const Image drawn = GetGadgetImage(GadgetServoCanvas);
  MaybeSave(shown, "servos_5");
  ASSERT_EQ(drawn.Width, 1200);
  ASSERT_EQ(drawn.Height, 380);
  ASSERT_EQ(shown.Width, drawn.Width);
  ASSERT_EQ(shown.Height, drawn.Height + 28);
  EXPECT_EQ(CanvasMismatches(shown), 0);
}

TEST_F(ServosPicoDeviceGui, UpdateFirmwareAndResetFromThePicoDeviceWindow) {
  std::filesystem::create_directories(Folder / "A" / "games");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the window lists the drive. With the games folder it makes the two rows expected below.
  std::ofstream(Folder / "A" / "blink.bas") << "SETPIN GP25, DOUT\r\n";
  DriveARoot = Utf8ToText((Folder / "A").string() + "/");
  Menu(MenuIdViewPicoDevice);
  SettleUntil([] { return IsWindowVisible(WindowPicoDevice); });
  ASSERT_TRUE(IsWindowVisible(WindowPicoDevice));
  EXPECT_EQ(CountGadgetItems(GadgetDriveAList), 2);
  // Gives FLASH SAVE a program to store; its text is what the slot's row must show afterwards.
  RunToEnd(u"PRINT \"ready\"\n");
  // Row 0 is slot 1: the list counts from 0, the typed command from 1.
  SetGadgetState(GadgetFlashSlotList, 0);
  SimulateGadgetClick(GadgetSlotSave);
  SettleUntil([] {
    return !ConsoleLines().empty() && ConsoleLines().back() == u"> FLASH SAVE 1" &&
           GetGadgetItemText(GadgetFlashSlotList, 0, 1) == u"PRINT \"ready\"";
  });
  EXPECT_EQ(ConsoleLines().back(), u"> FLASH SAVE 1");
  EXPECT_EQ(GetGadgetItemText(GadgetFlashSlotList, 0, 1), u"PRINT \"ready\"");
  MaybeSave(CaptureWindowImage(WindowPicoDevice), "pico_device_files");
  // Without this the earlier lines would stay, and the wait for exactly three lines could not
  // succeed.
  ClearConsole();
  SimulateGadgetClick(GadgetPicoUpdateFirmware);
  SettleUntil([] {
    return ConsoleLines().size() == 3 &&
           GetGadgetText(GadgetPicoUpdateFirmware) == u"Copy UF2 File...";
  });
  EXPECT_EQ(ConsoleLines(),
            (std::vector<Text>{u"> UPDATE FIRMWARE",
                               u"The Pico restarts in BOOTSEL mode (firmware update): MMBasic is "
                               u"not running.",
                               u"Use Copy UF2 File or Reset in the Pico Device window."}));
  EXPECT_EQ(GetGadgetText(GadgetPicoBoardInfo),
            u"BOOTSEL mode: the RPI-RP2 drive waits for a .uf2 file");
  EXPECT_EQ(GetGadgetText(GadgetPicoUpdateFirmware), u"Copy UF2 File...");
  MaybeSave(CaptureWindowImage(WindowPicoDevice), "pico_device_bootsel");

  // The banner must be the console's first line, so the three lines from UPDATE FIRMWARE have to
  // be gone after the reset.
  SimulateGadgetClick(GadgetPicoReset);
  SettleUntil([] {
    return BootselMode == 0 &&
           GetGadgetText(GadgetPicoUpdateFirmware) == u"Update Firmware (BOOTSEL)" &&
           !ConsoleLines().empty() &&
           ConsoleLines().front() == Settings.Board.FirmwareBanner + u"  (simulated by Tavrino)";
  });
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

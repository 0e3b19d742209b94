// The IR Remote window on the real wx back end: shown from the View menu while a program
// listens, a real click on a key runs the program's IR interrupt with the typed device
// code, and the window's status line and log say what happened.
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
#include "hardware/ir.h"
#include "platform/ui/image.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"
#include "support/events.h"

bool PinsTestClickScreenAt(int x, int y, int button);

namespace tav {
namespace {

class IrRemoteGui : public ::testing::Test {
protected:
  void SetUp() override {
    Folder = std::filesystem::path(::testing::TempDir()) /
             ("tav_gui_ir_" + std::to_string(::getpid()));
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
  static void Menu(int id) { HandleEvent(test::MenuEvent(id)); }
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

TEST_F(IrRemoteGui, AClickedKeyRunsTheProgramsInterrupt) {
  SetEditorText(u"Done = 0\nSETPIN GP3, IR\nIR Dev, Key, Heard\nDO : LOOP UNTIL Done\n"
                u"PRINT \"got\"; Dev; Key\nSUB Heard\n  Done = 1\nEND SUB\n");
  Menu(MenuIdRun);
  ASSERT_TRUE(RunMainLoopUntil([] { return IrReceiver.Armed != 0; }, 3000));
  Menu(MenuIdViewIrRemote);
  Settle(300);
  ASSERT_TRUE(IsWindowVisible(WindowIrRemote));
  EXPECT_EQ(IrRemoteShown, 1);
  EXPECT_EQ(GetGadgetText(GadgetIrStatus),
            u"Receiver on GP3: codes go in DEV and KEY, then HEARD runs");

  SetGadgetText(GadgetIrDeviceCode, u"300");
  const UiRect key = GadgetScreenRect(GadgetIrKeyBase + 7); // VOL+ (21)
  ASSERT_TRUE(PinsTestClickScreenAt(key.X + key.Width / 2, key.Y + key.Height / 2, 1))
      << "no X display with the XTEST extension";
  ASSERT_TRUE(RunMainLoopUntil([] { return RunState == kStopped; }, 3000));
  Settle(200);
  FlushConsoleOutput();
  EXPECT_NE(ConsoleAllText().find(u"got 300 21"), Text::npos) << TextToUtf8(ConsoleAllText());
  const Text log = GetGadgetText(GadgetIrLog);
  EXPECT_NE(log.find(u"  Received: dev 300, key 21  (VOL+)"), Text::npos) << TextToUtf8(log);
  // The run is over: the receiver no longer listens.
  EXPECT_EQ(GetGadgetText(GadgetIrStatus),
            u"Waiting for SETPIN pin, IR and an IR dev, key, int command");
  MaybeSave(CaptureWindowImage(WindowIrRemote), "ir_remote");

  Menu(MenuIdViewIrRemote);
  Settle(100);
  EXPECT_FALSE(IsWindowVisible(WindowIrRemote));
  EXPECT_EQ(IrRemoteShown, 0);
}

} // namespace
} // namespace tav

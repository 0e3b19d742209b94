// The IR Remote window on the real wx back end: shown from the View menu while a program
// listens, a real click on a key runs the program's IR interrupt with the typed device
// code, and the window's status line and log say what happened.
#include "gui_fixture.h"

#include "hardware/ir.h"
#include "platform/ui/image.h"
#include "x11_helpers.h"


namespace tav {
namespace {

class IrRemoteGui : public GuiTavrinoTest {};

TEST_F(IrRemoteGui, AClickedKeyRunsTheProgramsInterrupt) {
  SetEditorText(u"Done = 0\nSETPIN GP3, IR\nIR Dev, Key, Heard\nDO : LOOP UNTIL Done\n"
                u"PRINT \"got\"; Dev; Key\nSUB Heard\n  Done = 1\nEND SUB\n");
  Menu(MenuIdRun);
  ASSERT_TRUE(SettleUntil([] { return IrReceiver.Armed != 0; }));
  // Shown by the run when the settings open the used modules, else from the View menu.
  if (!IrRemoteShown)
    Menu(MenuIdViewIrRemote);
  // On the screen (the click below goes to it) and told about the receiver.
  SettleUntil([] {
    return CountVisibleWindowsTitled("Tavrino - IR Remote") > 0 &&
           GetGadgetText(GadgetIrStatus) ==
               u"Receiver on GP3: codes go in DEV and KEY, then HEARD runs";
  });
  ASSERT_TRUE(IsWindowVisible(WindowIrRemote));
  EXPECT_EQ(IrRemoteShown, 1);
  EXPECT_EQ(GetGadgetText(GadgetIrStatus),
            u"Receiver on GP3: codes go in DEV and KEY, then HEARD runs");

  SetGadgetText(GadgetIrDeviceCode, u"300");
  // VOL+ (21), where no other window (the Console the run showed) lies over it.
  int x = 0, y = 0;
  ASSERT_TRUE(SettleUntil([&] { return UncoveredPoint(GadgetIrKeyBase + 7, x, y); }))
      << "the VOL+ key is covered";
  ASSERT_TRUE(ClickScreen(x, y)) << "no X display with the XTEST extension";
  ASSERT_TRUE(SettleUntil([] { return RunState == kStopped; }));
  SettleUntil([] {
    return GetGadgetText(GadgetIrLog).find(u"Received:") != Text::npos &&
           GetGadgetText(GadgetIrStatus) ==
               u"Waiting for SETPIN pin, IR and an IR dev, key, int command";
  });
  FlushConsoleOutput();
  EXPECT_NE(ConsoleAllText().find(u"got 300 21"), Text::npos) << TextToUtf8(ConsoleAllText());
  const Text log = GetGadgetText(GadgetIrLog);
  EXPECT_NE(log.find(u"  Received: dev 300, key 21  (VOL+)"), Text::npos) << TextToUtf8(log);
  // The run is over: the receiver no longer listens.
  EXPECT_EQ(GetGadgetText(GadgetIrStatus),
            u"Waiting for SETPIN pin, IR and an IR dev, key, int command");
  MaybeSave(CaptureWindowImage(WindowIrRemote), "ir_remote");

  Menu(MenuIdViewIrRemote);
  SettleUntil([] { return !IsWindowVisible(WindowIrRemote); });
  EXPECT_FALSE(IsWindowVisible(WindowIrRemote));
  EXPECT_EQ(IrRemoteShown, 0);
}

} // namespace
} // namespace tav

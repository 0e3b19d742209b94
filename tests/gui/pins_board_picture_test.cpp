// The board picture on the real toolkit: a real click on an input's label reaches the
// dispatcher, toggles the pin and raises its interrupt, and the Pins list shows the rows.
#include <gtest/gtest.h>

#include <functional>

#include "core/clock.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "display/display.h"
#include "hardware/hardware.h"
#include "interpreter/executor.h"
#include "interpreter/variables.h"
#include "platform/ui/ui.h"
#include "shell/event_dispatch.h"
#include "shell/settings.h"
#include "editor_window.h"
#include "x11_helpers.h"


using namespace tav;

namespace {

constexpr int kListWindow = 9311;

void Exec(const char16_t* statement) {
  ClearError();
  ExecuteStatement(statement);
  ASSERT_EQ(ErrorPending, 0) << TextToUtf8(ErrorMessage);
}

// Hands the toolkit's events to the dispatcher until done() or the time is up.
bool PumpUntil(const std::function<bool()>& done, int ms = kGenerousWaitMs) {
  const int64_t end = NowMs() + ms;
  while (NowMs() < end) {
    WindowEvent e = WaitWindowEvent(10);
    if (e.Kind != EventKind::None) HandleEvent(e);
    if (done()) return true;
  }
  return false;
}

class PinsGui : public ::testing::Test {
protected:
  void SetUp() override {
    BuildFontGlyphs();
    LoadBoardPictures();
    ASSERT_EQ(OpenWindow(WindowPicoPicture, 60, 60, 528, 572, u"Tavrino - Pico",
                         WindowTitleBar | WindowSystemMenu | WindowInvisible),
              WindowPicoPicture);
    CreateGadget(GadgetKind::Container, GadgetPicturePanel, GadgetParent(WindowPicoPicture), 0,
                 0, 528, 572);
    CreateGadget(GadgetKind::Canvas, GadgetBoardPicture,
                 GadgetParent(WindowPicoPicture, GadgetPicturePanel), 0, 28, 528, 544);
    ASSERT_EQ(OpenWindow(kListWindow, 640, 60, 320, 240, u"Pins in use",
                         WindowTitleBar | WindowSystemMenu),
              kListWindow);
    CreateGadget(GadgetKind::ListIcon, GadgetPinsList, GadgetParent(kListWindow), 0, 0, 320,
                 240, u"GP", GadgetGridLines);
    AddGadgetColumn(GadgetPinsList, 1, u"Pin", 45);
    AddGadgetColumn(GadgetPinsList, 2, u"Mode", 55);
    AddGadgetColumn(GadgetPinsList, 3, u"Value", 50);
    Settings.Board.PinHoverTipsOption = false;
    Settings.Board.ShowUnusedPinNames = true;
    Settings.Board.PinLedColourTable.fill(-1);
    ResetBoardPictureState();
    ResetVariables(false);
    ResetPinModel();
    AddWindowTimer(WindowPicoPicture, TimerFast, TimerFastMs);
    HideWindow(WindowPicoPicture, false);
    // On the screen and on top where the clicks go.
    ASSERT_TRUE(PumpUntil([] {
      const UiRect at = GadgetScreenRect(GadgetBoardPicture);
      return at.Width > 0 && TopWindowTitleAt(at.X + at.Width / 2, at.Y + at.Height / 2) ==
                                 "Tavrino - Pico";
    }));
  }
  void TearDown() override {
    RunState = kStopped;
    ResetPinModel();
    CloseWindow(kListWindow);
    CloseWindow(WindowPicoPicture);
    PumpUntil([] { return false; }, 50); // the closes reach the toolkit before the next test
    FlushEvents();
  }
};

} // namespace

TEST_F(PinsGui, ClickingAnInputLabelTogglesItAndTheListFollows) {
  Exec(u"SETPIN GP2, DIN");
  Exec(u"SETPIN GP27, AIN");
  PinTable[2].PinIntType = 1; // INTH, as SETPIN GP2, INTH, Hit sets it
  PinTable[2].PinIntRoutine = u"HIT";
  RefreshPinViews();
  ASSERT_EQ(CountGadgetItems(GadgetPinsList), 2);
  EXPECT_EQ(GetGadgetItemText(GadgetPinsList, 0, 0), u"GP2");
  EXPECT_EQ(GetGadgetItemText(GadgetPinsList, 0, 1), u"4");
  EXPECT_EQ(GetGadgetItemText(GadgetPinsList, 0, 2), u"INTH");
  EXPECT_EQ(GetGadgetItemText(GadgetPinsList, 0, 3), u"0");
  EXPECT_EQ(GetGadgetItemText(GadgetPinsList, 1, 2), u"AIN");
  EXPECT_EQ(GetGadgetItemText(GadgetPinsList, 1, 3), u"0.00V");

  const PinClickBox* box = nullptr;
  for (const PinClickBox& b : BoardPicture.ClickBoxes)
    if (b.Gp == 2) box = &b;
  ASSERT_NE(box, nullptr);
  const UiRect canvas = GadgetScreenRect(GadgetBoardPicture);
  const int x = canvas.X + (box->Left + box->Right) / 2;
  const int y = canvas.Y + (box->Top + box->Bottom) / 2;

  RunState = kRunning; // the interrupt is raised only while a program runs
  ASSERT_TRUE(ClickScreen(x, y)) << "no X display with the XTEST extension";
  EXPECT_TRUE(PumpUntil([] { return PinTable[2].PinLevel == 1; }));
  EXPECT_EQ(PinTable[2].PinIntPending, 1);
  // While the program runs, timer 1 brings the list up to date.
  EXPECT_TRUE(PumpUntil([] { return GetGadgetItemText(GadgetPinsList, 0, 3) == u"1"; }));

  // The second click takes the level back to 0: no INTH interrupt for a falling edge.
  PinTable[2].PinIntPending = 0;
  ASSERT_TRUE(ClickScreen(x, y));
  EXPECT_TRUE(PumpUntil([] { return PinTable[2].PinLevel == 0; }));
  EXPECT_EQ(PinTable[2].PinIntPending, 0);
  EXPECT_TRUE(PumpUntil([] { return GetGadgetItemText(GadgetPinsList, 0, 3) == u"0"; }));
  MovePointer(0, 0);
}

// A running program and the board picture together: a click on an input's label raises
// the pin's interrupt, and the program's interrupt SUB runs and sees the new level.
#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "display/display.h"
#include "hardware/hardware.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "running_program_fixture.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"
#include "shell/message_dialog.h"
#include "shell/settings.h"

using namespace tav;
using tav::test::Slices;

namespace {

// A press on the label of GP2, as the canvas sends it.
void ClickGp2() {
  const PinClickBox* box = nullptr;
  for (const PinClickBox& b : BoardPicture.ClickBoxes)
    if (b.Gp == 2) box = &b;
  ASSERT_NE(box, nullptr);
  WindowEvent click;
  click.Kind = EventKind::Gadget;
  click.Window = WindowPicoPicture;
  click.Gadget = GadgetBoardPicture;
  click.Type = EventType::LeftButtonDown;
  click.X = (box->Left + box->Right) / 2;
  click.Y = (box->Top + box->Bottom) / 2;
  HandleEvent(click);
}

class BoardPictureRun : public test::RunningProgramTest {
protected:
  void SetUp() override {
    RunningProgramTest::SetUp();
    BuildFontGlyphs();
    LoadBoardPictures();
    ResetBoardPictureState();
    Settings.Board.ShowUnusedPinNames = true;
    ASSERT_EQ(OpenWindow(WindowPicoPicture, 0, 0, 528, 572, u"Tavrino - Pico", 0),
              WindowPicoPicture);
    CreateGadget(GadgetKind::Canvas, GadgetBoardPicture, GadgetParent(WindowPicoPicture), 0, 28,
                 528, 544);
  }
  void Start(const char16_t* program) {
    ASSERT_NO_FATAL_FAILURE(RunningProgramTest::Start(program));
    BoardPictureTimerTick(); // timer 1 shows the pin the program set up
  }
};

} // namespace

TEST_F(BoardPictureRun, ClickingTheLabelRunsTheInterruptSub) {
  Start(u"SETPIN GP2, INTH, Hit\nDO : LOOP\nSUB Hit\n  PRINT \"hit\"; PIN(GP2)\nEND SUB\n");
  ClickGp2();
  EXPECT_EQ(PinTable[2].PinLevel, 1);
  Slices(3);
  FlushConsoleOutput();
  EXPECT_EQ(ConsoleAllText(), u"hit 1");
  EXPECT_EQ(PinTable[2].PinIntPending, 0);
}

// A click while the program is paused leaves the interrupt pending until Continue.
TEST_F(BoardPictureRun, ClickWhilePausedRunsAfterContinue) {
  Start(u"SETPIN GP2, INTB, Edge\nDO : LOOP\nSUB Edge\n  PRINT \"edge\"; PIN(GP2)\nEND SUB\n");
  PauseProgram();
  ASSERT_TRUE(Paused);
  ClickGp2();
  EXPECT_EQ(PinTable[2].PinIntPending, 1);
  Slices(3);
  FlushConsoleOutput();
  EXPECT_EQ(ConsoleAllText(), u"");
  ContinueRun();
  Slices(3);
  FlushConsoleOutput();
  EXPECT_EQ(ConsoleAllText(), u"edge 1");
}

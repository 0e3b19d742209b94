// Simulated devices as the started program has them: the calls between the engine's parts
// that start-up connects, the Display window's chip-select panels, the PIO clocks and the
// steppers through the main loop, with a pause in between.
#include <algorithm>
#include <functional>

#include "app/main_loop.h"
#include "core/board_commands.h"
#include "core/clock.h"
#include "display/display.h"
#include "display/images.h"
#include "editor/code_editor.h"
#include "hardware/pio/pio.h"
#include "hardware/stepper.h"
#include "interpreter/run_control.h"
#include "shell/boards.h"
#include "shell/console.h"
#include "shell/started_fixture.h"
#include "shell/windows.h"

namespace tav {
namespace {

int64_t FakeClock = 0;

class DevicesAfterStartup : public StartedTavrinoTest {
protected:
    void TearDown() override {
        if (RunState != kStopped) StopRunningProgram();
        SetClockSourceForTests({});
        StartedTavrinoTest::TearDown();
    }
    // The clock stands still until the test moves it.
    static void HoldClock() {
        FakeClock = 100000;
        SetClockSourceForTests([] { return FakeClock; });
    }
    // Main-loop passes, the clock moving ms before each, until done() holds (at most n).
    static bool PassUntil(const std::function<bool()> &done, int ms = 1, int n = 2000) {
        for (int i = 0; i < n; ++i) {
            if (done()) return true;
            FakeClock += ms;
            MainLoopPass(0);
        }
        return done();
    }
    static void Run(const Text &program) {
        SetEditorText(program);
        Menu(MenuIdRun);
    }
};

// The pixel of the Display window's picture at (x, y).
uint32_t ShownPixel(int x, int y) {
    const Image shown = GetGadgetImage(GadgetDisplayImage);
    if (x >= shown.Width || y >= shown.Height) return 0xDEAD;
    return shown.Pixels[size_t(y * shown.Width + x)] & 0xFFFFFF;
}

// Pixels of the colour of a picked panel's label in the label strip above panel i.
int PickedLabelPixels(int i, int panelWidth) {
    const Image shown = GetGadgetImage(GadgetDisplayImage);
    int n = 0;
    for (int y = 0; y < 18 && y < shown.Height; ++y)
        for (int x = i * (panelWidth + 8); x < (i + 1) * (panelWidth + 8) - 8 && x < shown.Width; ++x)
            n += (shown.Pixels[size_t(y * shown.Width + x)] & 0xFFFFFF) == 0x00FF50u;
    return n;
}

TEST_F(DevicesAfterStartup, ChipSelectPinsPickThePanel) {
    Menu(MenuIdViewDisplay);
    ASSERT_TRUE(WindowExists(WindowDisplay));
    const int items = CountGadgetItems(GadgetDisplayPanel);
    for (int i = 0; i < items; ++i)
        if (GetGadgetItemText(GadgetDisplayPanel, i) == u"ST7735S") SetGadgetState(GadgetDisplayPanel, i);
    Click(GadgetDisplayPanel, EventType::Change);
    ASSERT_EQ(DisplayWidth, 160); // shown x4: each panel 640 wide
    SetGadgetText(GadgetDisplayCsPins, u"GP20, GP21T");
    Click(GadgetDisplayCsSet);
    ASSERT_EQ(PanelCount, 2);

    // Panel 0 gets red, panel 1 blue; the program ends with panel 0 picked again.
    Run(u"SETPIN GP20, DOUT : SETPIN GP21, DOUT\n"
        u"PIN(GP20) = 0 : PIN(GP21) = 1\nCLS RGB(RED)\n"
        u"PIN(GP20) = 1 : PIN(GP21) = 0\nCLS RGB(BLUE)\n"
        u"PIN(GP21) = 1 : PIN(GP20) = 0\n");
    ASSERT_TRUE(RunMainLoopUntil([] { return RunState == kStopped; }, 10000, 0));
    EXPECT_EQ(SelectedPanelMask, 1u);
    ASSERT_TRUE(ImageExists(PanelImages[0]) && ImageExists(PanelImages[1]));
    EXPECT_EQ(FindImage(PanelImages[0])->Pixels[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(FindImage(PanelImages[1])->Pixels[0] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(FindImage(ImageDisplayPanel)->Pixels[0] & 0xFFFFFF, 0xFF0000u);

    // The window shows both pictures side by side, and only panel 0's label says picked.
    ASSERT_TRUE(RunMainLoopUntil([] { return DisplayChanged == 0; }, 10000, 10));
    EXPECT_EQ(ShownPixel(20, 40), 0xFF0000u);
    EXPECT_EQ(ShownPixel(648 + 20, 40), 0x0000FFu);
    EXPECT_GT(PickedLabelPixels(0, 640), 0);
    EXPECT_EQ(PickedLabelPixels(1, 640), 0);
    EXPECT_EQ(TouchPanelIndex, 1);
}

TEST_F(DevicesAfterStartup, SlowPioClocksKeepTheirRate) {
    HoldClock();
    // Instruction memory is all "jmp 0": every clock runs one instruction.
    Run(u"PIO INIT MACHINE 0, 0, 1\nPIO INIT MACHINE 0, 1, 300\nPIO INIT MACHINE 0, 2, 2000\n"
        u"PIO START 0, 0 : PIO START 0, 1 : PIO START 0, 2\nDO : PAUSE 5 : LOOP\n");
    ASSERT_TRUE(PassUntil([] { return PioLastTickMs[2] != 0; }));
    ASSERT_EQ(PioInstructionCount[0], 0);
    // A second of ticks 1 to 3 ms apart, as a program waiting in PAUSE gives them.
    const int64_t end = FakeClock + 1000;
    for (int i = 0; FakeClock < end; ++i) {
        FakeClock = std::min(end, FakeClock + 1 + i % 3);
        MainLoopPass(0);
    }
    EXPECT_EQ(PioInstructionCount[0], 1);
    EXPECT_EQ(PioInstructionCount[1], 300);
    EXPECT_EQ(PioInstructionCount[2], 2000);
}

TEST_F(DevicesAfterStartup, SteppersHoldWhilePaused) {
    HoldClock();
    // 10 units at 600 units a minute: one second, less a fiftieth for speeding up and down.
    Run(u"STEPPER INIT\nSTEPPER RUN\nSTEPPER GC G1 X10 F600\nDO : PAUSE 5 : LOOP\n");
    ASSERT_TRUE(PassUntil([] { return StepperState.MoveState == 1; }));
    ASSERT_TRUE(PassUntil([] { return StepperCurrentPosition[0] > 2; }));
    Menu(MenuIdPause);
    ASSERT_EQ(Paused, 1);
    const double held = StepperCurrentPosition[0];
    EXPECT_LT(held, 3);
    EXPECT_EQ(MainLoopWaitMs(), -1); // nothing to wake the loop for
    PassUntil([] { return false; }, 5, 100);
    EXPECT_EQ(StepperCurrentPosition[0], held);
    EXPECT_EQ(StepperState.MoveState, 1);

    // Continue: the move goes on from the clock, and ends at its target.
    Menu(MenuIdBreak);
    ASSERT_EQ(Paused, 0);
    ASSERT_TRUE(PassUntil([] { return StepperCurrentPosition[0] == 10; }));
    EXPECT_EQ(StepperState.MovesDone, 1);
}

TEST_F(DevicesAfterStartup, RunOnAVideoBoardWithoutAPanelShowsVga1) {
    Menu(MenuIdViewDisplay);
    LoadBoardCommandSet(u"PicoMiteRP2040VGA");
    ASSERT_TRUE(IsVideoBoard);
    EXPECT_EQ(PanelName, u"VGA_1"); // the board's choice switches the display
    SetGadgetState(GadgetDisplayPanel, 0); // (none)
    Click(GadgetDisplayPanel, EventType::Change);
    ASSERT_EQ(DisplayWidth, 0);
    Run(u"PRINT MM.HRES\n");
    ASSERT_TRUE(RunMainLoopUntil([] { return RunState == kStopped; }, 10000, 0));
    EXPECT_EQ(PanelName, u"VGA_1");
    EXPECT_EQ(ConsoleLineText(ConsoleLineCount() - 1), u" 640");
    LoadBoardCommandSet(u"PicoMiteRP2040");
}

} // namespace
} // namespace tav

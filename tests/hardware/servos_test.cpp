// SERVO on the pin table (which outputs move, duty and frequency, what a refused
// statement leaves) and the Servos window (its size for the servos, the dial's pixels,
// redraw only when the key changes, a resize redraws).
#include <gtest/gtest.h>

#include "core/ids.h"
#include "display/display.h"
#include "hardware/hardware.h"
#include "hardware/servos.h"
#include "interpreter/variables.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/windows.h"
#include "support/statement.h"

using namespace tav;

namespace {

Text Exec(const char16_t* statement) { return test::StatementMessage(statement); }

class Servos : public ::testing::Test {
protected:
  void SetUp() override {
    if (BuiltinFonts[1].width == 0) BuildFontGlyphs();
    HeadlessResetUi();
    ASSERT_GE(OpenWindow(WindowMain, 0, 0, 800, 600, u"main", 0), 0);
    BuildToolWindow(WindowServos);
    ResetVariables(false);
    ResetPinModel();
    for (double& f : PwmFrequency) f = 0;
    Exec(u"SETPIN GP0, PWM");
    Exec(u"SETPIN GP1, PWM");
  }
  void TearDown() override {
    ServosShown = 0;
    ServoLastKey.clear();
    HeadlessResetUi();
  }
  static uint32_t Canvas(int x, int y) {
    return ImagePixel(GetGadgetImage(GadgetServoCanvas), x, y) & 0xFFFFFF;
  }
};

TEST_F(Servos, EachOutputTakesOnlyItsOwnPosition) {
  ASSERT_EQ(Exec(u"SERVO 0, 60"), u"");
  EXPECT_EQ(PinTable[0].PinIsServo, 1);
  EXPECT_DOUBLE_EQ(PinTable[0].PinDuty, 9.25);
  EXPECT_EQ(PinTable[1].PinIsServo, 0); // output B not given
  EXPECT_EQ(PwmFrequency[0], 50);

  ASSERT_EQ(Exec(u"SERVO 0, , -60"), u"");
  EXPECT_DOUBLE_EQ(PinTable[0].PinServoPos, 60); // untouched
  EXPECT_DOUBLE_EQ(PinTable[1].PinServoPos, -60);
  EXPECT_DOUBLE_EQ(PinTable[1].PinDuty, 5.75);

  ASSERT_EQ(Exec(u"SERVO 0.4, -120, 120"), u""); // channel rounded to 0
  EXPECT_DOUBLE_EQ(PinTable[0].PinDuty, 4);
  EXPECT_DOUBLE_EQ(PinTable[1].PinDuty, 11);
  EXPECT_EQ(PwmFrequency[1], 0); // only the servo's own channel
}

TEST_F(Servos, RefusedStatementsLeaveEveryPinAsItWas) {
  ASSERT_EQ(Exec(u"SERVO 0, 10, 20"), u"");
  const struct {
    const char16_t* statement;
    const char16_t* message;
  } cases[] = {
      {u"SERVO 8, 0", u"SERVO channel must be 0 to 7"},
      {u"SERVO -1, 0", u"SERVO channel must be 0 to 7"},
      {u"SERVO 0", u"Expected , and a position"},
      {u"SERVO 0, 120.5", u"SERVO position must be -120 to 120"},
      {u"SERVO 0, 50, -121", u"SERVO position must be -120 to 120"},
      {u"SERVO 3, 0", u"No pin is set up for PWM channel 3 (SETPIN GP6, PWM)"},
      {u"SERVO 7.4, 0", u"No pin is set up for PWM channel 7 (SETPIN GP14, PWM)"},
      {u"SERVO 0, 50, 60, 70", u"Syntax error near ', 70'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Exec(c.statement), c.message) << TextToUtf8(c.statement);
    EXPECT_DOUBLE_EQ(PinTable[0].PinServoPos, 10) << TextToUtf8(c.statement);
    EXPECT_DOUBLE_EQ(PinTable[1].PinServoPos, 20) << TextToUtf8(c.statement);
  }
}

TEST_F(Servos, FiveServosMakeTwoRowsOfDials) {
  ShowServosWindow(1);
  EXPECT_EQ(WindowWidth(WindowServos), 530); // none yet: the hint
  EXPECT_EQ(WindowHeight(WindowServos), 88);
  EXPECT_EQ(Canvas(0, 0), 0xFAFAFAu);
  for (const char16_t* s : {u"SETPIN GP2, PWM", u"SETPIN GP3, PWM", u"SETPIN GP4, PWM",
                            u"SERVO 1, 0, 0", u"SERVO 2, -120", u"SERVO 0, 120, 0"})
    ASSERT_EQ(Exec(s), u"") << TextToUtf8(s);
  RefreshServoWindowIfChanged();
  EXPECT_EQ(WindowWidth(WindowServos), 1200);
  EXPECT_EQ(WindowHeight(WindowServos), 408);
  EXPECT_EQ(GadgetHeight(GadgetServoCanvas), 380);
  EXPECT_EQ(PwmPinsKey(), u"0:120.0|1:0.0|2:0.0|3:0.0|4:-120.0|1200x380");

  // Dial of GP0 (cell 0, centre 150, 118): position 120 points a little below the right
  // end; GP1's horn points straight up; the fifth servo sits alone in the second row.
  EXPECT_EQ(Canvas(150, 118), 0x3C3C3Cu);                  // hub
  EXPECT_EQ(Canvas(150 + 57, 118 + 19), 0xDC5A00u);        // horn of GP0 (198 degrees)
  EXPECT_EQ(Canvas(450, 118 - 60), 0xDC5A00u);             // horn of GP1, up
  EXPECT_EQ(Canvas(450 - 18, 118 - 8), 0xE8ECF5u);         // GP1's dial beside its horn
  EXPECT_EQ(Canvas(450 + 94, 118), 0x3C3C3Cu);             // the 0 degree tick, long
  EXPECT_EQ(Canvas(150, 190 + 118), 0x3C3C3Cu);            // the fifth hub
  EXPECT_EQ(Canvas(450, 190 + 118 - 60), 0xFAFAFAu);       // no sixth dial
}

TEST_F(Servos, RedrawsOnlyWhenTheKeyOrTheSizeChanges) {
  ASSERT_EQ(Exec(u"SERVO 0, 30"), u"");
  ShowServosWindow(1);
  SetGadgetImage(GadgetServoCanvas, MakeImage(10, 10, 0x123456)); // marks a redraw
  ASSERT_EQ(Exec(u"SERVO 0, 30"), u"");
  RefreshServoWindowIfChanged();
  EXPECT_EQ(Canvas(0, 0), 0x123456u); // same positions: not drawn again
  ASSERT_EQ(Exec(u"SERVO 0, 31"), u"");
  RefreshServoWindowIfChanged();
  EXPECT_EQ(Canvas(0, 0), 0xFAFAFAu);

  SetGadgetImage(GadgetServoCanvas, MakeImage(10, 10, 0x123456));
  ServosWindowResized(); // the same positions, but a resize draws anew
  EXPECT_EQ(Canvas(0, 0), 0xFAFAFAu);
  EXPECT_EQ(GadgetWidth(GadgetServoCanvas), 300);

  Exec(u"PWM 0, 1000, 50"); // PWM takes the pins back: no servos left
  RefreshServoWindowIfChanged();
  EXPECT_EQ(WindowWidth(WindowServos), 530);
}

} // namespace

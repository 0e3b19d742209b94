// The declaration prescan before a run takes no pin from it: a SETPIN in a branch that
// never runs, or after a device statement, leaves the device its pins, while the editor's
// prescan still shows the program's pins in the pin views before the run.
#include <gtest/gtest.h>

#include "core/parse_state.h"
#include "core/run_state.h"
#include "hardware/hardware.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "running_program_fixture.h"

#include <string>

using namespace tav;

namespace {

class PrescanPins : public test::RunningProgramTest {};

} // namespace

TEST_F(PrescanPins, ThePrescanTakesNoPinFromTheRun) {
  struct Case {
    const char16_t* device; // its statement
    int gp;                 // a pin it takes
    const char16_t* owner;  // the pin's label while the device holds it ("" analog input)
  } cases[] = {
      {u"KEYPAD K, 0, GP10, GP11, GP12, GP13, GP14, GP15, GP16", 14, u"KEYPAD C1"},
      {u"ADC OPEN 1000, 1", 26, u""},
      {u"ONEWIRE RESET GP5", 5, u"ONEWIRE"},
      {u"IR SEND GP3, 1, 2", 3, u"IR SEND"},
      {u"LCD INIT GP0, GP1, GP2, GP3, GP4, GP5", 4, u"LCD"},
      {u"CAMERA OPEN GP0, GP1, GP2, GP3, GP4, GP8", 2, u"CAMERA HS"},
  };
  for (const Case& c : cases) {
    const Text pin = u"GP" + Utf8ToText(std::to_string(c.gp));
    const Text program = u"u = 1\nIF u THEN\n" + Text(c.device) + u"\nELSE\nSETPIN " + pin +
                         u", DOUT\nENDIF\nDO : LOOP\nSETPIN " + pin + u", DIN\n";
    const std::string what = TextToUtf8(c.device);
    // Before the run the pin views show the pins the program's SETPINs name.
    EditorTextStandIn = program;
    PrescanEditorProgram();
    EXPECT_NE(PinTable[c.gp].PinMode, kPinOff) << what;
    // The run starts from free pins: the device takes its pin in program order.
    Start(program.c_str());
    EXPECT_EQ(ErrorPending, 0) << what << ": " << TextToUtf8(ErrorMessage);
    if (c.owner[0]) {
      EXPECT_EQ(PinTable[c.gp].PinOwner, Text(c.owner)) << what;
    } else {
      EXPECT_EQ(PinTable[c.gp].PinMode, kPinAnalogIn) << what;
    }
    StopRunningProgram();
  }
  // A SETPIN of the pin after the device is closed runs as it stands.
  Start(u"ADC OPEN 1000, 1\nADC CLOSE\nSETPIN GP26, DIN\nDO : LOOP\n");
  EXPECT_EQ(PinTable[26].PinMode, kPinDigitalIn);
}

// PULSE on an output pin, PULSIN and DISTANCE read from the Pulse / Distance window
// (window 9), where the user plays the signal the program measures.
#include "hardware/hardware.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/host.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/expression.h"
#include "language/number_format.h"
#include "platform/ui/ui.h"

namespace tav {

namespace {

// A program reads in a loop: the window is only written when the reading changed.
void NoteReading(const Text& text) {
  if (text == PulseLastReadText) return;
  PulseLastReadText = text;
  RefreshPulseDistanceWindow();
}

} // namespace

// PULSE pin, ms
void CmdPulse(std::u16string_view arguments) {
  SetStatementText(arguments);
  const int gp = ParsePinArgument();
  if (ErrorPending) return;
  if (!ExpectComma(u"Expected ,")) return;
  const double ms = EvaluateNumber();
  if (ErrorPending) return;
  ExpectEndOfStatement();
  if (ErrorPending) return;
  PinRecord& pin = PinTable[gp];
  if (pin.PinMode != kPinDigitalOut) {
    const Text name = FormatNumber(double(gp));
    RaiseError(u"Pin GP" + name + u" is not set as an output (use SETPIN GP" + name + u", DOUT)");
    return;
  }
  if (!(ms > 0)) return;
  const int64_t now = NowMs();
  // A pulse already running is not inverted again: it only gets the new end.
  if (pin.PinPulseEnd == 0) pin.PinLevel = 1 - pin.PinLevel;
  pin.PinPulseEnd = DeadlineAfter(now, TruncToInt64(std::ceil(std::fmax(ms, 1.0))));
  RefreshPinViews();
}

// PULSIN(pin, polarity [, t1 [, t2]]): the cursor stands after the name.
void FuncPulsin(Value& result) {
  InitValue(result, 0);
  if (!AcceptToken("(")) {
    RaiseError(u"Expected (");
    return;
  }
  const int gp = ParsePinArgument();
  if (ErrorPending) return;
  if (!AcceptToken(",")) {
    RaiseError(u"PULSIN needs a pin and a polarity");
    return;
  }
  EvaluateNumber(); // the polarity: the simulated pulse has both
  double timeout = 100000;
  if (!ErrorPending && AcceptToken(",")) {
    timeout = EvaluateNumber();
    if (!ErrorPending && AcceptToken(",")) timeout = EvaluateNumber();
  }
  if (ErrorPending) return;
  if (!AcceptToken(")")) {
    RaiseError(u"Expected )");
    return;
  }
  if (PinTable[gp].PinMode != kPinDigitalIn) {
    RaiseError(u"Pin " + FormatNumber(double(PhysicalPinOf(gp))) +
               u" is not set as a digital input (SETPIN pin, DIN)");
    return;
  }
  NoteReading(u"PULSIN on " + GpName(gp));
  const bool none = NoPulseOption || timeout < SimulatedPulseWidth;
  InitValue(result, none ? -1.0 : double(SimulatedPulseWidth));
}

// DISTANCE(trig [, echo]): the cursor stands after the name.
void FuncDistance(Value& result) {
  InitValue(result, 0);
  if (!AcceptToken("(")) {
    RaiseError(u"Expected (");
    return;
  }
  const int trig = ParsePinArgument();
  if (ErrorPending) return;
  int echo = trig;
  if (AcceptToken(",")) {
    echo = ParsePinArgument();
    if (ErrorPending) return;
  }
  if (!AcceptToken(")")) {
    RaiseError(u"Expected )");
    return;
  }
  // A claim the pin model refuses is skipped: DISTANCE works on any pins.
  if (echo == trig) {
    ClaimPin(trig, u"HC-SR04 TRIG/ECHO");
    NoteReading(u"DISTANCE on " + GpName(trig));
  } else {
    ClaimPin(trig, u"HC-SR04 TRIG");
    ClaimPin(echo, u"HC-SR04 ECHO");
    NoteReading(u"DISTANCE on " + GpName(trig) + u" / " + GpName(echo));
  }
  InitValue(result, NoEchoOption ? -1.0 : double(SimulatedDistance));
}

void ClearPulseReading() {
  PulseLastReadText.clear();
  RefreshPulseDistanceWindow();
}

void RefreshPulseDistanceWindow() {
  if (!WindowExists(WindowPulseDistance)) return;
  SetGadgetText(GadgetDistanceValue, FormatNumber(double(SimulatedDistance)) + u" cm");
  SetGadgetText(GadgetPulseValue, FormatNumber(double(SimulatedPulseWidth)) + u" \u00b5s");
  SetGadgetText(GadgetPulseLastRead, PulseLastReadText.empty()
                                         ? Text(u"Not read by the program yet")
                                         : u"Last read: " + PulseLastReadText);
}

void ShowPulseDistanceWindow(int show) {
  if (!WindowExists(WindowPulseDistance)) return;
  PulseDistanceShown = show ? 1 : 0;
  if (show) {
    if (GetWindowState(WindowPulseDistance) == WindowState::Minimized)
      SetWindowState(WindowPulseDistance, WindowState::Normal);
    HideWindow(WindowPulseDistance, false, false);
    RefreshPulseDistanceWindow();
  } else {
    HideWindow(WindowPulseDistance, true);
  }
  Host.UpdateMenuChecks();
}

int HandlePulseDistanceGadget(int gadget) {
  switch (gadget) {
  case GadgetDistanceSlider:
    SimulatedDistance = std::clamp(GetGadgetState(gadget), 2, 400);
    break;
  case GadgetPulseSlider:
    SimulatedPulseWidth = std::clamp(GetGadgetState(gadget), 1, 20000);
    break;
  case GadgetNoEcho: NoEchoOption = GetGadgetState(gadget) ? 1 : 0; return 1;
  case GadgetNoPulse: NoPulseOption = GetGadgetState(gadget) ? 1 : 0; return 1;
  default: return 0;
  }
  RefreshPulseDistanceWindow();
  return 1;
}

} // namespace tav

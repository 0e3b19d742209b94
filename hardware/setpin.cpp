// SETPIN: gives a pin its use; the main writer of the pin table.
#include "hardware/hardware.h"

#include "core/clock.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/block_linking.h"
#include "interpreter/expression.h"
#include "interpreter/program_table.h"
#include "core/board_commands.h"

namespace tav {

namespace {

// Parses SETPIN and writes the outcome into PinTable. CmdSetpin takes one pin: it checks the pin,
// wipes what the earlier use left behind, then lets the use word choose the mode. When a longer
// list ends in a bus word, it hands over to SetpinPeripheralPins, which checks its whole pin list
// before it changes the first record. Errors travel in ErrorPending, and the pin names and views
// are brought up to date only after a statement without error.
void RecordProgramName(int gp, const Text& name) {
  if (name.empty()) return;
  PinTable[gp].PinName = name;
  PinNameMap.Insert(UpperText(name)) = gp;
}

// [, optional whole number]: 1 when one was read into value.
int OptionalWholeNumber(int64_t& value) {
  if (!AcceptToken(",")) return 0;
  value = RoundToInt64(EvaluateNumber());
  // A failed expression counts as not given, so the callers skip their range checks and the first
  // error stands.
  return ErrorPending ? 0 : 1;
}

// [, PULLUP | PULLDOWN]
void ParsePull(PinRecord& pin) {
  if (!AcceptToken(",")) return;
  const Text word = ParseIdentifier();
  // PULLDOWN needs no write, because CmdSetpin has already set PinLevel to 0.
  if (word == u"PULLUP")
    pin.PinLevel = 1;
  else if (word != u"PULLDOWN")
    RaiseError(u"Expected PULLUP or PULLDOWN");
}

void SetCountingInput(int gp, const Text& word) {
  PinRecord& pin = PinTable[gp];
  if (word == u"FFIN") {
    if (gp != 1 || !IsRp2350Board) {
      RaiseError(u"FFIN is only on GP1 of an RP2350 board");
      return;
    }
  } else if (gp < 6 || gp > 9) {
    RaiseError(u"Only GP6, GP7, GP8 and GP9 can be FIN, PIN or CIN");
    return;
  }
  // Tested before the mode is set: a pin that is already counting keeps its voltage, and so its
  // simulated frequency, when SETPIN is given again.
  if (pin.PinMode != kPinCounting) pin.PinVolts = 1.98; // 1 kHz
  pin.PinMode = kPinCounting;
  pin.PinLevel = 0;
  pin.PinCountValue = 0;
  int64_t n = 0;
  if (word == u"PIN") {
    pin.PinCountKind = 2;
    if (OptionalWholeNumber(n) && (n < 1 || n > 10000))
      RaiseError(u"PIN: the number of cycles must be 1 to 10000");
  } else if (word == u"CIN") {
    pin.PinCountKind = 3;
    // Rising edges are the default. Options 3 and 5 make AdvanceCounts double the rate, so 1 kHz
    // adds 2000 counts a second.
    pin.PinCountParam = 1;
    if (OptionalWholeNumber(n)) {
      if (n < 1 || n > 5 || n == 4)
        RaiseError(u"CIN option must be 1 (rising), 2 (falling), 3 (both) or 5 (both, with pullup)");
      else
        pin.PinCountParam = n;
    }
  } else { // FIN, FFIN
    pin.PinCountKind = 1;
    pin.PinCountParam = 1000;
    if (OptionalWholeNumber(n)) {
      pin.PinCountParam = n;
      if (n < 10 || n > 100000) RaiseError(u"FIN gate time must be 10 to 100000 ms");
    }
  }
}

// The match is exact, so the word must arrive trimmed and in upper case. A word added here also
// needs its roles in SetpinPeripheralPins, where anything not starting with COM or I2C gets the
// three SPI roles.
bool IsPeripheralWord(const Text& word) {
  return word == u"COM1" || word == u"COM2" || word == u"I2C" || word == u"I2C2" ||
         word == u"SPI" || word == u"SPI2";
}

} // namespace

// SETPIN pin, use [, option] | SETPIN p1, p2 [, p3], peripheral
void CmdSetpin(std::u16string_view arguments) {
  std::vector<Text> parts;
  SplitArguments(arguments, parts);
  // SETPIN GP6, CIN, 3 has three parts too, so the last word decides which form this is.
  if (parts.size() >= 3) {
    const Text last = UpperText(TrimSpaces(parts.back()));
    if (IsPeripheralWord(last)) {
      SetpinPeripheralPins(parts, last);
      return;
    }
  }

  SetStatementText(arguments);
  const int gp = ParsePinArgument();
  const Text programName = LastPinArgumentName;
  if (ErrorPending) return;
  if (IsSystemOptionPin(gp)) {
    RaiseError(u"Pin " + DecimalText(PhysicalPinOf(gp)) + u" is reserved on startup");
    return;
  }
  if (!ExpectComma(u"Expected ,")) return;

  PinRecord& pin = PinTable[gp];
  // Read before the reset below clears PinIsServo; the PWM branch needs it.
  const bool wasServo = pin.PinMode == kPinPwm && pin.PinIsServo;
  pin.PinIntType = 0;
  pin.PinAraw = 0;
  pin.PinIsServo = 0;
  pin.PinOwner.clear();
  pin.PinIntRoutine.clear();
  pin.PinIntPending = 0;
  // A pulse end left over would make EndDuePulses flip the level of the pin in its new use.
  pin.PinPulseEnd = 0;
  // StepHeartbeat would otherwise go on flipping GP25; the HEARTBEAT branch switches it on again.
  if (gp == 25) HeartbeatOn = 0;

  Text word;
  if (AcceptToken("0"))
    word = u"OFF";
  else
    word = ParseIdentifier();
  // The rest of a word such as PWM3A is dropped; only the use matters here.
  if (word.size() >= 3 && word.compare(0, 3, u"PWM") == 0) word = u"PWM";

  if (word == u"DOUT") {
    pin.PinMode = kPinDigitalOut;
    pin.PinLevel = 0;
    if (FirstOutputPin == -1) FirstOutputPin = gp;
  } else if (word == u"DIN" || word == u"INTH" || word == u"INTL" || word == u"INTB") {
    pin.PinMode = kPinDigitalIn;
    pin.PinLevel = 0;
    if (word != u"DIN") {
      if (!ExpectComma(u"Expected , and the interrupt SUB or label")) return;
      const Text routine = ParseIdentifier();
      if (routine.empty() || !(RoutineLines.Contains(routine) || LabelMap.Contains(routine))) {
        RaiseError(u"Interrupt routine " + routine + u" not found");
        return;
      }
      pin.PinIntType = word == u"INTH" ? 1 : word == u"INTL" ? 2 : 3;
      pin.PinIntRoutine = routine;
    }
    // The pull option comes last: DIN, PULLUP but INTL, routine, PULLUP.
    ParsePull(pin);
  } else if (word == u"AIN" || word == u"ARAW") {
    if (gp < 26 || gp > 28) {
      RaiseError(u"GP" + DecimalText(gp) +
                 u" cannot be an analogue input (use GP26, GP27 or GP28)");
      return;
    }
    pin.PinMode = kPinAnalogIn;
    pin.PinLevel = 0;
    pin.PinAraw = word == u"ARAW" ? 1 : 0;
  } else if (word == u"HEARTBEAT") {
    if (gp != 25) {
      RaiseError(u"Only GP25 (the on-board LED) can be HEARTBEAT");
      return;
    }
    pin.PinMode = kPinDigitalOut;
    pin.PinLevel = 1;
    HeartbeatOn = 1;
    HeartbeatDue = NowMs() + 1000;
  } else if (word == u"PWM") {
    pin.PinMode = kPinPwm;
    pin.PinLevel = 0;
    pin.PinDuty = 0;
    if (wasServo) {
      // 1.5 ms plus 0.7 ms per 120 of position, in a 20 ms frame
      pin.PinIsServo = 1;
      // Position 120 gives 7.5 + 3.5 = 11 %, a pulse of 2.2 ms; position -120 gives 4 %, or 0.8
      // ms.
      pin.PinDuty = 7.5 + pin.PinServoPos * 0.7 / 120 / 20 * 100;
    }
  } else if (word == u"OFF") {
    pin.PinMode = kPinOff;
    pin.PinLevel = 0;
  } else if (word == u"IR") {
    pin.PinMode = kPinOwned;
    pin.PinOwner = u"IR";
    pin.PinLevel = 1;
  } else if (word == u"PIO0" || word == u"PIO1" || word == u"PIO2") {
    pin.PinMode = kPinOwned;
    pin.PinOwner = word;
  } else if (word == u"FIN" || word == u"PIN" || word == u"CIN" || word == u"FFIN") {
    SetCountingInput(gp, word);
  } else {
    RaiseError(u"SETPIN supports DOUT, DIN, AIN, ARAW, PWM, INTH, INTL, INTB, FIN, PIN, CIN, "
               u"FFIN, HEARTBEAT, IR, PIO0, PIO1, PIO2 and OFF for now");
    return;
  }
  ExpectEndOfStatement();
  // Also catches what ParsePull and SetCountingInput raised, since neither makes its branch return
  // early.
  if (ErrorPending) return;
  RecordProgramName(gp, programName);
  RefreshPinViews();
}

void SetpinPeripheralPins(const std::vector<Text>& parts, const Text& peripheral) {
  std::vector<const char16_t*> roles;
  if (peripheral.compare(0, 3, u"COM") == 0)
    roles = {u"RX", u"TX"};
  else if (peripheral.compare(0, 3, u"I2C") == 0)
    roles = {u"SDA", u"SCL"};
  else
    roles = {u"RX", u"TX", u"CLK"};
  // The extra part is the peripheral word: SPI with its three roles needs four parts.
  if (parts.size() != roles.size() + 1) {
    Text message = u"SETPIN ";
    for (const char16_t* role : roles) message += LowerText(role) + u", ";
    RaiseError(message + peripheral + u" needs " + DecimalText(int64_t(roles.size())) + u" pins");
    return;
  }
  std::vector<int> pins;
  std::vector<Text> names;
  for (size_t i = 0; i < roles.size(); ++i) {
    SetStatementText(parts[i]);
    const int gp = ParsePinArgument();
    ExpectEndOfStatement();
    if (ErrorPending) return;
    pins.push_back(gp);
    // Kept now, because the next ParsePinArgument replaces LastPinArgumentName.
    names.push_back(LastPinArgumentName);
  }
  for (int gp : pins) {
    if (IsSystemOptionPin(gp)) {
      RaiseError(u"Pin " + DecimalText(PhysicalPinOf(gp)) + u" is reserved on startup");
      return;
    }
  }
  // The order of the pins gives the roles: in SETPIN GP4, GP5, I2C the first pin gets the owner
  // "I2C SDA".
  for (size_t i = 0; i < pins.size(); ++i) {
    PinRecord& pin = PinTable[pins[i]];
    pin.PinMode = kPinOwned;
    pin.PinLevel = 0;
    pin.PinIntType = 0;
    pin.PinIsServo = 0;
    pin.PinOwner = peripheral + u" " + roles[i];
    RecordProgramName(pins[i], names[i]);
  }
  RefreshPinViews();
}

} // namespace tav

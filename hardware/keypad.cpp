// KEYPAD var, int, r1, r2, r3, r4, c1, c2, c3 [, c4] | KEYPAD CLOSE, and the Keypad window's
// keys. The rows and columns are not scanned: a click hands over the key's code.
#include "hardware/keypad.h"

#include "core/ids.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "hardware/device_statement.h"
#include "interpreter/block_linking.h"
#include "interpreter/expression.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/program_table.h"
#include "interpreter/variables.h"
#include "language/number_format.h"
#include "platform/ui/ui.h"

namespace tav {

// Ties a program's KEYPAD statement to the buttons of the Keypad window. CmdKeypad checks the
// statement, closes any earlier keypad, claims the pins and records the variable and optional
// handler. A button press then turns its index into a code and either stores it in the variable or
// leaves it pending for the interrupt. CloseKeypad undoes all of this and also serves as the
// rollback when a pin turns out to be taken.
const char16_t* const KeypadKeyLabels[16] = {u"1", u"2", u"3", u"A", u"4", u"5", u"6", u"B",
                                             u"7", u"8", u"9", u"C", u"*", u"0", u"#", u"D"};
// Indexed like KeypadKeyLabels: index 3 is "A" with code 20, index 12 is "*" with 10, and index 13
// is "0" with 0.
const int KeypadKeyCodes[16] = {1, 2, 3, 20, 4, 5, 6, 21, 7, 8, 9, 22, 10, 0, 11, 23};

namespace {

constexpr char16_t kUsage[] = u"Use KEYPAD var, int, r1, r2, r3, r4, c1, c2, c3 [, c4]";
constexpr char16_t kPinCountMessage[] = u"KEYPAD takes 4 row pins and 3 or 4 column pins";

Text Decimal(int64_t n) { return FormatNumber(double(n)); }

void SetStatus(const Text& text) {
  if (GadgetExists(GadgetKeypadStatus)) SetGadgetText(GadgetKeypadStatus, text);
}

// DEVICE KEYPAD ... is this statement too.
const bool kDeviceFormRegistered = [] {
  // Runs at start-up, so the DEVICE statement can reach CmdKeypad through the handler pointer.
  DeviceKeypadHandler = CmdKeypad;
  return true;
}();

} // namespace

void CloseKeypad() {
  // Pins are given back only while Active is set, which is why the rollback in CmdKeypad sets it
  // before calling here.
  if (KeypadState.Active) {
    for (int gp : KeypadState.Pins) {
      if (gp < 0 || gp >= kPinCount) continue;
      PinRecord& pin = PinTable[gp];
      // The owner is checked by its "KEYPAD" prefix, which covers both rows and columns, so a pin
      // that has since passed to another owner is not switched off.
      if (pin.PinMode == kPinOwned && pin.PinOwner.compare(0, 6, u"KEYPAD") == 0) {
        pin.PinMode = kPinOff;
        pin.PinOwner.clear();
      }
    }
  }
  for (int& gp : KeypadState.Pins) gp = -1;
  KeypadState.Active = 0;
  KeypadInterruptPending = 0;
  KeypadVariable.clear();
  KeypadInterruptSub.clear();
  RefreshKeypadStatus();
}

// Parsing and argument checks all come before the old keypad is closed, so a malformed statement
// leaves it working. Only a pin conflict, found later, ends with no keypad at all.
void CmdKeypad(std::u16string_view arguments) {
  SetStatementText(arguments);
  if (MatchKeyword("CLOSE")) {
    ExpectEndOfStatement();
    if (ErrorPending) return;
    CloseKeypad();
    RefreshPinViews();
    return;
  }
  const Text variable = ParseIdentifier();
  if (ErrorPending) return;
  if (variable.empty() || variable.back() == u'$') {
    RaiseError(u"KEYPAD needs a numeric variable for the key");
    return;
  }
  if (OptionExplicit && !FindVariable(variable)) {
    RaiseError(variable + u" is not declared");
    return;
  }
  if (!ExpectComma(kUsage)) return;

  Text handler;
  // A leading digit means a numeric argument, and only the value 0 is accepted: it leaves handler
  // empty, so presses go straight to the variable.
  const char16_t first = PeekNextCode();
  if (first >= u'0' && first <= u'9') {
    const double value = EvaluateNumber();
    if (ErrorPending) return;
    if (value != 0) {
      RaiseError(u"The interrupt must be a SUB or label name, or 0");
      return;
    }
  } else {
    handler = ParseIdentifier();
    if (ErrorPending) return;
    if (handler.empty() || !(RoutineLines.Contains(handler) || LabelMap.Contains(handler))) {
      RaiseError(u"KEYPAD: no SUB or label called " + handler);
      return;
    }
  }

  int pins[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int count = 0;
  while (AcceptToken(",")) {
    // Tested before the next pin is parsed, so a ninth one raises the error instead of writing
    // past pins[7].
    if (count == 8) {
      RaiseError(kPinCountMessage);
      return;
    }
    const int gp = ParsePinArgument();
    if (ErrorPending) return;
    pins[count++] = gp;
  }
  if (!AtEndOfStatement()) {
    ExpectEndOfStatement();
    return;
  }
  if (count != 7 && count != 8) {
    RaiseError(kPinCountMessage);
    return;
  }

  // The old keypad must let go first, or running KEYPAD again with the same pins would find them
  // in use.
  CloseKeypad();
  for (int k = 0; k < count; ++k) {
    PinRecord& pin = PinTable[pins[k]];
    // This also catches a pin listed twice, because its first claim has already made it kPinOwned.
    if (pin.PinMode != kPinOff) {
      // The pins this statement took go back, so a mistyped pin list leaves none held.
      KeypadState.Active = 1;
      CloseKeypad();
      RefreshPinViews();
      RaiseError(u"Pin " + Decimal(PhysicalPinOf(pins[k])) + u" is already in use");
      return;
    }
    pin.PinMode = kPinOwned;
    // k counts rows first: 0 to 3 give R1 to R4, then 4 gives C1 (4 - 3) and 7 gives C4.
    pin.PinOwner = (k < 4 ? u"KEYPAD R" + Decimal(k + 1) : u"KEYPAD C" + Decimal(k - 3));
    KeypadState.Pins[k] = pins[k];
  }

  KeypadVariable = variable;
  // A variable that already exists at level 0 keeps its value; only a missing one starts at 0.
  if (!FindVariableAt(0, variable)) {
    KeypadKeyCode = 0;
    SetGlobalNumber(KeypadVariable, 0);
  }
  KeypadState.Active = 1;
  // Four of the pins are rows, so 7 pins mean 3 columns and 8 mean 4.
  KeypadState.Columns = count - 4;
  KeypadInterruptSub = handler;
  KeypadInterruptPending = 0;
  RefreshPinViews();
  RefreshKeypadStatus();
}

void PressKeypadKey(int index) {
  if (index < 0 || index >= 16) return;
  if (RunState == kStopped || !KeypadState.Active) {
    SetStatus(u"Run a program that uses KEYPAD first");
    return;
  }
  KeypadKeyCode = KeypadKeyCodes[index];
  // On the interrupt route the variable is not written here; the code waits in KeypadKeyCode under
  // the pending flag.
  if (KeypadInterruptSub.empty())
    SetGlobalNumber(KeypadVariable, KeypadKeyCode);
  else {
    KeypadInterruptPending = 1;
    SignalInterrupt();
  }
  SetStatus(u"Pressed " + Text(KeypadKeyLabels[index]) + u"  (code " +
            Decimal(KeypadKeyCodes[index]) + u")");
}

void RefreshKeypadStatus() {
  const bool threeColumns = KeypadState.Active && KeypadState.Columns == 3;
  // Indexes 3, 7, 11 and 15 are the keys A to D. With no active keypad threeColumns is false, so
  // closing a 4 x 3 keypad enables them again.
  for (int k = 3; k < 16; k += 4)
    if (GadgetExists(GadgetKeypadKeyBase + k)) DisableGadget(GadgetKeypadKeyBase + k, threeColumns);
  if (!KeypadState.Active) {
    SetStatus(u"Waiting for a KEYPAD command");
    return;
  }
  Text status = (threeColumns ? u"4 x 3 keypad: key code goes in " : u"4 x 4 keypad: key code goes in ") +
                KeypadVariable;
  if (!KeypadInterruptSub.empty()) status += u", then " + KeypadInterruptSub + u" runs";
  SetStatus(status);
}

int HandleKeypadGadget(int gadget) {
  if (gadget < GadgetKeypadKeyBase || gadget >= GadgetKeypadKeyBase + KeypadKeyCount) return 0;
  PressKeypadKey(gadget - GadgetKeypadKeyBase);
  return 1;
}

} // namespace tav

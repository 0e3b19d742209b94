// The pins as the user sees them outside the board picture: the "Pins in use" list of
// the main window and the LIST PINS table; and the one procedure that every change of
// the pin table calls.
#include "hardware/hardware.h"

#include "core/ids.h"
#include "core/run_state.h"
#include "display/display.h"
#include "interpreter/run_control.h"
#include "language/number_format.h"
#include "platform/ui/ui.h"

namespace tav {
namespace {

Text PhysicalPinText(int gp) {
  if (gp == 25) return u"LED";
  const int p = PhysicalPinOf(gp);
  return p ? DecimalText(p) : Text(u"-");
}

Text ServoValueText(const PinRecord& pin) {
  const double p = pin.PinServoPos;
  return FixedText(p, 0) + u"  (" + FixedText(p * 0.9 + 90, 0) + u"\u00b0, " +
         FixedText(p * 0.7 / 120 + 1.5, 2) + u" ms)";
}

// What the list showed last, so that it is rebuilt only when a row changed.
Text ShownPinsListKey;

void RefreshPinsList() {
  if (!GadgetExists(GadgetPinsList)) return;
  std::vector<PinsListRow> rows;
  BuildPinsListRows(rows);
  Text key;
  for (const PinsListRow& r : rows) key += r.gp + u'\t' + r.pin + u'\t' + r.mode + u'\t' + r.value + u'\n';
  if (key == ShownPinsListKey && CountGadgetItems(GadgetPinsList) == int(rows.size())) return;
  ShownPinsListKey = key;
  ClearGadgetItems(GadgetPinsList);
  for (const PinsListRow& r : rows)
    AddGadgetItem(GadgetPinsList, -1, r.gp + u'\n' + r.pin + u'\n' + r.mode + u'\n' + r.value);
}

} // namespace

void BuildPinsListRows(std::vector<PinsListRow>& rows) {
  rows.clear();
  for (int gp = 0; gp < kPinCount; ++gp) {
    const PinRecord& pin = PinTable[gp];
    if (pin.PinMode == kPinOff) continue;
    PinsListRow row;
    row.gp = u"GP" + DecimalText(gp);
    row.pin = PhysicalPinText(gp);
    switch (pin.PinMode) {
    case kPinDigitalOut:
      row.mode = u"DOUT";
      row.value = DecimalText(pin.PinLevel);
      break;
    case kPinDigitalIn:
      row.mode = PinModeName(gp);
      row.value = DecimalText(pin.PinLevel);
      break;
    case kPinAnalogIn:
      row.mode = u"AIN";
      row.value = FixedText(pin.PinVolts, 2) + u"V";
      break;
    case kPinPwm:
      if (pin.PinIsServo) {
        row.mode = u"SERVO";
        row.value = ServoValueText(pin);
      } else {
        row.mode = u"PWM";
        row.value = FixedText(pin.PinDuty, 1) + u"% @ " +
                    FixedText(PwmFrequency[(gp >> 1) & 7], 0) + u"Hz";
      }
      break;
    case kPinOwned:
      row.mode = pin.PinOwner;
      if (pin.PinOwner.compare(0, 3, u"PIO") == 0) row.value = DecimalText(pin.PinLevel);
      break;
    case kPinCounting:
      row.mode = CountingModeName(gp);
      row.value = CountingValueText(gp);
      break;
    default: break;
    }
    rows.push_back(row);
  }
}

// While a program runs, its statements may change the pins thousands of times between two
// event passes, and the screen shows only the last state: the list and the picture are then
// brought up to date by timer 1 (within 60 ms) instead of after every change.
int PinViewsStale = 0;

void RefreshPinViews() {
  if (PinViewsHeld) return;
  SyncSelectedPanel();
  if (RunState == kRunning && !Paused) {
    PinViewsStale = 1;
    return;
  }
  PinViewsStale = 0;
  RefreshPinsList();
  DrawPicoPicture();
}

void RefreshStalePinViews() {
  if (!PinViewsStale) return;
  PinViewsStale = 0;
  RefreshPinsList();
  DrawPicoPicture();
}

// LIST PINS
void ListPins() {
  Text text = u"GPIO  Pin  Use";
  for (int gp = 0; gp < kPinCount; ++gp) {
    Text line = u"GP" + DecimalText(gp);
    line.resize(6, u' ');
    Text pin = PhysicalPinText(gp);
    pin.resize(std::max<size_t>(pin.size(), 5), u' ');
    line += pin + PinModeName(gp);
    if (!PinTable[gp].PinName.empty()) line += u"  (" + PinTable[gp].PinName + u")";
    text += u"\n" + line;
  }
  PrintTextLines(0, text);
}

bool CmdListPins(std::u16string_view keyword, std::u16string_view rest) {
  if (!EqualsNoCase(keyword, u"LIST") || !EqualsNoCase(TrimSpaces(rest), u"PINS")) return false;
  ListPins();
  return true;
}

int PhysicalPinPicturePosition(int pin, double& x, double& y) {
  if (pin < 1 || pin > 40) return 0;
  if (pin <= 20) {
    x = 22;
    y = (pin - 1) * 21.9 + 28;
  } else {
    x = 178;
    y = (40 - pin) * 21.9 + 28;
  }
  return 1;
}

int PinPicturePosition(int gp, double& x, double& y) {
  if (gp == 25) {
    x = 49;
    y = 56;
    return 1;
  }
  return PhysicalPinPicturePosition(PhysicalPinOf(gp), x, y);
}

} // namespace tav

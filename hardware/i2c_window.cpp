// The I2C Devices window (5): the devices on the bus, their registers (changed by a
// double click), the temperature, clock, pin and erase controls of each type, and the
// bus log.
#include <algorithm>
#include <cmath>

#include "core/host.h"
#include "core/ids.h"
#include "core/rounding.h"
#include "core/settings_record.h"
#include "hardware/buses.h"
#include "hardware/hardware.h"
#include "language/builtin_library.h"
#include "language/number_format.h"
#include "language/simulated_clock.h"
#include "platform/ui/ui.h"

namespace tav {

namespace {

// Runs parallel to the rows of the register list, with the register number as index.
// ShowI2cRegisters rebuilds it and RefreshI2cDevicesWindow compares against it, so whatever
// rewrites a row must update it too.
std::vector<int> LastShownValues; // the value each register row shows now

// The selection is -1 while the table is empty, so functions that index I2cDevices with it ask
// here first.
bool ValidSelection() { return I2cSelectedDevice >= 0 && I2cSelectedDevice < I2cDeviceCount; }

Text AddressText(int address) { return u"&H" + HexDigits(address & 255, 2); }

Text TwoDecimals(double x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", x);
  return Utf8ToText(buffer);
}

// Counts from 0 in a comma-separated list, so a name must not contain a comma itself. A number
// past the end gives an empty text.
Text NthName(const char16_t* list, int n) {
  std::u16string_view s = list;
  for (int k = 0; k < n; ++k) {
    const size_t comma = s.find(u',');
    if (comma == std::u16string_view::npos) return {};
    s.remove_prefix(comma + 1);
  }
  return Text(s.substr(0, s.find(u',')));
}

// Line feeds separate the cells of a row: the name goes to column 0, and the hex, decimal and
// binary forms to columns 1 to 3.
Text RegisterRow(const I2cDevice& device, int reg, int value) {
  return I2cRegisterName(device, reg) + u"\n" +
         I2cRegisterDump(value, I2cRegisterWidth(device, reg));
}

// Cuts the three-line dump apart for columns 1 to 3. Column 0 keeps its text, as a register's name
// does not depend on its value.
void SetRowCells(int row, const I2cDevice& device, int reg, int value) {
  const Text dump = I2cRegisterDump(value, I2cRegisterWidth(device, reg));
  size_t from = 0;
  for (int column = 1; column <= 3; ++column) {
    const size_t lf = dump.find(u'\n', from);
    SetGadgetItemText(GadgetI2cRegisterList, row,
                      dump.substr(from, lf == Text::npos ? Text::npos : lf - from), column);
    from = lf == Text::npos ? dump.size() : lf + 1;
  }
}

// The type-specific controls that ShowI2cRegisters hides before it shows those of the selected
// type. The eight input pin boxes are not listed here, because they are addressed by number from
// GadgetI2cInputBitBase.
const int kTypeGadgets[] = {GadgetI2cTemperatureLabel, GadgetI2cTemperature,
                            GadgetI2cSetTemperature,   GadgetI2cClockLabel,
                            GadgetI2cSetPcTime,        GadgetI2cInputsLabel,
                            GadgetI2cErase};

// A type-specific control is shown and usable only for the types it belongs to.
void EnableTypeGadget(int gadget, bool on) {
  if (!GadgetExists(gadget)) return;
  DisableGadget(gadget, !on);
  HideGadget(gadget, !on);
}

void StatusLine() {
  if (!ValidSelection()) return;
  const I2cDevice& d = I2cDevices[I2cSelectedDevice];
  Text line = I2cDeviceTypeName(d.type) + u" at " + AddressText(d.address);
  char buffer[64];
  switch (d.type) {
  case kI2cLm75:
    std::snprintf(buffer, sizeof buffer, "%.1f", d.temperature);
    line += u"   -   reading " + Utf8ToText(buffer) + u" C";
    break;
  case kI2c24c32: line += u"   -   address pointer &H" + HexDigits(d.pointer, 3); break;
  case kI2cGeneric:
    line += u"   -   " + FormatNumber(d.size) + u" registers, pointer &H" + HexDigits(d.pointer, 2);
    break;
  case kI2cDs3231: line += u"   -   pointer &H" + HexDigits(d.pointer, 2); break;
  default: {
    auto bits = [](int v) {
      Text out;
      for (int b = 7; b >= 0; --b) out += (v >> b) & 1 ? u'1' : u'0';
      return out;
    };
    // A PCF8574 pin reads 1 only if the program wrote 1 to it and the outside leaves it high.
    // Outputs 11110000 with inputs 10101010 read as 10100000.
    SetGadgetText(GadgetI2cInputsLabel, u"Outputs written by the Pico: " + bits(d.outputs) +
                                            u"     Pico reads: " + bits(d.inputs & d.outputs) +
                                            u"   (P7 .. P0)");
    break;
  }
  }
  SetGadgetText(GadgetI2cDeviceInfo, line);
}

// The time is worked out from the PC clock and the stored offset at each call, so no counter has
// to be advanced.
Text ClockLine(const I2cDevice& d) {
  const DateFields f = SplitDateTime(PcLocalSeconds() + d.clockOffset);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "Clock: %02d/%02d/%04d  %02d:%02d:%02d", int(f.day),
                int(f.month), int(f.year), int(f.hour), int(f.minute), int(f.second));
  return Utf8ToText(buffer);
}

// On entry value holds the suggested answer, on return the trimmed reply. A cancelled box and a
// blank reply both give 0, and callers then change nothing.
int PromptAnswer(const Text& title, const Text& prompt, Text& value) {
  if (!InputRequester(title, prompt, value)) return 0;
  value = Text(TrimSpaces(value));
  return value.empty() ? 0 : 1;
}

} // namespace

// For a PCF8574 the rows are views of the chip's state, not numbered registers. The texts serve
// both the register list and the prompt of EditI2cRegister.
Text I2cRegisterName(const I2cDevice& device, int n) {
  switch (device.type) {
  case kI2cDs3231:
    return u"&H" + HexDigits(n, 2) + u"  " +
           NthName(u"Seconds,Minutes,Hours,Day of week,Date,Month,Year,Alarm 1 seconds,Alarm 1 "
                   u"minutes,Alarm 1 hours,Alarm 1 day,Alarm 2 minutes,Alarm 2 hours,Alarm 2 "
                   u"day,Control,Status,Aging offset,Temperature MSB,Temperature LSB",
                   n);
  case kI2cLm75:
    return FormatNumber(n) + u"  " +
           NthName(u"Temperature,Configuration,Hysteresis (Thyst),Over-temperature (Tos)", n);
  case kI2cPcf8574:
    return NthName(u"Input pins (from outside),Outputs (written by the Pico),Read value (inputs "
                   u"AND outputs)",
                   n);
  case kI2c24c32: return u"Byte &H" + HexDigits(n, 3);
  default: return u"Register &H" + HexDigits(n, 2);
  }
}

// The width sets the leading zeros: 37 with 8 bits gives &H25, 37 and 00100101. The order of the
// three lines must match the columns filled by SetRowCells.
Text I2cRegisterDump(int value, int bits) {
  Text binary;
  for (int b = bits - 1; b >= 0; --b) binary += (value >> b) & 1 ? u'1' : u'0';
  return u"&H" + HexDigits(value, bits / 4) + u"\n" + FormatNumber(value) + u"\n" + binary;
}

// A prefix decides the base; without one, hexDefault does, so "68" is 104 for an address prompt
// and 68 for a register value. Digits end at the first character that does not fit, so "&H4G"
// gives 4.
double ParseNumberText(std::u16string_view text, bool hexDefault) {
  const Text t = UpperText(TrimSpaces(text));
  auto digits = [](std::u16string_view s, int base) {
    // Summing in a double means a long entry grows large and does not wrap round to a small valid
    // number; callers check the range or finiteness before converting.
    double n = 0;
    for (char16_t c : s) {
      const int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'A' && c <= u'F' ? c - u'A' + 10 : 99;
      if (d >= base) break;
      n = n * base + d;
    }
    return n;
  };
  const std::u16string_view s = t;
  if (s.starts_with(u"&H") || s.starts_with(u"0X")) return digits(s.substr(2), 16);
  if (s.starts_with(u"$")) return digits(s.substr(1), 16);
  if (s.starts_with(u"&B")) return digits(s.substr(2), 2);
  return hexDefault ? digits(s, 16) : LeadingDecimalNumber(s);
}

// Call this after the device table has changed: it refills the list, brings the selection back
// into range and redraws the registers of whatever is selected now.
void RefreshI2cDeviceList() {
  if (!GadgetExists(GadgetI2cDeviceList)) return;
  ClearGadgetItems(GadgetI2cDeviceList);
  for (int i = 0; i < I2cDeviceCount; ++i)
    AddGadgetItem(GadgetI2cDeviceList, -1,
                  AddressText(I2cDevices[i].address) + u"\n" + I2cDeviceTypeName(I2cDevices[i].type));
  // After the last row was removed, the selection moves up to the new last one, or to -1 when the
  // table is empty. The next line selects the first device once there is one.
  if (I2cSelectedDevice >= I2cDeviceCount) I2cSelectedDevice = I2cDeviceCount - 1;
  if (I2cSelectedDevice < 0 && I2cDeviceCount > 0) I2cSelectedDevice = 0;
  if (I2cSelectedDevice >= 0) SetGadgetState(GadgetI2cDeviceList, I2cSelectedDevice);
  ShowI2cRegisters();
}

// Rebuilds the register list and the type controls from nothing, as needed when the selected
// device changes. Routine value changes go through RefreshI2cDevicesWindow, which rewrites single
// cells.
void ShowI2cRegisters() {
  if (!GadgetExists(GadgetI2cRegisterList)) return;
  // The controls of different types share the same space in the window, so those of the previous
  // type must be gone before the new ones appear.
  for (int gadget : kTypeGadgets) EnableTypeGadget(gadget, false);
  for (int p = 0; p < 8; ++p) EnableTypeGadget(GadgetI2cInputBitBase + p, false);
  ClearGadgetItems(GadgetI2cRegisterList);
  LastShownValues.clear();
  if (!ValidSelection()) {
    SetGadgetText(GadgetI2cDeviceInfo, u"No device selected: use Add to put one on the bus");
    return;
  }
  I2cDevice& d = I2cDevices[I2cSelectedDevice];
  // The clock registers are computed from the clock on demand, so they must be brought up to date
  // before they are read.
  if (d.type == kI2cDs3231) RtcRegistersFromClock(d);
  const int count = I2cRegisterCount(d);
  LastShownValues.resize(size_t(count));
  for (int r = 0; r < count; ++r) {
    const int value = I2cGetRegister(d, r);
    AddGadgetItem(GadgetI2cRegisterList, -1, RegisterRow(d, r, value));
    LastShownValues[size_t(r)] = value;
  }
  if (d.type == kI2cDs3231 || d.type == kI2cLm75) {
    for (int gadget : {GadgetI2cTemperatureLabel, GadgetI2cTemperature, GadgetI2cSetTemperature})
      EnableTypeGadget(gadget, true);
    SetGadgetText(GadgetI2cTemperature, TwoDecimals(d.temperature));
  }
  if (d.type == kI2cDs3231) {
    EnableTypeGadget(GadgetI2cClockLabel, true);
    EnableTypeGadget(GadgetI2cSetPcTime, true);
    SetGadgetText(GadgetI2cClockLabel, ClockLine(d));
  }
  if (d.type == kI2cPcf8574) {
    for (int p = 0; p < 8; ++p) {
      EnableTypeGadget(GadgetI2cInputBitBase + p, true);
      // The boxes start from the stored pins; bit p of inputs belongs to box p.
      SetGadgetState(GadgetI2cInputBitBase + p, (d.inputs >> p) & 1);
    }
    EnableTypeGadget(GadgetI2cInputsLabel, true);
  }
  if (d.type == kI2c24c32) EnableTypeGadget(GadgetI2cErase, true);
  I2cChanged = 1;
  StatusLine();
}

// Meant for repeated calls: it does little unless something changed. While the window is hidden it
// returns before clearing I2cChanged, so a change made meanwhile is shown once the window is
// visible again.
void RefreshI2cDevicesWindow() {
  if (!WindowExists(WindowI2cDevices) || !IsWindowVisible(WindowI2cDevices) || !ValidSelection())
    return;
  I2cDevice& d = I2cDevices[I2cSelectedDevice];
  // A clock changes without any access to it, so a DS3231 counts as changed on each pass.
  if (d.type == kI2cDs3231) {
    RtcRegistersFromClock(d);
    SetGadgetText(GadgetI2cClockLabel, ClockLine(d));
    I2cChanged = 1;
  }
  if (!I2cChanged) return;
  // Cleared before the registers are read, so a change flagged after this point is left for the
  // next pass.
  I2cChanged = 0;
  // Taking the smaller of the two counts keeps the loop inside both the list and the remembered
  // values.
  const int rows = std::min(CountGadgetItems(GadgetI2cRegisterList), int(LastShownValues.size()));
  for (int r = 0; r < rows; ++r) {
    const int value = I2cGetRegister(d, r);
    // Rows with the same value are left alone, which matters for the 4096 rows of a 24C32.
    if (value == LastShownValues[size_t(r)]) continue;
    SetRowCells(r, d, r, value);
    LastShownValues[size_t(r)] = value;
  }
  StatusLine();
}

void LayoutI2cDevicesWindow() {
  if (!WindowExists(WindowI2cDevices)) return;
  // Below 600 by 480 the layout stops shrinking and the window shows just part of it.
  const int width = std::max(WindowWidth(WindowI2cDevices), 600);
  const int height = std::max(WindowHeight(WindowI2cDevices), 480);
  const int right = width - 8;
  const int x = 236;
  ResizeGadget(GadgetI2cDeviceList, 8, 8, 224, 342);
  SetGadgetColumnWidth(GadgetI2cDeviceList, 0, 68);
  SetGadgetColumnWidth(GadgetI2cDeviceList, 1, 152);
  ResizeGadget(GadgetI2cAdd, 8, 354, 108, 26);
  ResizeGadget(GadgetI2cRemove, 124, 354, 108, 26);
  ResizeGadget(GadgetI2cDeviceInfo, x, 10, right - x, 20);
  ResizeGadget(GadgetI2cTemperatureLabel, x, 38, 130, 20);
  ResizeGadget(GadgetI2cTemperature, x + 134, 34, 80, 26);
  ResizeGadget(GadgetI2cSetTemperature, x + 220, 34, 60, 26);
  // Pin boxes, temperature controls and erase button overlap on purpose: ShowI2cRegisters makes
  // visible only those of the selected type.
  for (int p = 0; p < 8; ++p) ResizeGadget(GadgetI2cInputBitBase + p, x + p * 46, 36, 44, 22);
  ResizeGadget(GadgetI2cErase, x, 34, 140, 26);
  ResizeGadget(GadgetI2cClockLabel, x, 68, right - x - 150, 20);
  ResizeGadget(GadgetI2cInputsLabel, x, 68, right - x, 20);
  ResizeGadget(GadgetI2cSetPcTime, right - 140, 64, 140, 26);
  ResizeGadget(GadgetI2cRegisterList, x, 94, right - x, 286);
  // The name column takes what is left after 300 for the three value columns, but at least 200. A
  // width of 800 gives 792 - 236 - 300 = 256; at 600 the result would be 56, so 200 applies.
  const int registerWidth = std::max(right - x - 300, 200);
  SetGadgetColumnWidth(GadgetI2cRegisterList, 0, registerWidth);
  ResizeGadget(GadgetI2cLogTraffic, 8, 386, 140, 22);
  ResizeGadget(GadgetI2cLogClear, 152, 384, 64, 26);
  ResizeGadget(GadgetI2cLogFont, 222, 384, 100, 26);
  ResizeGadget(GadgetI2cOnTop, right - 140, 386, 140, 22);
  // The bus log takes the extra height, since the controls above it have fixed positions.
  ResizeGadget(GadgetI2cBusLog, 8, 414, width - 16, std::max(height - 422, 40));
}

// Asks for the address and, for a generic device, the size. The table is changed after the last
// question, so cancelling at any point leaves the bus as it was.
void AddI2cDevice(int type) {
  if (type < kI2cDs3231 || type > kI2cGeneric) return;
  if (I2cDeviceCount >= kI2cMaxDevices) {
    Host.MessageDialog(u"Tavrino", u"The I2C bus already has 16 devices.", MessageOk);
    return;
  }
  // Indexed by device type, with an unused entry at 0. The texts are hex without a prefix, as the
  // prompt expects, so a new type needs an entry here and a size below.
  static const char16_t* const kUsual[] = {u"", u"68", u"48", u"20", u"50", u"40"};
  Text answer = kUsual[type];
  if (!PromptAnswer(u"Add " + I2cDeviceTypeName(type), u"I2C address in hex (08 to 77):", answer))
    return;
  const double address = ParseNumberText(answer, true);
  // The range is checked on the double, before the conversion to int, so an overlong entry is
  // refused and not converted.
  if (!(address >= 0x08 && address <= 0x77)) {
    Host.MessageDialog(u"Tavrino", u"The address must be between &H08 and &H77.", MessageOk);
    return;
  }
  const int a = int(address);
  // An address must be unique in the table, because devices are looked up by address alone.
  if (FindI2cDevice(a) >= 0) {
    Host.MessageDialog(u"Tavrino", u"There is already a device at " + AddressText(a) + u".",
                       MessageOk);
    return;
  }
  int size = 0;
  if (type == kI2cGeneric) {
    Text registers = u"16";
    if (!PromptAnswer(u"Generic I2C device", u"Number of registers (1 to 256):", registers)) return;
    const double n = LeadingDecimalNumber(registers);
    // Out-of-range sizes are pulled to the nearest limit: 300 becomes 256 and 0 becomes 1.
    size = n >= 256 ? 256 : n < 1 ? 1 : int(n);
  } else {
    static const int kSizes[] = {0, 19, 4, 3, 4096};
    size = kSizes[type];
  }
  // The entry is filled in before the count is raised to include it, and it becomes the selected
  // device.
  InitI2cDevice(I2cDevices[I2cDeviceCount], type, a, size);
  I2cSelectedDevice = I2cDeviceCount;
  ++I2cDeviceCount;
  RefreshI2cDeviceList();
}

void RemoveI2cDevice() {
  if (!ValidSelection()) return;
  // Later devices move down one place and keep their order. The selection index stays, so it now
  // means the next device; if the last one was removed, RefreshI2cDeviceList moves it back by one.
  for (int i = I2cSelectedDevice; i + 1 < I2cDeviceCount; ++i) I2cDevices[i] = I2cDevices[i + 1];
  --I2cDeviceCount;
  RefreshI2cDeviceList();
}

// The row number is the register number, so the list must keep its rows in register order.
void EditI2cRegister() {
  const int row = GetGadgetState(GadgetI2cRegisterList);
  if (row < 0 || !ValidSelection()) return;
  I2cDevice& d = I2cDevices[I2cSelectedDevice];
  // Row 2 of a PCF8574 is the AND of inputs and outputs, not a stored value, so there is nothing
  // to set.
  if (row >= I2cRegisterCount(d) || (d.type == kI2cPcf8574 && row == 2)) return;
  // Otherwise the prompt would offer the clock value from the last refresh.
  if (d.type == kI2cDs3231) RtcRegistersFromClock(d);
  const int value = I2cGetRegister(d, row);
  const Text hex = HexDigits(value, I2cRegisterWidth(d, row) / 4);
  Text answer = u"&H" + hex;
  if (!PromptAnswer(u"Set register",
                    I2cRegisterName(d, row) + u" is &H" + hex + u" (" + FormatNumber(value) +
                        u").\nNew value (&H.. for hex, &B.. for binary, or decimal):",
                    answer))
    return;
  const double v = ParseNumberText(answer, false);
  // An entry so long that it becomes infinite is stored as 0, because it has no integer value.
  I2cSetRegister(d, row, std::isfinite(v) ? TruncToInt64(v) : 0);
  ShowI2cRegisters();
  // The rebuild above emptied the list, so the edited row has to be selected again.
  SetGadgetState(GadgetI2cRegisterList, row);
}

void SetI2cDeviceTemperature() {
  if (!ValidSelection()) return;
  I2cDevice& d = I2cDevices[I2cSelectedDevice];
  Text text = GetGadgetText(GadgetI2cTemperature);
  // A decimal comma is accepted: "21,5" is read as 21.5 and written back to the box as 21.50.
  std::replace(text.begin(), text.end(), u',', u'.');
  double t = LeadingDecimalNumber(text);
  // The value is held between -55 and 125, so 200 becomes 125. If no finite number results, 22.5
  // is used.
  t = std::isfinite(t) ? std::clamp(t, -55.0, 125.0) : 22.5;
  d.temperature = t;
  SetGadgetText(GadgetI2cTemperature, TwoDecimals(t));
  I2cChanged = 1;
  Host.SetStatusText(I2cDeviceTypeName(d.type) + u" at " + AddressText(d.address) + u" now reads " +
                     TwoDecimals(t) + u" C");
}

// Copies the state of the box into the bit and does not flip the bit, so a repeated event cannot
// put the two out of step. Box 3 sets or clears the value 8.
void TogglePcf8574InputBit(int bit) {
  if (!ValidSelection() || bit < 0 || bit > 7) return;
  I2cDevice& d = I2cDevices[I2cSelectedDevice];
  if (GetGadgetState(GadgetI2cInputBitBase + bit)) d.inputs |= 1 << bit;
  else d.inputs &= ~(1 << bit);
  I2cChanged = 1;
}

// Returns 1 when the event is dealt with here, even if nothing had to be done, and 0 to leave it
// to the caller, as for the on-top box and the log font button.
int HandleI2cDevicesGadget(int gadget, int eventType) {
  // Relies on the eight pin boxes having consecutive numbers, from P0 at the base to P7.
  if (gadget >= GadgetI2cInputBitBase && gadget < GadgetI2cInputBitBase + 8) {
    TogglePcf8574InputBit(gadget - GadgetI2cInputBitBase);
    return 1;
  }
  switch (gadget) {
  case GadgetI2cDeviceList: {
    const int row = GetGadgetState(gadget);
    // Clicking the row that is already selected does nothing, which spares a rebuild and keeps the
    // selected register row.
    if (row >= 0 && row != I2cSelectedDevice && row < I2cDeviceCount) {
      I2cSelectedDevice = row;
      ShowI2cRegisters();
    }
    return 1;
  }
  case GadgetI2cAdd: DisplayPopupMenu(PopupI2cDeviceTypes, WindowI2cDevices); return 1;
  case GadgetI2cRemove: RemoveI2cDevice(); return 1;
  case GadgetI2cSetTemperature: SetI2cDeviceTemperature(); return 1;
  case GadgetI2cSetPcTime:
    if (ValidSelection()) {
      // With an offset of 0 the chip shows the PC's local time and stays with it.
      I2cDevices[I2cSelectedDevice].clockOffset = 0;
      I2cChanged = 1;
    }
    return 1;
  case GadgetI2cErase:
    if (ValidSelection()) {
      // An erased EEPROM cell reads as FF, so that is the fill value, not 0.
      I2cDevices[I2cSelectedDevice].memory.fill(0xFF);
      I2cChanged = 1;
    }
    return 1;
  case GadgetI2cRegisterList:
    // A single click just selects a row; editing takes a double click.
    if (eventType == int(EventType::LeftDoubleClick)) EditI2cRegister();
    return 1;
  case GadgetI2cLogTraffic: I2cLogEnabled = GetGadgetState(gadget) ? 1 : 0; return 1;
  case GadgetI2cLogClear: SetGadgetText(GadgetI2cBusLog, Text()); return 1;
  case GadgetI2cDeviceInfo:
  case GadgetI2cTemperatureLabel:
  case GadgetI2cTemperature:
  case GadgetI2cClockLabel:
  case GadgetI2cInputsLabel:
  case GadgetI2cBusLog: return 1;
  default: return 0;
  }
}

int HandleI2cDevicesMenu(int menuId) {
  // The Enter shortcut does the same as the button that sets the temperature.
  if (menuId == MenuIdI2cEnter) {
    SetI2cDeviceTemperature();
    return 1;
  }
  // The menu numbers must be consecutive and in the order of the device types: the first entry
  // gives type 1, the DS3231, and the last gives the generic device.
  if (menuId >= MenuIdI2cAddDs3231 && menuId <= MenuIdI2cAddGeneric) {
    AddI2cDevice(menuId - MenuIdI2cAddDs3231 + 1);
    return 1;
  }
  return 0;
}

} // namespace tav

// The I2C and I2C2 statements on the simulated device table, the byte lists their writes
// share with SPI WRITE and I2C SLAVE WRITE, and RTC on the first DS3231 of the bus.
#include "core/host.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "hardware/buses.h"
#include "hardware/hardware.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"
#include "interpreter/variables.h"
#include "language/number_format.h"
#include "language/simulated_clock.h"

#include <algorithm>
#include <bit>

namespace tav {

namespace {

Text BusName(int bus) { return bus == 2 ? u"I2C2" : u"I2C"; }

// An address as the device table compares it (no range check: far-off values find nothing).
int AddressValue(int64_t address) {
  // Narrowing a large number straight to int could land on a real device: 4294967400 is 2^32 + 104
  // and would turn into 104, which is &H68.
  return address < -1000000 || address > 1000000 ? -1 : int(address);
}

// Appends the bytes of one array NAME() argument (the cursor is on its name).
void AppendArrayBytes(int64_t count, std::vector<uint8_t>& bytes) {
  Text name;
  int64_t level = 0;
  // A null result adds nothing here; CollectByteArguments checks ErrorPending after the call.
  const Variable* d = ParseDeclaredArray(name, level);
  if (!d) return;
  // The upper bound is inclusive and the lower one is OPTION BASE: with base 0 and upper bound 9
  // there are 10 elements, so a count of 10 passes and 11 is refused.
  if (d->ub1 - OptionBase + 1 < count) {
    RaiseError(u"Array " + name + u" is too small for " + FormatNumber(double(count)) + u" bytes");
    return;
  }
  // The first column's elements from OPTION BASE on, read where they lie, until count
  // bytes are in (a string element reads as 0).
  const int64_t first = int64_t(bytes.size()), wanted = std::max<int64_t>(0, count - first);
  // The space is zeroed first, so string arrays and runs without storage need no further work:
  // their bytes stay 0 and still count as given.
  bytes.resize(size_t(first + wanted), 0);
  if (d->isString) return;
  NumericArrayView view;
  if (!ViewArray(const_cast<Variable&>(*d), name, view)) return;
  // Values arrive in runs, with k as the offset of a run's first element. In an integer array the
  // 8 bytes of each slot hold an int64, so the bits are reinterpreted; converting them as a double
  // would give a wrong number.
  view.ForEachRun(
      [&](int64_t k, const double* raw, int64_t n) {
        if (!raw) return;
        for (int64_t q = 0; q < n; ++q)
          bytes[size_t(first + k + q)] =
              uint8_t((view.isInteger ? std::bit_cast<int64_t>(raw[q]) : TruncToInt64(raw[q])) &
                      0xFF);
      },
      0, wanted);
}

// One bus read or write of RTC GETREG and SETREG: neither logged nor seen in MM.I2C.
int ChipAddress(int chip) { return I2cDevices[chip].address; }

} // namespace

// Arguments may be mixed: a string gives one byte per character, a number its low 8 bits, a whole
// array as many elements as are still needed. With count 3, the arguments "AB", 1, 300 give 41 42
// 01 2C hex, cut to 41 42 01. With count 5 the same list raises an error, since just 4 were given.
void CollectByteArguments(int64_t count, std::vector<uint8_t>& bytes) {
  bytes.clear();
  int64_t given = 0;
  do {
    if (IsWholeArrayArgument()) {
      const size_t before = bytes.size();
      AppendArrayBytes(count, bytes);
      given += int64_t(bytes.size() - before);
    } else {
      Value v;
      EvaluateExpression(v);
      if (ErrorPending) return;
      if (v.type == 1) {
        for (char16_t c : v.text) bytes.push_back(uint8_t(c & 0xFF));
        given += int64_t(v.text.size());
      } else {
        bytes.push_back(uint8_t(TruncToInt64(v.number) & 0xFF));
        ++given;
      }
    }
    if (ErrorPending) return;
  } while (AcceptToken(","));
  // Surplus data is dropped without an error; too little data is an error.
  if (int64_t(bytes.size()) > count) bytes.resize(size_t(count));
  if (given < count)
    RaiseError(u"Not enough data: " + FormatNumber(double(count)) + u" bytes needed, " +
               FormatNumber(double(given)) + u" given");
}

// I2C OPEN speed [, timeout] | CLOSE | WRITE addr, option, count, data ... |
// READ addr, option, count, target | CHECK addr | SLAVE ...
void CmdI2c(int bus, std::u16string_view text) {
  SetStatementText(text);
  const Text name = BusName(bus);
  const Text word = ParseIdentifier();
  if (word == u"OPEN") {
    // Speed and timeout are evaluated so that mistakes in them are reported, but their values are
    // not used.
    EvaluateNumber();
    if (!ErrorPending && AcceptToken(",")) EvaluateNumber();
    ExpectEndOfStatement();
    if (!ErrorPending) I2cBusOpen[bus] = 1;
    return;
  }
  if (word == u"CLOSE") {
    ExpectEndOfStatement();
    if (!ErrorPending) I2cBusOpen[bus] = 0;
    return;
  }
  // Handled before the open check, so SLAVE works without an I2C OPEN on that bus.
  if (word == u"SLAVE") {
    CmdI2cSlave(bus);
    return;
  }
  const bool isWrite = word == u"WRITE", isRead = word == u"READ", isCheck = word == u"CHECK";
  if (!isWrite && !isRead && !isCheck) {
    RaiseError(u"Expected OPEN, WRITE, READ, CHECK or CLOSE after " + name);
    return;
  }
  if (!I2cBusOpen[bus]) {
    RaiseError(name + u" is not open (use " + name + u" OPEN speed, timeout)");
    return;
  }
  const int64_t addressValue = EvaluateInteger();
  if (ErrorPending) return;
  const int address = AddressValue(addressValue);
  std::vector<uint8_t> bytes;
  if (isCheck) {
    ExpectEndOfStatement();
    if (ErrorPending) return;
    const bool found = FindI2cDevice(address) >= 0;
    // MM.I2C is 0 when a device answered and 1 when none did. A statement that returns early with
    // an error leaves the previous value.
    MmI2c = found ? 0 : 1;
    // The log shows the low 8 bits of the address as typed, while the search used the full value,
    // so an address of 360 is logged as 104 but is not matched as 104.
    I2cBusLog(bus, int(addressValue & 255), false, found, bytes);
    return;
  }
  if (!ExpectComma("Expected ,")) return;
  EvaluateNumber(); // the option: no effect on the simulated bus
  if (ErrorPending || !ExpectComma("Expected ,")) return;
  const int64_t count = EvaluateInteger();
  if (ErrorPending) return;
  // The limit is checked before any data is collected, so CollectByteArguments gets a count it can
  // use as a size.
  if (count < 1 || count > 255) {
    RaiseError(u"Byte count must be 1 to 255");
    return;
  }
  if (!ExpectComma("Expected ,")) return;
  int ack = 0;
  if (isWrite) {
    CollectByteArguments(count, bytes);
    ExpectEndOfStatement();
    if (ErrorPending) return;
    ack = I2cBusWrite(address, bytes);
    I2cBusLog(bus, int(addressValue & 255), false, ack != 0, bytes);
  } else {
    ack = I2cBusRead(address, int(count), bytes);
    I2cBusLog(bus, int(addressValue & 255), true, ack != 0, bytes);
    if (ack) {
      // The target is parsed and filled in one step, so this must run while the cursor stands on
      // it, and the end of the statement is checked after it.
      ReceiveIntoVariable(bytes);
      ExpectEndOfStatement();
    } else {
      // Without an answer the target is not parsed at all; moving the cursor past the end marks
      // the rest of the statement as done.
      ParsePosition = StatementLength + 1; // the target keeps its value
    }
  }
  MmI2c = ack ? 0 : 1;
}

// Returns the index of the first DS3231 in the device table, adding one if there is none, or -1
// after raising an error. An index is valid until the table changes, so callers fetch it anew for
// each statement.
int EnsureRtcChip() {
  for (int i = 0; i < I2cDeviceCount; ++i)
    if (I2cDevices[i].type == kI2cDs3231) return i;
  // A chip can be added only if the table has room and no other type of device already sits at
  // &H68.
  if (I2cDeviceCount >= kI2cMaxDevices || FindI2cDevice(0x68) >= 0) {
    RaiseError(u"RTC: no DS3231 on the I2C bus (add one in the I2C Devices window)");
    return -1;
  }
  const int chip = I2cDeviceCount++;
  InitI2cDevice(I2cDevices[chip], kI2cDs3231, 0x68, 19);
  // The new chip starts with the program's own clock offset, so an RTC GETTIME that has just added
  // it does not move the program's clock.
  I2cDevices[chip].clockOffset = ClockOffsetSeconds;
  I2cChanged = 1;
  RefreshI2cDeviceList();
  Host.FlushConsoleOutput();
  Host.ConsoleWriteNow(u"(Tavrino added a DS3231 clock at &H68 - see View > I2C Devices)");
  return chip;
}

namespace {

// The number at the start of a field: leading blanks skipped, text after the digits ignored.
int64_t LeadingNumber(std::u16string_view field) {
  size_t i = 0;
  while (i < field.size() && (field[i] == u' ' || field[i] == u'\t')) ++i;
  // The limit stops the digits long before int64 could overflow. "25abc" gives 25, and an empty
  // field or one starting with a sign gives 0.
  int64_t n = 0;
  while (i < field.size() && field[i] >= u'0' && field[i] <= u'9' && n < 100000000)
    n = n * 10 + (field[i++] - u'0');
  return n;
}

// Fields count from 0: field 2 of "25/12/24" split at "/" is "24". A field past the last separator
// is empty, which LeadingNumber turns into 0.
std::u16string_view FieldOf(std::u16string_view text, char16_t separator, int index) {
  for (int k = 0; k < index; ++k) {
    const size_t at = text.find(separator);
    if (at == std::u16string_view::npos) return {};
    text.remove_prefix(at + 1);
  }
  return text.substr(0, text.find(separator));
}

void RtcSetTime() {
  // Order is year, month, day, hour, minute, second. What the statement leaves out stays 0, so
  // SETTIME 24, 12, 25 means midnight on that day.
  int64_t v[6] = {};
  SkipBlanks();
  if (CurrentChar() == u'"') {
    const Text whole = Text(TrimSpaces(EvaluateString()));
    if (ErrorPending) return;
    const size_t blank = whole.find(u' ');
    const std::u16string_view date = std::u16string_view(whole).substr(0, blank);
    const std::u16string_view time =
        blank == Text::npos ? std::u16string_view() : std::u16string_view(whole).substr(blank + 1);
    // The text form puts the day first, so the fields are stored crosswise into the year-first
    // array.
    v[2] = LeadingNumber(FieldOf(date, u'/', 0));
    v[1] = LeadingNumber(FieldOf(date, u'/', 1));
    v[0] = LeadingNumber(FieldOf(date, u'/', 2));
    v[3] = LeadingNumber(FieldOf(time, u':', 0));
    v[4] = LeadingNumber(FieldOf(time, u':', 1));
    v[5] = LeadingNumber(FieldOf(time, u':', 2));
  } else {
    for (int k = 0; k < 6; ++k) {
      if (k > 0 && !AcceptToken(",")) break;
      v[k] = EvaluateInteger();
      if (ErrorPending) return;
    }
  }
  ExpectEndOfStatement();
  if (ErrorPending) return;
  // Two-digit years belong to this century: 24 becomes 2024. The check below then admits 2000 to
  // 2099.
  if (v[0] >= 0 && v[0] < 100) v[0] += 2000;
  DateFields f;
  f.year = v[0], f.month = v[1], f.day = v[2], f.hour = v[3], f.minute = v[4], f.second = v[5];
  const int64_t t = f.year >= 2000 && f.year <= 2099 ? MakeDateTime(f) : -1;
  if (t < 0) {
    RaiseError(u"RTC SETTIME: invalid date or time");
    return;
  }
  // The chip is looked up after the date has passed its checks, so a bad date does not add a
  // device to the bus.
  const int chip = EnsureRtcChip();
  if (chip < 0) return;
  // The chip stores a distance from the PC clock, not a time, so it keeps running by itself.
  // Setting 13:00:00 when the PC shows 12:00:00 stores 3600. The program's own clock follows only
  // with RTC GETTIME.
  I2cDevices[chip].clockOffset = t - PcLocalSeconds();
  I2cChanged = 1;
}

} // namespace

// RTC GETTIME | SETTIME y, m, d, h, mi, s | SETTIME "dd/mm/yy hh:mm:ss" |
// GETREG reg, var | SETREG reg, value
void CmdRtc(std::u16string_view text) {
  SetStatementText(text);
  const Text word = ParseIdentifier();
  if (word == u"GETTIME") {
    ExpectEndOfStatement();
    if (ErrorPending) return;
    const int chip = EnsureRtcChip();
    if (chip >= 0) ClockOffsetSeconds = I2cDevices[chip].clockOffset;
    return;
  }
  if (word == u"SETTIME") {
    RtcSetTime();
    return;
  }
  if (word != u"GETREG" && word != u"SETREG") {
    RaiseError(u"Expected RTC GETTIME, SETTIME, GETREG or SETREG");
    return;
  }
  const int64_t reg = EvaluateInteger();
  if (ErrorPending) return;
  if (!ExpectComma("Expected , after the register number")) return;
  // Registers 0 to 18 match the 19 with which EnsureRtcChip creates the chip.
  if (reg < 0 || reg > 18) {
    RaiseError(u"RTC: the DS3231 has registers 0 to 18");
    return;
  }
  const int chip = EnsureRtcChip();
  if (chip < 0) return;
  const int address = ChipAddress(chip);
  if (word == u"GETREG") {
    const VarRef var = ParseVariableRef();
    if (ErrorPending || !var) return;
    ExpectEndOfStatement();
    if (ErrorPending) return;
    // As on the real chip, a register is read in two steps: a one-byte write sets the register
    // pointer, then one byte is read from there.
    std::vector<uint8_t> bytes{uint8_t(reg)};
    I2cBusWrite(address, bytes);
    I2cBusRead(address, 1, bytes);
    AssignNumber(var, bytes.empty() ? 0 : bytes[0]);
    return;
  }
  const int64_t value = EvaluateInteger();
  if (ErrorPending) return;
  ExpectEndOfStatement();
  if (ErrorPending) return;
  // Register number and value must go out in one write: the first byte sets the pointer and the
  // second is stored there.
  I2cBusWrite(address, {uint8_t(reg), uint8_t(value & 0xFF)});
}

} // namespace tav

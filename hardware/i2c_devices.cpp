// The simulated I2C chips: their register rules, the DS3231's running clock, the bus
// log of the I2C Devices window and the device table kept in the settings file.
#include <cmath>

#include "core/ids.h"
#include "core/ini_file.h"
#include "core/rounding.h"
#include "hardware/buses.h"
#include "hardware/hardware.h"
#include "language/simulated_clock.h"
#include "platform/ui/ui.h"

namespace tav {

namespace {

constexpr const char16_t* kGroup = u"I2CDevices";
// Longest the bus log grows; I2cBusLog removes the oldest lines beyond it.
constexpr int kBusLogLines = 2000;

// Reads the low 16 bits as two's complement: 0xE700 is 59136, less 65536 gives -6400, which the
// callers divide by 256 to get -25.0 degrees.
int SignedWord(int value) { return (value & 0x8000) ? (value & 0xFFFF) - 0x10000 : value & 0xFFFF; }

I2cDevice* DeviceAt(int address) {
  const int i = FindI2cDevice(address);
  return i < 0 ? nullptr : &I2cDevices[i];
}

// The initialiser runs for its side effect, hooking the device table up to the hardware scan
// during static initialisation. I2cDeviceTypeAt starts as a constant nullptr, which is set before
// any dynamic initialiser runs, so it cannot overwrite the hook afterwards.
const bool kScanHookSet = [] {
  I2cDeviceTypeAt = [](int address) {
    const int i = FindI2cDevice(address);
    return i < 0 ? Text() : I2cDeviceTypeName(I2cDevices[i].type);
  };
  return true;
}();

} // namespace

// Builds the number from its lowest digit up. digits is a minimum width, not a limit: 0x5 with 2
// gives "05", 0x123 with 2 gives "123". A negative value goes through uint64_t and comes out as 16
// digits.
Text HexDigits(int64_t value, int digits) {
  static const char16_t kHex[] = u"0123456789ABCDEF";
  Text out;
  uint64_t v = uint64_t(value);
  do {
    out.insert(out.begin(), kHex[v & 15]);
    v >>= 4;
  } while (v != 0);
  while (int(out.size()) < digits) out.insert(out.begin(), u'0');
  return out;
}

// The time base of every clockOffset: RtcRegistersFromClock adds the offset to it and
// RtcClockFromRegisters subtracts it, so both must use this same function.
int64_t PcLocalSeconds() { return SimulatedNow() - ClockOffsetSeconds; }

// One decimal digit per nibble, for 0 to 99: 59 becomes 5 * 16 + 9 = 0x59, and BcdToBin turns it
// back.
int BinToBcd(int n) { return n / 10 * 16 + n % 10; }
int BcdToBin(int b) { return (b >> 4) * 10 + (b & 15); }

// Replaces the whole record, so nothing of a device that held the slot before survives. The size
// is held to 1..256, which keeps the modulo steps of a generic device away from zero.
void InitI2cDevice(I2cDevice& device, int type, int address, int size) {
  device = I2cDevice();
  device.type = type;
  device.address = address;
  device.size = size < 1 ? 1 : size > 256 ? 256 : size;
  if (type == kI2c24c32) device.memory.fill(0xFF);
  // RtcRegistersFromClock refills only registers 0 to 6, 17 and 18, so this start value stays
  // until something writes register 14.
  if (type == kI2cDs3231) device.memory[14] = 0x1C;
}

void SetDefaultI2cDevices() {
  I2cDeviceCount = 2;
  InitI2cDevice(I2cDevices[0], kI2cDs3231, 0x68, 19);
  InitI2cDevice(I2cDevices[1], kI2cLm75, 0x48, 4);
  I2cSelectedDevice = -1;
  I2cChanged = 1;
}

// Looks only at the first I2cDeviceCount entries; when two devices share an address, the earlier
// one answers.
int FindI2cDevice(int address) {
  for (int i = 0; i < I2cDeviceCount; ++i)
    if (I2cDevices[i].address == address) return i;
  return -1;
}

Text I2cDeviceTypeName(int type) {
  switch (type) {
  case kI2cDs3231: return u"DS3231 clock";
  case kI2cLm75: return u"LM75 temperature";
  case kI2cPcf8574: return u"PCF8574 I/O expander";
  case kI2c24c32: return u"24C32 EEPROM";
  default: return u"Generic device";
  }
}

int I2cRegisterCount(const I2cDevice& device) {
  switch (device.type) {
  case kI2cDs3231: return 19;
  case kI2cLm75: return 4;
  case kI2cPcf8574: return 3;
  case kI2c24c32: return kI2cMemorySize;
  default: return device.size;
  }
}

int I2cRegisterWidth(const I2cDevice& device, int reg) {
  return device.type == kI2cLm75 && reg != 1 ? 16 : 8;
}

// Half-degree steps held in the top nine bits of the word: 22.5 gives 45, shifted by 7 is 0x1680;
// -0.5 gives -1, which becomes 0xFF80.
int Lm75TemperatureWord(double temperature) {
  return int((RoundToInt64(temperature * 2) << 7) & 0xFFFF);
}

// The DS3231 has no ticking state: its time registers are worked out from the clock whenever the
// bus addresses it. A reader outside the bus functions must call this first to see the current
// time.
void RtcRegistersFromClock(I2cDevice& device) {
  const int64_t t = PcLocalSeconds() + device.clockOffset;
  const DateFields f = SplitDateTime(t);
  device.memory[0] = uint8_t(BinToBcd(int(f.second)));
  device.memory[1] = uint8_t(BinToBcd(int(f.minute)));
  device.memory[2] = uint8_t(BinToBcd(int(f.hour)));
  device.memory[3] = uint8_t(WeekdayOf(t) + 1);
  device.memory[4] = uint8_t(BinToBcd(int(f.day)));
  device.memory[5] = uint8_t(BinToBcd(int(f.month)));
  // Only two year digits fit the register; the second modulo keeps the result at 0..99 for a
  // negative year too.
  device.memory[6] = uint8_t(BinToBcd(int(((f.year % 100) + 100) % 100)));
  // Quarter degrees, whole part in register 17 and the quarters in the top two bits of 18. 22.5
  // gives q = 90, so 0x16 and 0x80. Rounding down keeps negatives right: -0.25 gives 0xFF and
  // 0xC0, which I2cSetRegister reads back as -0.25.
  const int64_t q = FloorToInt64(device.temperature * 4);
  device.memory[17] = uint8_t((q >> 2) & 0xFF);
  device.memory[18] = uint8_t((q & 3) << 6);
}

void RtcClockFromRegisters(I2cDevice& device) {
  // Each field is decoded on its own: a nibble above 9 or a day past its month's end is
  // an impossible date and leaves the clock alone (nothing is normalised).
  const int masks[] = {0x7F, 0x7F, 0x3F, 0, 0x3F, 0x1F, 0xFF};
  int values[7] = {};
  for (int r = 0; r < 7; ++r) {
    // The weekday follows from the date, so a written one never moves the clock.
    if (r == 3) continue;
    const int b = device.memory[size_t(r)] & masks[r];
    if ((b & 15) > 9 || (b >> 4) > 9) return;
    values[r] = BcdToBin(b);
  }
  DateFields f;
  f.second = values[0];
  f.minute = values[1];
  f.hour = values[2];
  f.day = values[4];
  f.month = values[5];
  f.year = 2000 + values[6];
  const int64_t d = MakeDateTime(f);
  // Storing the distance instead of the time lets the clock run on from the value just set.
  if (d > 0) device.clockOffset = d - PcLocalSeconds();
}

// Stores one whole register; for the 16-bit LM75 registers value is the full word, not a byte.
// Register 2 of the PCF8574 is ignored, because I2cGetRegister derives it from inputs and outputs.
void I2cSetRegister(I2cDevice& device, int reg, int64_t value) {
  switch (device.type) {
  case kI2cDs3231:
    if (reg >= 0 && reg < 19) {
      device.memory[size_t(reg)] = uint8_t(value & 0xFF);
      if (reg <= 6) {
        // Runs after each single time register. In a burst from 10 February to 31 March, the day
        // byte makes 31 February and the clock stays; the month byte that follows completes a
        // valid date.
        RtcClockFromRegisters(device);
      } else if (reg >= 17) {
        // Registers 17 and 18 form one signed word in 1/256 degree: 0x16 and 0x80 make 5760, which
        // is 22.5.
        device.temperature = SignedWord(device.memory[17] * 256 + device.memory[18]) / 256.0;
      }
    }
    break;
  case kI2cLm75:
    if (reg == 0) device.temperature = SignedWord(int(value & 0xFFFF)) / 256.0;
    else if (reg == 1) device.config = int(value & 0xFF);
    else if (reg == 2) device.thyst = int(value & 0xFFFF);
    else if (reg >= 3) device.tos = int(value & 0xFFFF);
    break;
  case kI2cPcf8574:
    if (reg == 0) device.inputs = int(value & 0xFF);
    else if (reg == 1) device.outputs = int(value & 0xFF);
    break;
  default:
    if (reg >= 0 && reg < kI2cMemorySize) device.memory[size_t(reg)] = uint8_t(value & 0xFF);
    break;
  }
  I2cChanged = 1;
}

// For a DS3231 this returns the registers as last filled; it does not refresh the time itself.
int I2cGetRegister(I2cDevice& device, int reg) {
  switch (device.type) {
  case kI2cLm75:
    if (reg == 0) return Lm75TemperatureWord(device.temperature);
    if (reg == 1) return device.config;
    if (reg == 2) return device.thyst;
    return device.tos;
  case kI2cPcf8574:
    if (reg == 0) return device.inputs;
    if (reg == 1) return device.outputs;
    return device.inputs & device.outputs;
  default:
    return reg >= 0 && reg < kI2cMemorySize ? device.memory[size_t(reg)] : 0;
  }
}

// Returns 1 for an acknowledged transfer, 0 when no device has the address. An empty write to a
// present device is acknowledged and moves no pointer. The pointer left here is where the next
// I2cBusRead starts.
int I2cBusWrite(int address, const std::vector<uint8_t>& bytes) {
  I2cDevice* device = DeviceAt(address);
  if (!device) return 0;
  I2cDevice& d = *device;
  // Done once per transfer, before the bytes: fields the program does not write hold the current
  // time, and a refresh between bytes would wipe a date that is only half written.
  if (d.type == kI2cDs3231) RtcRegistersFromClock(d);
  int high = 0; // LM75: the high byte of a word being written
  int firstByte = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int b = bytes[i];
    switch (d.type) {
    case kI2cDs3231:
      if (i == 0) {
        d.pointer = b % 19;
      } else {
        I2cSetRegister(d, d.pointer, b);
        d.pointer = (d.pointer + 1) % 19;
      }
      break;
    case kI2cLm75:
      if (i == 0) {
        d.pointer = b & 3;
      } else if (d.pointer == 1) {
        d.config = b;
      } else if (d.pointer >= 2) {
        // Byte 0 was the pointer, so odd bytes are high halves and even ones low halves. A high
        // byte without its partner is not stored. The pointer stays put, so a second pair
        // overwrites the same register.
        if (i % 2 == 1) high = b;
        else I2cSetRegister(d, d.pointer, high * 256 + b);
      }
      break;
    case kI2cPcf8574: d.outputs = b; break;
    case kI2c24c32:
      if (i == 0) {
        firstByte = b;
        // The upper address bits change at once while the lower eight wait for the second byte.
        // The bytes 01 23 55 store 0x55 at 0x123 and leave the pointer at 0x124.
        d.pointer = ((b & 0x0F) << 8) | (d.pointer & 0xFF);
      } else if (i == 1) {
        d.pointer = ((firstByte & 0x0F) << 8) | b;
      } else {
        d.memory[size_t(d.pointer)] = uint8_t(b);
        // Wraps from 0xFFF to 0 over the whole memory, not within a page.
        d.pointer = (d.pointer + 1) & 0xFFF;
      }
      break;
    default: {
      const int size = d.size < 1 ? 1 : d.size;
      if (i == 0) {
        d.pointer = b % size;
      } else {
        d.memory[size_t(d.pointer)] = uint8_t(b);
        d.pointer = (d.pointer + 1) % size;
      }
      break;
    }
    }
  }
  I2cChanged = 1;
  return 1;
}

// Reads on from the device's pointer, which it advances except on the LM75 and PCF8574. bytes is
// emptied first, so it is empty when no device answers.
int I2cBusRead(int address, int count, std::vector<uint8_t>& bytes) {
  bytes.clear();
  I2cDevice* device = DeviceAt(address);
  if (!device) return 0;
  I2cDevice& d = *device;
  if (d.type == kI2cDs3231) RtcRegistersFromClock(d);
  for (int i = 1; i <= count; ++i) {
    int b = 0;
    switch (d.type) {
    case kI2cDs3231:
      d.pointer %= 19;
      b = d.memory[size_t(d.pointer)];
      d.pointer = (d.pointer + 1) % 19;
      break;
    case kI2cLm75: {
      const int c = I2cGetRegister(d, d.pointer);
      // The LM75 pointer does not move, so a longer read repeats the same word, high byte first;
      // the config register repeats its single byte.
      if (d.pointer == 1) b = c & 0xFF;
      else b = (i % 2 == 1) ? (c >> 8) & 0xFF : c & 0xFF;
      break;
    }
    // A pin reads 1 only when its output bit and its input are both 1: outputs 0xF0 with inputs
    // 0x3C read as 0x30.
    case kI2cPcf8574: b = d.inputs & d.outputs; break;
    case kI2c24c32:
      d.pointer &= 0xFFF;
      b = d.memory[size_t(d.pointer)];
      d.pointer = (d.pointer + 1) & 0xFFF;
      break;
    default: {
      const int size = d.size < 1 ? 1 : d.size;
      d.pointer %= size;
      b = d.memory[size_t(d.pointer)];
      d.pointer = (d.pointer + 1) % size;
      break;
    }
    }
    bytes.push_back(uint8_t(b));
  }
  I2cChanged = 1;
  return 1;
}

void I2cBusLog(int bus, int address, bool isRead, bool ack, const std::vector<uint8_t>& bytes) {
  // Without the window's log, or with logging off, the line is dropped, not kept for later.
  if (!GadgetExists(GadgetI2cBusLog) || !I2cLogEnabled) return;
  Text line = (bus == 2 ? u"I2C2" : u"I2C") + Text(u":  START  &H") + HexDigits(address & 255, 2) +
              (isRead ? u" R" : u" W");
  if (ack) {
    line += u"  ACK ";
    for (uint8_t b : bytes) line += u" " + HexDigits(b, 2);
  } else {
    line += u"  NACK (no device)";
  }
  line += u"  STOP";
  AddGadgetItem(GadgetI2cBusLog, -1, line);
  while (CountGadgetItems(GadgetI2cBusLog) > kBusLogLines) RemoveGadgetItem(GadgetI2cBusLog, 0);
  ScrollTextToEnd(GadgetI2cBusLog);
}

// ---- Settings ----

namespace {

// A field of a Dev<i> entry: blanks skipped, a missing or unreadable field 0.
double FieldValue(const std::vector<Text>& fields, size_t i) {
  return i < fields.size() ? IniTextToDouble(TrimSpaces(fields[i])) : 0;
}

} // namespace

void LoadI2cDeviceSettings(const IniFile& file, bool /*fileFound*/) {
  // A missing Count brings the default devices, while a stored 0 is kept as an empty table, so a
  // user who removed every device does not get them back.
  const int64_t count = ReadIniInteger(file, kGroup, u"Count", -1);
  if (count < 0) {
    SetDefaultI2cDevices();
    return;
  }
  const int64_t n = count < kI2cMaxDevices ? count : kI2cMaxDevices;
  I2cDeviceCount = 0;
  I2cSelectedDevice = -1;
  for (int64_t i = 0; i < n; ++i) {
    const Text index = Utf8ToText(std::to_string(i));
    // i numbers the entries in the file, I2cDeviceCount the slots in the table; skipped entries
    // make the two drift apart, and the Mem key must follow i.
    const Text entry = ReadIniString(file, kGroup, u"Dev" + index, u"");
    if (TrimSpaces(entry).empty()) continue;
    std::vector<Text> fields;
    size_t from = 0;
    for (;;) {
      const size_t comma = entry.find(u',', from);
      fields.push_back(entry.substr(from, comma == Text::npos ? Text::npos : comma - from));
      if (comma == Text::npos) break;
      from = comma + 1;
    }
    int type = TruncToInt32(FieldValue(fields, 0));
    const int address = TruncToInt32(FieldValue(fields, 1));
    // An entry no bus could hold is dropped; an unknown type is a generic device.
    if (address < 1 || address > 127) continue;
    if (type < kI2cDs3231 || type > kI2cGeneric) type = kI2cGeneric;
    // The slot is filled before it is counted; I2cDeviceCount goes up only once the entry is
    // complete.
    I2cDevice& d = I2cDevices[I2cDeviceCount];
    InitI2cDevice(d, type, address, TruncToInt32(FieldValue(fields, 2)));
    const double t = FieldValue(fields, 3);
    d.temperature = std::isfinite(t) ? t : 22.5;
    d.inputs = TruncToInt32(FieldValue(fields, 4)) & 0xFF;
    d.config = TruncToInt32(FieldValue(fields, 5)) & 0xFF;
    d.thyst = TruncToInt32(FieldValue(fields, 6)) & 0xFFFF;
    d.tos = TruncToInt32(FieldValue(fields, 7)) & 0xFFFF;
    d.clockOffset = TruncToInt64(FieldValue(fields, 8));
    const Text memory = ReadIniString(file, kGroup, u"Mem" + index, u"");
    // Two hex digits per byte; a pair with a bad digit gives 0 and an odd last digit is ignored.
    // Bytes past the end of the text keep what InitI2cDevice put there, 0xFF for a 24C32.
    for (size_t j = 0; j < memory.size() / 2 && j < kI2cMemorySize; ++j) {
      const int hi = HexDigitValue(memory[2 * j]), lo = HexDigitValue(memory[2 * j + 1]);
      d.memory[j] = hi < 0 || lo < 0 ? 0 : uint8_t(hi * 16 + lo);
    }
    ++I2cDeviceCount;
  }
  I2cChanged = 1;
}

void SaveI2cDeviceSettings(IniFile& file) {
  IniGroup& group = EnsureIniGroup(file, kGroup);
  // Keys and their index are emptied together, so no index entry refers to a removed key and no
  // Dev or Mem entry of a deleted device stays behind.
  group.Keys.clear();
  group.KeyIndex = IniNameIndex();
  WriteIniInteger(file, kGroup, u"Count", I2cDeviceCount);
  for (int i = 0; i < I2cDeviceCount; ++i) {
    const I2cDevice& d = I2cDevices[i];
    const Text index = Utf8ToText(std::to_string(i));
    char temperature[64];
    std::snprintf(temperature, sizeof temperature, "%.2f", d.temperature);
    // The order of these fields is the file format: LoadI2cDeviceSettings picks them by position,
    // 0 for the type to 8 for the clock offset.
    const std::string dev = std::to_string(d.type) + "," + std::to_string(d.address) + "," +
                            std::to_string(d.size) + "," + temperature + "," +
                            std::to_string(d.inputs) + "," + std::to_string(d.config) + "," +
                            std::to_string(d.thyst) + "," + std::to_string(d.tos) + "," +
                            std::to_string(d.clockOffset);
    WriteIniString(file, kGroup, u"Dev" + index, Utf8ToText(dev));
    // The other types keep their state in the Dev fields; the DS3231's time comes back from
    // clockOffset.
    if (d.type == kI2c24c32 || d.type == kI2cGeneric) {
      Text memory;
      const int registers = I2cRegisterCount(d);
      memory.reserve(size_t(registers) * 2);
      for (int j = 0; j < registers; ++j) memory += HexDigits(d.memory[size_t(j)], 2);
      WriteIniString(file, kGroup, u"Mem" + index, memory);
    }
  }
}

} // namespace tav

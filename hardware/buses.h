// The simulated buses of the board: the I2C devices (DS3231 clock, LM75 sensor, PCF8574
// expander, 24C32 EEPROM, generic registers) that I2C, I2C2 and RTC reach and the I2C
// Devices window (5) shows; the program as I2C slave with the I2C master window (22);
// the MCP3008 ADC on each SPI bus; the DS18B20 on the 1-Wire bus with TEMPR and its
// window (12).
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "core/value.h"

namespace tav {

struct IniFile;

// ---- I2C devices ----
constexpr int kI2cDs3231 = 1;
constexpr int kI2cLm75 = 2;
constexpr int kI2cPcf8574 = 3;
constexpr int kI2c24c32 = 4;
constexpr int kI2cGeneric = 5;
constexpr int kI2cMaxDevices = 16;
constexpr int kI2cMemorySize = 4096;

struct I2cDevice {
  int type = kI2cGeneric;
  int address = 0;
  int size = 1;            // registers of a generic device, 1..256
  int pointer = 0;         // register pointer; the 24C32's 12-bit memory address
  double temperature = 22.5; // degrees C (DS3231, LM75)
  int64_t clockOffset = 0; // s: DS3231 time minus the PC's local time
  int config = 0;          // LM75 configuration
  int thyst = 0x4B00;      // LM75 hysteresis, 75 C
  int tos = 0x5000;        // LM75 over-temperature, 80 C
  int inputs = 0xFF;       // PCF8574 pins driven from outside
  int outputs = 0xFF;      // PCF8574 latch written by the program
  std::array<uint8_t, kI2cMemorySize> memory{};
};

// The bus: records 0..I2cDeviceCount-1. None of it is reset by RUN.
inline I2cDevice I2cDevices[kI2cMaxDevices];
inline int I2cDeviceCount = 0;
inline int I2cSelectedDevice = -1;
inline int I2cChanged = 0;    // the window redraws its registers when set
inline int I2cLogEnabled = 1; // "Log bus traffic"

void InitI2cDevice(I2cDevice& device, int type, int address, int size);
void SetDefaultI2cDevices();
int I2cRegisterCount(const I2cDevice& device);
int I2cRegisterWidth(const I2cDevice& device, int reg); // 8 or 16 bits
// 1 when a device acknowledged; bytes in bus order.
int I2cBusWrite(int address, const std::vector<uint8_t>& bytes);
int I2cBusRead(int address, int count, std::vector<uint8_t>& bytes);
void I2cSetRegister(I2cDevice& device, int reg, int64_t value);
int I2cGetRegister(I2cDevice& device, int reg);
void RtcRegistersFromClock(I2cDevice& device);
void RtcClockFromRegisters(I2cDevice& device);
int Lm75TemperatureWord(double temperature);
int BinToBcd(int n);
int BcdToBin(int b);
// One line in the I2C Devices window's bus log (bus 1 I2C, 2 I2C2).
void I2cBusLog(int bus, int address, bool isRead, bool ack, const std::vector<uint8_t>& bytes);
// The PC's local date and time in whole seconds (the clock the DS3231 runs on).
int64_t PcLocalSeconds();
// value as upper-case hex with at least digits digits.
Text HexDigits(int64_t value, int digits);

// ---- Settings group I2CDevices ----
void LoadI2cDeviceSettings(const IniFile& file, bool fileFound);
void SaveI2cDeviceSettings(IniFile& file);

// ---- I2C, I2C2 and RTC statements ----
// I2C OPEN | CLOSE | WRITE | READ | CHECK | SLAVE ... (bus 1 I2C, 2 I2C2)
void CmdI2c(int bus, std::u16string_view text);
// RTC GETTIME | SETTIME | GETREG | SETREG
void CmdRtc(std::u16string_view text);
// The data list of I2C WRITE, SPI WRITE and I2C SLAVE WRITE: exactly count bytes.
void CollectByteArguments(int64_t count, std::vector<uint8_t>& bytes);
int EnsureRtcChip();
inline int I2cBusOpen[3] = {}; // index 1 I2C, 2 I2C2

// ---- I2C Devices window (5) ----
void RefreshI2cDeviceList();
void ShowI2cRegisters();
void RefreshI2cDevicesWindow(); // timer 2
void LayoutI2cDevicesWindow();
void AddI2cDevice(int type);
void RemoveI2cDevice();
void EditI2cRegister();
void SetI2cDeviceTemperature();
void TogglePcf8574InputBit(int bit);
Text I2cRegisterName(const I2cDevice& device, int reg);
// The Hex, Decimal and Binary cells of a register row, LF-separated.
Text I2cRegisterDump(int value, int bits);
double ParseNumberText(std::u16string_view text, bool hexDefault);
// The window's gadgets and its menu ids (Enter, the Add pop-up): 1 when handled.
int HandleI2cDevicesGadget(int gadget, int eventType);
int HandleI2cDevicesMenu(int menuId);

// ---- I2C slave and the I2C master window (22) ----
inline int I2cSlaveOpen = 0;
inline int I2cSlaveBus = 1;
inline int I2cSlaveAddress = 0;
inline std::vector<uint8_t> I2cSlaveRxBytes;
inline int I2cMasterRequestCount = 0;
void CmdI2cSlave(int bus);
void ShowI2cMasterWindow();
void I2cMasterWriteRequest();
void I2cMasterReadRequest();
void I2cSlaveLog(const Text& text);
void ResetI2cSlave(); // before and after each run
int HandleI2cMasterGadget(int gadget);

// ---- SPI ----
inline int SpiBusOpen[3] = {};
inline int SpiReplyState[3] = {};
inline int SpiReplyValue[3] = {};
void CmdSpi(int bus, std::u16string_view text);
// SPI(data) / SPI2(data): the cursor stands after the name.
void FuncSpi(int bus, Value& result);
int SpiDeviceReply(int bus, int byte);
int SpiAdcChannelValue(int channel);

// ---- 1-Wire, DS18B20 and TEMPR ----
inline double Ds18b20Temperature = 21.5;
inline int Ds18b20NoSensor = 0;
inline int Ds18b20Scratchpad = 0x550;
inline int64_t Ds18b20ConversionEnd[30] = {};
inline int Ds18b20Precision[30] = {};
inline Text LastTemprCall;
int DallasCrc8(const uint8_t* bytes, int count);
int Ds18b20RomBit(int n);
void OnewireBusReset(int pin);
void OnewireWriteByte(int byte);
void OnewireWriteBit(int bit);
int OnewireReadBit();
void ResetOnewire();
void CmdOnewire(std::u16string_view text);
void CmdTempr(std::u16string_view text);
// TEMPR(pin [, timeout]): the cursor stands after the name.
void FuncTempr(Value& result);
void ShowDs18b20Reading();
int HandleDs18b20Gadget(int gadget);

// The bus state a RUN starts from: open flags, SPI replies, TEMPR conversions.
void ResetBusesForRun();

} // namespace tav

// The look through the program before it runs (and at every prescan of the editor's
// program) for the hardware it will use: servo channels get their PWM pins marked at
// once, and the user is told which I2C addresses the program talks to and which COM
// ports it opens. Only the first word of each statement is looked at, and no program
// code runs: a FUNCTION call in an argument is refused and that statement skipped.
#include "hardware/hardware.h"

#include <algorithm>

#include "core/host.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/calls.h"
#include "interpreter/expression.h"
#include "interpreter/program_table.h"
#include "platform/ui/ui.h"

namespace tav {

namespace {

template <typename T> void AddOnce(std::vector<T>& list, T value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

// SERVO channel, ...: the channel's PWM pins become servos, centred.
void MarkServoChannel() {
  const int64_t channel = RoundToInt64(EvaluateNumber());
  if (ErrorPending || channel < 0 || channel > 7) return;
  bool marked = false;
  for (int gp = 0; gp < kPinCount; ++gp) {
    PinRecord& pin = PinTable[gp];
    if (pin.PinMode != kPinPwm || PwmChannelOf(gp) != channel || pin.PinIsServo) continue;
    pin.PinIsServo = 1;
    pin.PinServoPos = 0;
    pin.PinDuty = 7.5;
    marked = true;
  }
  if (marked) PwmFrequency[channel] = 50;
}

void ScanStatement(const Text& word) {
  if (word == u"SERVO") {
    MarkServoChannel();
  } else if (word == u"I2C" || word == u"I2C2") {
    const Text sub = ParseIdentifier();
    if (sub != u"WRITE" && sub != u"READ" && sub != u"CHECK") return;
    const int64_t address = RoundToInt64(EvaluateNumber());
    if (!ErrorPending && address >= 1 && address <= 127)
      AddOnce(ScannedI2cAddresses, int(address));
  } else if (word == u"OPEN") {
    const Text name = UpperText(TrimSpaces(EvaluateString()));
    if (ErrorPending || name.size() < 4) return;
    if (name.compare(0, 4, u"COM1") == 0) AddOnce(ScannedComPorts, 1);
    if (name.compare(0, 4, u"COM2") == 0) AddOnce(ScannedComPorts, 2);
  }
}

} // namespace

Text I2cUseLine(int& missing) {
  missing = 0;
  if (ScannedI2cAddresses.empty() || !I2cDeviceTypeAt) return Text();
  Text line = u"Program uses: ";
  for (size_t i = 0; i < ScannedI2cAddresses.size(); ++i) {
    const int address = ScannedI2cAddresses[i];
    if (i) line += u",  ";
    line += FormatHexByte(address);
    const Text type = I2cDeviceTypeAt(address);
    if (type.empty()) {
      line += u" nothing there (use Add)";
      missing = 1;
    } else {
      line += u" " + type;
    }
  }
  return line;
}

Text ComUseLine() {
  if (ScannedComPorts.empty()) return Text();
  Text line = u"* program opens";
  for (int port : ScannedComPorts) line += port == 1 ? u" COM1" : u" COM2";
  return line;
}

void ReportHardwareUse(int report) {
  ScannedI2cAddresses.clear();
  ScannedComPorts.clear();
  const int blockedBefore = UserFunctionsBlocked;
  UserFunctionsBlocked = 1;
  for (int i = 1; i <= ProgramLineCount; ++i) {
    SetStatementText(ProgramLines[size_t(i)].text);
    const Text word = ParseIdentifier();
    ClearError();
    ScanStatement(word);
  }
  UserFunctionsBlocked = blockedBefore;
  ClearError();
  if (!report) return;

  int missing = 0;
  const Text i2c = I2cUseLine(missing);
  if (!i2c.empty()) {
    if (GadgetExists(GadgetI2cBusLog)) {
      AddGadgetItem(GadgetI2cBusLog, -1, i2c);
      ScrollTextToEnd(GadgetI2cBusLog);
    }
    if (missing)
      Host.SetStatusText(
          u"I2C: the program talks to an address with no device - see View > I2C Devices");
  }
  const Text com = ComUseLine();
  if (!com.empty() && GadgetExists(GadgetSerialLog)) {
    AddGadgetItem(GadgetSerialLog, -1, com);
    ScrollTextToEnd(GadgetSerialLog);
  }
}

} // namespace tav

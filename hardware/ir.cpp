// IR: the receiver armed by IR dev, key, int, IR SEND, and the IR Remote window's keys,
// status line and log. No pulse train is simulated: a key click hands over its codes.
#include "hardware/ir.h"

#include "core/host.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "core/run_state.h"
#include "hardware/hardware.h"
#include "interpreter/block_linking.h"
#include "interpreter/expression.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/program_table.h"
#include "interpreter/variables.h"
#include "language/simulated_clock.h"
#include "platform/ui/ui.h"

namespace tav {

// Arms a simulated infrared receiver and feeds it codes from two sources: the remote window's key
// buttons and looped-back IR SEND statements. CmdIr picks the statement form, and arming stores
// the variable names, the handler and the pin that later deliveries and the status line rely on. A
// delivery puts its codes in IrDeviceCode and IrKeyCode and, on the interrupt route, then sets the
// pending flag and signals. Neither source delivers to an unarmed receiver.
const char16_t* const IrKeyNames[21] = {u"CH-",  u"CH",   u"CH+",  u"|<<", u">>|", u">||", u"VOL-",
                                        u"VOL+", u"EQ",   u"0",    u"100+", u"200+", u"1",  u"2",
                                        u"3",    u"4",    u"5",    u"6",   u"7",    u"8",   u"9"};
// Runs parallel to IrKeyNames, so the two must be reordered together: button 13 is "2" and sends
// 24.
const int IrKeyCodes[21] = {69, 70, 71, 68, 64, 67, 7,  21, 9,  22, 25,
                            13, 12, 24, 94, 8,  28, 90, 66, 82, 74};

namespace {

constexpr char16_t kUsage[] = u"Use IR dev, key, int (numeric variables and the interrupt SUB)";
constexpr char16_t kSendUsage[] = u"Use IR SEND pin, dev, key";
constexpr int kLogLines = 200;

void SetStatus(const Text& text) {
  if (GadgetExists(GadgetIrStatus)) SetGadgetText(GadgetIrStatus, text);
}

// The empty test must come first, because back() on an empty string is undefined.
bool IsNumericName(const Text& name) { return !name.empty() && name.back() != u'$'; }

// IR SEND pin, dev, key
void IrSend() {
  const int gp = ParsePinArgument();
  if (ErrorPending || !ExpectComma(kSendUsage)) return;
  const int64_t device = RoundToInt64(EvaluateNumber());
  if (ErrorPending || !ExpectComma(kSendUsage)) return;
  const int64_t key = RoundToInt64(EvaluateNumber());
  if (ErrorPending) return;
  ExpectEndOfStatement();
  if (ErrorPending) return;
  // The 12 bits split into 5 for the device and 7 for the key, hence 2^5 - 1 = 31 and 2^7 - 1 =
  // 127.
  if (device < 0 || device > 31 || key < 0 || key > 127) {
    RaiseError(u"IR SEND (12 bit Sony): dev must be 0 to 31 and key 0 to 127");
    return;
  }
  // Claimed only once the whole statement has parsed and passed the range check, so a rejected IR
  // SEND does not take the pin.
  ClaimPin(gp, u"IR SEND");
  LogIrEvent(u"IR SEND on GP" + DecimalText(gp) + u": dev " + DecimalText(device) + u", key " +
             DecimalText(key));
  if (!IrReceiver.LoopBack || !IrReceiver.Armed) return;
  IrDeviceCode = double(device);
  IrKeyCode = double(key);
  // With a handler the codes wait under the pending flag; without one there is nothing to wait
  // for, so the program's variables are written at once.
  if (!IrInterruptSub.empty()) {
    IrInterruptPending = 1;
    SignalInterrupt();
  } else {
    SetGlobalNumber(IrDeviceVariable, IrDeviceCode);
    SetGlobalNumber(IrKeyVariable, IrKeyCode);
  }
}

// IR dev, key, int
void IrArm() {
  // Everything is parsed and checked in locals before any receiver state changes, so a failing IR
  // statement leaves an earlier arming as it was.
  const Text device = ParseIdentifier();
  if (ErrorPending) return;
  if (!IsNumericName(device) || !ExpectComma(kUsage)) {
    RaiseError(kUsage);
    return;
  }
  const Text key = ParseIdentifier();
  if (ErrorPending) return;
  if (!IsNumericName(key) || !ExpectComma(kUsage)) {
    RaiseError(kUsage);
    return;
  }
  const Text handler = ParseIdentifier();
  if (ErrorPending) return;
  if (handler.empty() || !(RoutineLines.Contains(handler) || LabelMap.Contains(handler))) {
    RaiseError(u"IR: no SUB or label called " + handler);
    return;
  }
  ExpectEndOfStatement();
  if (ErrorPending) return;
  if (OptionExplicit && (!FindVariable(device) || !FindVariable(key))) {
    RaiseError(u"IR: " + device + u" and " + key + u" must be declared");
    return;
  }
  // Picks the lowest GP owned by "IR", since the gp < 0 condition ends the loop at the first
  // match: with GP4 and GP9 both set, the receiver is on GP4.
  int gp = -1;
  for (int p = 0; p < kPinCount && gp < 0; ++p)
    if (PinTable[p].PinMode == kPinOwned && PinTable[p].PinOwner == u"IR") gp = p;
  if (gp < 0) {
    RaiseError(u"IR: set the receiver's pin first with SETPIN pin, IR");
    return;
  }
  IrReceiver.ReceiverGp = gp;
  IrDeviceVariable = device;
  IrKeyVariable = key;
  IrInterruptSub = handler;
  IrReceiver.Armed = 1;
  // Drops a code still pending from an earlier arming, which could otherwise run the new handler.
  IrInterruptPending = 0;
  // Only a variable missing at level 0 is set to 0; an existing one keeps its value.
  if (!FindVariableAt(0, device)) SetGlobalNumber(device, 0);
  if (!FindVariableAt(0, key)) SetGlobalNumber(key, 0);
  RefreshIrReceiverStatus();
  RefreshPinViews();
}

// The window's device-code box: 0 to 65535, or -1 for anything else.
int64_t TypedDeviceCode() {
  const Text typed =
      GadgetExists(GadgetIrDeviceCode) ? Text(TrimSpaces(GetGadgetText(GadgetIrDeviceCode))) : u"0";
  // The length cap holds the number to 999999999 at most, so the sum below cannot overflow before
  // the range test.
  if (typed.empty() || typed.size() > 9) return -1;
  int64_t code = 0;
  for (char16_t c : typed) {
    // Digits only, so "-1" and "0x10" both give -1, while "007" gives 7.
    if (c < u'0' || c > u'9') return -1;
    code = code * 10 + (c - u'0');
  }
  return code <= 65535 ? code : -1;
}

} // namespace

// The names, the handler and the pin table stay as they are, so a new IR statement can arm on the
// same pin while "IR" still owns it.
void CloseIrReceiver() {
  IrReceiver.Armed = 0;
  IrInterruptPending = 0;
  RefreshIrReceiverStatus();
}

void CmdIr(std::u16string_view arguments) {
  SetStatementText(arguments);
  // The keywords are tried before the arming form, which starts with a free name and would take
  // CLOSE or SEND for the device variable.
  if (MatchKeyword("CLOSE")) {
    ExpectEndOfStatement();
    if (ErrorPending) return;
    CloseIrReceiver();
    RefreshPinViews();
    return;
  }
  if (MatchKeyword("SEND")) {
    IrSend();
    return;
  }
  IrArm();
}

void SendIrRemoteKey(int index) {
  if (index < 0 || index >= 21) return;
  const int64_t device = TypedDeviceCode();
  if (device < 0) {
    SetStatus(u"The device code must be 0 to 65535");
    return;
  }
  if (RunState == kStopped || !IrReceiver.Armed) {
    SetStatus(u"Run a program that uses SETPIN pin, IR and IR dev, key, int first");
    return;
  }
  // Both codes are stored before the signal, so they are in place when the interrupt is served.
  // There is no direct store as in IrSend, because IrArm refuses to arm without a handler.
  IrDeviceCode = double(device);
  IrKeyCode = IrKeyCodes[index];
  IrInterruptPending = 1;
  SignalInterrupt();
  LogIrEvent(u"Received: dev " + DecimalText(device) + u", key " +
             DecimalText(IrKeyCodes[index]) + u"  (" + IrKeyNames[index] + u")");
}

void RefreshIrReceiverStatus() {
  if (IrReceiver.Armed)
    SetStatus(u"Receiver on GP" + DecimalText(IrReceiver.ReceiverGp) + u": codes go in " +
              IrDeviceVariable + u" and " + IrKeyVariable + u", then " + IrInterruptSub +
              u" runs");
  else
    SetStatus(u"Waiting for SETPIN pin, IR and an IR dev, key, int command");
}

void LogIrEvent(const Text& text) {
  if (!GadgetExists(GadgetIrLog)) return;
  // The PC's time of day, whatever TIME$ the program set.
  const Text stamp = FormatClockTime(SimulatedNow() - ClockOffsetSeconds);
  // The line is added first and the log trimmed from the top afterwards, so the 201st line pushes
  // out item 0, the oldest.
  AddGadgetItem(GadgetIrLog, -1, stamp + u"  " + text);
  while (CountGadgetItems(GadgetIrLog) > kLogLines) RemoveGadgetItem(GadgetIrLog, 0);
  ScrollTextToEnd(GadgetIrLog);
}

void ShowIrRemoteWindow(int show) {
  if (!WindowExists(WindowIrRemote)) return;
  IrRemoteShown = show ? 1 : 0;
  if (show) {
    if (GetWindowState(WindowIrRemote) == WindowState::Minimized)
      SetWindowState(WindowIrRemote, WindowState::Normal);
    HideWindow(WindowIrRemote, false, false);
    RefreshIrReceiverStatus();
  } else {
    HideWindow(WindowIrRemote, true);
  }
  Host.UpdateMenuChecks();
}

int HandleIrRemoteGadget(int gadget) {
  if (gadget >= GadgetIrKeyBase && gadget < GadgetIrKeyBase + IrKeyCount) {
    SendIrRemoteKey(gadget - GadgetIrKeyBase);
    return 1;
  }
  if (gadget == GadgetIrLoopBack) {
    IrReceiver.LoopBack = GetGadgetState(GadgetIrLoopBack) != 0 ? 1 : 0;
    return 1;
  }
  return 0;
}

namespace {

// The bool exists only so that its initialiser runs at start-up and fills the module's slot;
// ShowModuleWindow does nothing for an empty slot.
const bool kShowRegistered = [] {
  ModuleShowProcedure[ModuleIrRemote] = ShowIrRemoteWindow;
  return true;
}();

} // namespace

} // namespace tav

// The interrupt dispatcher, SETTICK, ON KEY and IRETURN.
#include "interpreter/interrupts.h"

#include <vector>

#include "core/clock.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "core/run_state.h"
#include "core/value.h"
#include "hardware/hardware.h"
#include "interpreter/block_linking.h"
#include "interpreter/calls.h"
#include "interpreter/executor.h"
#include "interpreter/expression.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "interpreter/variables.h"
#include "core/console_state.h"
#include "core/host.h"

namespace tav {

namespace {

// BranchTaken as the interrupt found it: the statement it cut in before gets it back.
int ResumedByBranch = 0;

// What the program had before the routine cut in, given back at its return: the statement
// a Continue resumed at has not run yet, so its breakpoint still does not fire; and an
// ON ERROR SKIP counts the program's own statements, not the routine's.
struct ProgramRunMarks {
  int breakLine = -1;
  int skipCount = 0;
  int skipArmed = 0;
};
ProgramRunMarks ResumedMarks;

void SetRoutineRunMarks() {
  ResumedMarks = {LastBreakLine, OnErrorSkipCount, OnErrorSkipArmed};
  LastBreakLine = -1;
  OnErrorSkipCount = 0;
  OnErrorSkipArmed = 0;
}

void RestoreProgramRunMarks() {
  LastBreakLine = ResumedMarks.breakLine;
  OnErrorSkipCount = ResumedMarks.skipCount;
  // The return statement is the routine's own: armed, it uses up no count.
  OnErrorSkipArmed = ResumedMarks.skipArmed | (ResumedMarks.skipCount > 0 ? 1 : 0);
  // The resumed statement takes the full look, which leaves the mark behind once it ran.
  if (LastBreakLine >= 0) SignalInterrupt();
  ResumedMarks = {};
}

bool IsRoutineOrLabel(std::u16string_view name) {
  return RoutineLines.Contains(name) || LabelMap.Contains(name);
}

// Takes one pending flag: true when it was set (and is now cleared).
bool Take(int& flag) {
  if (!flag) return false;
  flag = 0;
  return true;
}

// routine = sub when sub names a routine.
bool Named(const Text& sub, Text& routine) {
  if (sub.empty()) return false;
  routine = sub;
  return true;
}

// Examines the sources in their fixed order and gives the routine of the first one
// that is pending and names a routine. Every pending source examined on the way is
// consumed, also when its routine name is empty; the sources after the winner keep
// their flags.
bool TakeNextRoutine(Text& routine) {
  for (PinRecord& pin : PinTable) {
    if (!pin.PinIntPending) continue;
    pin.PinIntPending = 0; // only the lowest pending pin is examined in one call
    if (Named(pin.PinIntRoutine, routine)) return true;
    break;
  }
  if (Take(KeypadInterruptPending)) {
    if (!KeypadVariable.empty()) SetGlobalNumber(KeypadVariable, KeypadKeyCode);
    if (Named(KeypadInterruptSub, routine)) return true;
  }
  if (Take(IrInterruptPending)) {
    if (!IrDeviceVariable.empty()) SetGlobalNumber(IrDeviceVariable, IrDeviceCode);
    if (!IrKeyVariable.empty()) SetGlobalNumber(IrKeyVariable, IrKeyCode);
    if (Named(IrInterruptSub, routine)) return true;
  }
  struct FlagSource {
    int* pending;
    const Text* sub;
  };
  const FlagSource devices[] = {
      {&AdcInterruptPending, &AdcInterruptSub}, {&PlayInterruptPending, &PlayInterruptSub},
      {&GuiDownPending, &GuiDownSub},           {&GuiUpPending, &GuiUpSub},
      {&SpritePending, &SpriteInterruptSub},    {&WiiInterruptPending, &WiiInterruptSub},
      {&MouseInterruptPending, &MouseInterruptSub},
      {&GamepadInterruptPending[3], &GamepadInterruptSub[3]},
      {&GamepadInterruptPending[4], &GamepadInterruptSub[4]},
      {&GamepadInterruptPending[1], &GamepadInterruptSub[1]},
      {&GamepadInterruptPending[2], &GamepadInterruptSub[2]},
      {&I2cSlaveReceivePending, &I2cSlaveReceiveSub},
      {&I2cSlaveSendPending, &I2cSlaveSendSub},
      {&OnKeyCodePending, &OnKeyCodeSub},
  };
  for (const FlagSource& s : devices)
    if (Take(*s.pending) && Named(*s.sub, routine)) return true;
  // ON KEY for any key: no flag; due again as long as keys wait for INKEY$.
  if (!KeyBuffer.empty() && Named(OnKeySub, routine)) return true;
  if (!PioPendingSub.empty()) {
    routine = std::move(PioPendingSub);
    PioPendingSub.clear();
    return true;
  }
  if (TcpInterruptPending && NowMs() >= TcpInterruptDueMs) {
    TcpInterruptPending = 0;
    if (Named(TcpInterruptSub, routine)) return true;
  }
  if (!NetworkMessageQueue.empty()) {
    NetworkMessage m = std::move(NetworkMessageQueue.front());
    NetworkMessageQueue.pop_front();
    const Text* sub = &UdpInterruptSub;
    if (m.kind == kNetworkMessageMqtt) {
      MmTopic = m.topic;
      sub = &MqttInterruptSub;
    } else {
      MmAddress = m.address;
    }
    MmMessage = m.text;
    if (Named(*sub, routine)) return true;
  }
  for (int n = 1; n <= kSetTickTimers; ++n)
    if (Take(SetTickPending[n]) && Named(SetTickRoutine[n], routine)) return true;
  for (int n = 1; n <= kPidChannels; ++n)
    if (Take(PidInterruptPending[n]) && Named(PidInterruptSub[n], routine)) return true;
  return false;
}

// Reads the routine of ON KEY or ON KEY ascii: a SUB, FUNCTION or label gives its
// name; no name at all gives an empty name with the cursor back where it was.
Text ParseRoutineName(bool& found) {
  const int64_t start = ParsePosition;
  Text name = ParseIdentifier();
  found = !name.empty();
  if (!found) ParsePosition = start;
  return name;
}

} // namespace

int AnyInterruptPending() {
  for (const PinRecord& pin : PinTable)
    if (pin.PinIntPending) return 1;
  if (KeypadInterruptPending || IrInterruptPending || AdcInterruptPending ||
      PlayInterruptPending || GuiDownPending || GuiUpPending || SpritePending ||
      WiiInterruptPending || MouseInterruptPending || I2cSlaveReceivePending ||
      I2cSlaveSendPending || OnKeyCodePending)
    return 1;
  for (int c = 1; c <= 4; ++c)
    if (GamepadInterruptPending[c]) return 1;
  if (!OnKeySub.empty() && !KeyBuffer.empty()) return 1;
  if (!PioPendingSub.empty()) return 1;
  if (TcpInterruptPending && NowMs() >= TcpInterruptDueMs) return 1;
  if (!NetworkMessageQueue.empty()) return 1;
  for (int n = 1; n <= kSetTickTimers; ++n)
    if (SetTickPending[n]) return 1;
  for (int n = 1; n <= kPidChannels; ++n)
    if (PidInterruptPending[n]) return 1;
  return 0;
}

int StartNextInterrupt() {
  if (InInterrupt || Paused) return 0;
  Text routine;
  if (!TakeNextRoutine(routine)) return 0;
  // The statement that was about to run is where the program resumes, reached as it
  // would have been (an ELSE after its IF's jump): the routine's first statement is not.
  const int resumeAt = int(CurrentLine);
  InterruptSelectDepth = SelectDepth;
  if (const int* def = RoutineLines.Find(routine)) {
    std::vector<Value> args;
    if (CallUserRoutine(*def, args, 0, RoutineKindInterrupt, resumeAt)) {
      InInterrupt = 1;
      LabelInterrupt = 0;
      SetRoutineRunMarks();
      ResumedByBranch = BranchTaken;
      BranchTaken = 0;
      CurrentLine = *def + 1;
      return 1;
    }
    // A routine that cannot be called is dropped without a message.
    ClearError();
    return 0;
  }
  if (const int* label = LabelMap.Find(routine)) {
    InInterrupt = 1;
    LabelInterrupt = 1;
    SetRoutineRunMarks();
    ResumedByBranch = BranchTaken;
    BranchTaken = 0;
    InterruptReturnLine = resumeAt;
    // The routine runs at this level: a continuation due here waits for its IRETURN.
    InterruptContinuation = ReturnedContinuations[CallDepth];
    ReturnedContinuations[CallDepth] = {};
    CurrentLine = *label;
    return 1;
  }
  return 0;
}

void ResumeInterruptedWait() {
  if (!InterruptedWait) return;
  // The wait keeps its deadline; one that passed while the routine ran ends at the next
  // statement boundary.
  RunState = kTimedWait;
  WakeTime = InterruptedWakeTime;
  InterruptedWait = 0;
}

void EndInterrupt() {
  InInterrupt = 0;
  // The program's SELECT CASE goes on with its own value, whatever the routine left open.
  if (SelectDepth > InterruptSelectDepth) SelectDepth = InterruptSelectDepth;
  LabelInterrupt = 0;
  RestoreProgramRunMarks();
  BranchTaken = ResumedByBranch; // (the return is the last statement before it)
  ResumedByBranch = 0;
  ResumeInterruptedWait();
  // The statement the routine cut in before may be an IF's remaining parts, due still.
  if (ReturnedContinuations[CallDepth].line != 0) ContinuationDue = 1;
}

Text ParseInterruptTarget() {
  SkipBlanks();
  if (CurrentChar() == u'0') {
    EvaluateNumber();
    return Text();
  }
  Text name = ParseIdentifier();
  if (!name.empty() && !IsRoutineOrLabel(name)) RaiseError(u"There is no SUB or label " + name);
  return name;
}

namespace {

// The item at the parse position as written, up to a comma outside quotes and brackets.
Text ItemAsWritten() {
  SkipBlanks();
  Text item;
  int depth = 0;
  bool quoted = false;
  for (int64_t i = ParsePosition; i <= StatementLength; ++i) {
    const char16_t c = StatementText[size_t(i - 1)];
    if (c == u'"') quoted = !quoted;
    else if (!quoted && c == u'(') ++depth;
    else if (!quoted && c == u')') --depth;
    else if (!quoted && depth <= 0 && c == u',') break;
    item += c;
  }
  while (!item.empty() && item.back() == u' ') item.pop_back();
  return item;
}

} // namespace

int ExpectSubOrLabel(std::u16string_view context) {
  const Text written = ItemAsWritten();
  LastSubOrLabel = ParseIdentifier();
  if (!LastSubOrLabel.empty() && IsRoutineOrLabel(LastSubOrLabel)) return 1;
  // Whatever stands where the routine's name belongs is named, so a string or a number
  // there (an argument too many before it) does not give a message that names nothing.
  if (LastSubOrLabel.empty() && written.empty())
    RaiseError(Text(context) + u": expected the name of a SUB or label");
  else
    RaiseError(Text(context) + u": no SUB or label called " +
               (LastSubOrLabel.empty() ? written : LastSubOrLabel));
  return 0;
}

// SETTICK period, routine [, n]
void CmdSetTick(std::u16string_view text) {
  SetStatementText(text);
  const int64_t period = EvaluateInteger();
  if (ErrorPending) return;
  if (!ExpectComma("Expected ,")) return;
  Text routine;
  SkipBlanks();
  if (CurrentChar() == u'0') {
    EvaluateNumber(); // the literal 0: no routine
  } else {
    routine = ParseIdentifier();
  }
  if (ErrorPending) return;
  int64_t n = 1;
  if (AcceptToken(",")) n = EvaluateInteger();
  ExpectEndOfStatement();
  if (ErrorPending) return;
  if (n < 1 || n > kSetTickTimers) {
    RaiseError(u"SETTICK number must be 1 to 4");
    return;
  }
  if (period > 0) {
    if (routine.empty() || !IsRoutineOrLabel(routine)) {
      RaiseError(u"SETTICK routine " + routine + u" not found");
      return;
    }
    SetTickPeriod[n] = period;
    SetTickRoutine[n] = routine;
    // A period near the 64-bit limit would wrap the due time into the past.
    SetTickDue[n] = DeadlineAfter(ProgramTimerClockMs(NowMs()), period);
    SetTickPending[n] = 0;
  } else {
    SetTickPeriod[n] = 0;
    SetTickPending[n] = 0;
  }
}

// ON KEY target | ON KEY 0 | ON KEY ascii, target | ON KEY ascii, 0
void CmdOnKey() {
  static constexpr char kUsage[] = "Use ON KEY target, ON KEY 0, or ON KEY ascii, target";
  const int64_t start = ParsePosition;
  bool named = false;
  Text name = ParseRoutineName(named);
  if (named && AtEndOfStatement() && IsRoutineOrLabel(name)) {
    OnKeySub = name;
    return;
  }
  // Anything else is read again as an expression: an unset variable gives 0.
  ParsePosition = start;
  const int64_t n = EvaluateInteger();
  if (ErrorPending) return;
  if (AtEndOfStatement()) {
    if (n == 0)
      OnKeySub.clear();
    else
      RaiseError(kUsage);
    return;
  }
  if (!AcceptToken(",")) {
    RaiseError(kUsage);
    return;
  }
  if (n < 1 || n > 255) {
    RaiseError(u"ON KEY: the key code must be 1 to 255");
    return;
  }
  name = ParseRoutineName(named);
  if (named) {
    if (!IsRoutineOrLabel(name)) {
      RaiseError(u"Interrupt routine " + name + u" not found");
      return;
    }
    ExpectEndOfStatement();
    if (ErrorPending) return;
    OnKeyCode = int(n);
    OnKeyCodeSub = name;
    return;
  }
  const int64_t off = EvaluateInteger();
  if (ErrorPending) return;
  if (off != 0) {
    RaiseError(u"ON KEY: the interrupt SUB or label is missing");
    return;
  }
  ExpectEndOfStatement();
  if (ErrorPending) return;
  OnKeyCodeSub.clear();
  OnKeyCode = 0;
}

// IRETURN
void CmdIreturn() {
  if (InInterrupt && LabelInterrupt) {
    NextLine = InterruptReturnLine;
    if (InterruptContinuation.line != 0) ResumeInlineContinuation(CallDepth, InterruptContinuation);
    InterruptContinuation = {};
    EndInterrupt();
    return;
  }
  if (InInterrupt && CallDepth > 0 && Scopes[CallDepth].kind == RoutineKindInterrupt) {
    ReturnFromRoutine(); // ends the interrupt as well
    return;
  }
  RaiseError(u"IRETURN without an interrupt");
}

void SetTickStep(int64_t now) {
  for (int n = 1; n <= kSetTickTimers; ++n) {
    const int64_t period = SetTickPeriod[n];
    if (period < 1 || now < SetTickDue[n]) continue;
    SetTickPending[n] = 1;
    SignalInterrupt();
    SetTickDue[n] += period;
    // A program that fell behind gets one interrupt, not a burst.
    if (now - SetTickDue[n] > period) SetTickDue[n] = now + period;
  }
}

void DelaySetTickTimers(int64_t ms) {
  for (int n = 1; n <= kSetTickTimers; ++n)
    if (SetTickPeriod[n] > 0) SetTickDue[n] = DeadlineAfter(SetTickDue[n], ms);
}

void OnKeyAsciiStep() {
  if (OnKeyCode <= 0 || KeyBuffer.empty()) return;
  const size_t at = KeyBuffer.find(char16_t(OnKeyCode));
  if (at == Text::npos) return;
  KeyBuffer.erase(at, 1);
  OnKeyCodePending = 1;
  SignalInterrupt();
}

void ResetSetTickTimers() {
  for (int n = 1; n <= kSetTickTimers; ++n) {
    SetTickPeriod[n] = 0;
    SetTickPending[n] = 0;
  }
}

void ResetKeyInterrupts() {
  OnKeySub.clear();
  OnKeyCode = 0;
  OnKeyCodeSub.clear();
  OnKeyCodePending = 0;
  ResetInterruptSources();
}

void ResetInterruptSources() {
  KeypadInterruptPending = IrInterruptPending = AdcInterruptPending = 0;
  PlayInterruptPending = GuiDownPending = GuiUpPending = SpritePending = 0;
  WiiInterruptPending = MouseInterruptPending = 0;
  I2cSlaveReceivePending = I2cSlaveSendPending = TcpInterruptPending = 0;
  for (Text* sub : {&KeypadInterruptSub, &IrInterruptSub, &AdcInterruptSub, &PlayInterruptSub,
                    &GuiDownSub, &GuiUpSub, &SpriteInterruptSub, &WiiInterruptSub,
                    &MouseInterruptSub, &I2cSlaveReceiveSub, &I2cSlaveSendSub, &PioPendingSub,
                    &TcpInterruptSub, &MqttInterruptSub, &UdpInterruptSub, &KeypadVariable,
                    &IrDeviceVariable, &IrKeyVariable, &MmTopic, &MmAddress, &MmMessage})
    sub->clear();
  for (int c = 0; c <= 4; ++c) {
    GamepadInterruptPending[c] = 0;
    GamepadInterruptSub[c].clear();
  }
  for (int n = 0; n <= kPidChannels; ++n) {
    PidInterruptPending[n] = 0;
    PidInterruptSub[n].clear();
  }
  NetworkMessageQueue.clear();
}

} // namespace tav

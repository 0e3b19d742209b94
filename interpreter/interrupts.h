// The interrupt dispatcher: between two statements it serves the first pending of the
// twenty interrupt sources, in their fixed order, by entering the routine's SUB or
// label; interrupts never nest. Also SETTICK with its four timers, ON KEY and IRETURN.
// The run state flags (InInterrupt, LabelInterrupt, InterruptReturnLine,
// InterruptedWait) are run control's, in core/run_state.h.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/text.h"

namespace tav {

// SETTICK timers 1..4 (index 0 unused).
constexpr int kSetTickTimers = 4;
inline int64_t SetTickPeriod[kSetTickTimers + 1] = {}; // ms; 0 = off
inline int64_t SetTickDue[kSetTickTimers + 1] = {};    // ms clock of the next tick
inline Text SetTickRoutine[kSetTickTimers + 1];
inline int SetTickPending[kSetTickTimers + 1] = {};

// ON KEY target (any key) and ON KEY ascii, target.
inline Text OnKeySub;          // empty = off
inline int OnKeyCode = 0;      // 0 = off
inline Text OnKeyCodeSub;      // empty = off
inline int OnKeyCodePending = 0;

// 1 when any source is pending (ON KEY: a routine set and keys waiting; TCP: due;
// network: a message queued).
int AnyInterruptPending();
// Enters the routine of the first pending source; 1 when a routine was entered.
int StartNextInterrupt();
// Leaves the interrupt state and resumes a timed wait the interrupt cut short.
void EndInterrupt();
// A wait cut short by an interrupt goes on until its own deadline.
void ResumeInterruptedWait();

// The interrupt target of a device statement at the cursor: the name of a SUB or
// label, or the empty name after a literal 0 (the interrupt off) or when no name
// stands there. An unknown name raises "There is no SUB or label " + name.
Text ParseInterruptTarget();
// 1 when the identifier at the cursor names a SUB, FUNCTION or label (kept in
// LastSubOrLabel); else context + ": no SUB or label called " + name is raised, the name
// being the item as written when it is no identifier ("x", 7), or context + ": expected the
// name of a SUB or label" when nothing stands there.
inline Text LastSubOrLabel;
int ExpectSubOrLabel(std::u16string_view context);

// SETTICK period, routine [, n]
void CmdSetTick(std::u16string_view text);
// ON KEY target | ON KEY 0 | ON KEY ascii, target | ON KEY ascii, 0 (cursor after KEY).
void CmdOnKey();
// IRETURN
void CmdIreturn();

// Simulation tick steps: SETTICK timers that have come due, and the ON KEY ascii key
// taken out of the key buffer.
void SetTickStep(int64_t now);
void OnKeyAsciiStep();
// The running SETTICK timers fall due ms later (a pause stops their clock).
void DelaySetTickTimers(int64_t ms);
// Hardware reset before and after a run: ON KEY, the SETTICK timers and every device
// interrupt source.
void ResetKeyInterrupts();
void ResetSetTickTimers();

} // namespace tav

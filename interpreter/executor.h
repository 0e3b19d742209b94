// The statement executor: one MMBasic statement, given as text, is matched against
// the keyword table and handed to its handler; a first word that is no keyword makes
// an assignment, a SUB call or an error.
#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "core/name_map.h"
#include "core/parse_state.h"
#include "core/program_line.h"
#include "core/text.h"
#include "core/value.h"
#include "interpreter/statement_cache.h"

namespace tav {

enum class StatementAction : int {
  Implied, Nothing, Option, Print, Program, Flash, Execute, Type, Struct, Var, Watchdog,
  Web, Play, Clear, Erase, Trace, Tempr, Ir, Rtc, Adc, Library, ModemTransfer, Pause, Dim,
  Local, Const, Let, Inc, Cls, Graphics, Framebuffer, Sprite, Gui, Tilemap, Mode, Location,
  Astro, Star, Math, SetTimeDate, SubstringAssign, Longstring, Redim, Sort, Memory, Poke,
  Sync, Ws2812, Keypad, Wii, Gamepad, Mouse, Camera, Onewire, Bitstream, Pio, Stepper,
  Setpin, Pwm, Pulse, Port, Servo, Device, Lcd, I2c, I2c2, Spi, Spi2, Pin, Refresh, Flag,
  Flush, Open, Close, Seek, Files, FileSystem, Randomize, SetTick, Ireturn, On, Goto,
  Gosub, Return, End, Error, Read, Restore, Static, Input, Line, If, ElseIf, Else, EndIf,
  EndSelect, Select, Case, Do, Loop, While, Wend, For, Next, Exit, Continue, Sub, Function,
  Call
};

struct StatementKeyword {
  const char16_t* word;
  StatementAction action;
  bool listed; // one of the simulated statements of the board check and the checker
};

// The keyword table (from keywords.def), in its order.
const std::vector<StatementKeyword>& StatementKeywords();
// The listed words joined by "|", in table order: the checker's vocabulary and the
// What works text.
const Text& SimulatedStatementNames();
// 1 when the word (any case) is in the simulated statement list.
bool IsSimulatedStatement(std::u16string_view word);

// Board command words already found in the simulated statement list; emptied when a
// board command set is loaded.
inline NameMap<bool> CheckedKeywordCache;

// The run error "Internal error: " + what, with a line in the Activity log: what an
// exception that escaped a statement becomes.
void RaiseInternalError(std::string_view what);
// Runs one statement (never two joined by ":", except inside a single-line IF).
void ExecuteStatement(std::u16string_view statement);
// Runs statement index of the table (CurrentLine); its keyword is looked up once per
// load, and a statement learnt from its earlier runs goes straight to the work.
void ExecuteProgramStatement(int index);
// The same for the run loop: what escapes a learnt statement's shortcut is left to the
// caller, which catches it and calls RaiseStatementFault.
inline void RunProgramStatement(const ProgramLine& line, int index) {
  if (line.fastEpoch == StatementCacheEpoch && !InlineMode)
    line.fastRun(line);
  else
    ExecuteProgramStatement(index);
}
// Inside a catch block: the exception caught becomes the run error "Internal error: ...".
void RaiseStatementFault();
// A statement whose first word is no keyword: assignment, SUB call or error.
void ExecuteImpliedStatement(std::u16string_view keyword, std::u16string_view rest,
                             std::u16string_view statement);

// One active FOR loop. Two records are of the same loop when they refer to the same
// variable (records keep their address until their scope level is emptied; an array
// element is its descriptor and slot).
struct ForRecord {
  VarRef variable;
  int64_t callDepth = 0;
  double limit = 0;
  double step = 1;
  int bodyLine = 0; // the statement after the FOR: NEXT jumps there
  // An integer variable with a whole step is stepped in integers, exact past 2^53, and
  // tested against a limit made whole (rounded toward the loop's start); a step past the
  // largest or the smallest integer ends the loop.
  bool exact = false;
  int64_t integerLimit = 0;
  int64_t integerStep = 0;
  // The NEXT name (its PlainNameSite index) last found to name this loop, and when: while
  // no scope map has changed and the statement caches are the same, that NEXT needs no
  // lookup.
  int nextName = -1;
  uint64_t nextChanges = 0;
  uint64_t nextEpoch = 0;
  // How that NEXT steps the loop in place (a ForStep), worked out with nextName.
  uint8_t quickStep = 0;
};
// The ways a loop of a plain scalar is stepped without a look at its variable: none
// (an element, an integer with a fractional step, a NaN step), a float up or down, an
// exact integer up or down.
enum ForStep : uint8_t { kStepInPlaceNone, kStepFloatUp, kStepFloatDown, kStepExactUp, kStepExactDown };
// The return points of the open GOSUBs: the statement after each GOSUB.
constexpr int kGosubStackSize = 65;
inline int GosubStack[kGosubStackSize];
inline int GosubCount = 0;
// Per open GOSUB: the rest of the single-line IF it was made from (line 0: none).
inline InlineContinuation GosubContinuations[kGosubStackSize];
// Per open GOSUB: SelectDepth when it was made (its RETURN closes the SELECTs it left).
inline int GosubSelectDepths[kGosubStackSize];

constexpr int kForStackSize = 65;
inline ForRecord ForStack[kForStackSize];
inline int ForStackCount = 0;

// The values of the open SELECT CASE blocks, innermost at SelectDepth - 1.
constexpr int kSelectStackSize = 33;
inline Value SelectStack[kSelectStackSize];
inline int SelectDepth = 0;
// SelectDepth when the interrupt in progress began: its return closes the SELECTs the
// routine left open.
inline int InterruptSelectDepth = 0;

// Values of the assignments in progress, reused from one statement to the next: a
// FUNCTION called inside an expression may run an assignment of its own, so each
// nesting level has its own value (past the sixteenth a value made for the lease).
constexpr int kAssignValueLevels = 16;
inline Value AssignValues[kAssignValueLevels];
inline int AssignDepth = 0;
struct AssignValueLease {
  std::optional<Value> local;
  Value* value;
  AssignValueLease()
      : value(AssignDepth < kAssignValueLevels ? &AssignValues[AssignDepth] : &local.emplace()) {
    ++AssignDepth;
  }
  ~AssignValueLease() { --AssignDepth; }
  AssignValueLease(const AssignValueLease&) = delete;
  AssignValueLease& operator=(const AssignValueLease&) = delete;
};

// A jump of the current statement to target (GOTO, ON ... GOTO, a single-line IF's line
// number, EXIT, CONTINUE) closes the level of every SELECT CASE block it leaves, as its
// END SELECT would; the levels of the routine, GOSUB or interrupt around it stay.
void CloseSelectsLeftByJump(int target);

// [LET] variable = expression (also the implied assignment and TIMER = n).
void CmdLet(std::u16string_view text);
// INC variable [, amount]
void CmdInc(std::u16string_view text);

} // namespace tav

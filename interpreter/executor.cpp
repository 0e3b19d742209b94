// The statement executor and the block statements that run control needs.
#include "interpreter/executor.h"

#include "audio/audio.h"
#include "core/clock.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "core/run_state.h"
#include "display/display.h"
#include "interpreter/arrays.h"
#include "interpreter/block_linking.h"
#include "interpreter/calls.h"
#include "interpreter/command_box.h"
#include "interpreter/expression.h"
#include "interpreter/interrupts.h"
#include "interpreter/options.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "interpreter/simple_statements.h"
#include "interpreter/statement_cache.h"
#include "interpreter/trace_sync.h"
#include "interpreter/structures.h"
#include "interpreter/variables.h"
#include "language/assignment.h"
#include "language/file_numbers.h"
#include "language/file_system.h"
#include "language/flash_slots.h"
#include "language/input_statement.h"
#include "language/longstring.h"
#include "language/memory_statement.h"
#include "language/struct_statement.h"
#include "language/sort.h"
#include "language/library.h"
#include "language/peek_poke.h"
#include "language/print.h"
#include "language/program_commands.h"
#include "display/display.h"
#include "hardware/buses.h"
#include "hardware/hardware.h"
#include "hardware/device_statement.h"
#include "hardware/ir.h"
#include "hardware/stepper.h"
#include "hardware/servos.h"
#include "hardware/ws2812.h"
#include "hardware/camera.h"
#include "hardware/gamepad.h"
#include "hardware/mouse.h"
#include "hardware/wii.h"
#include "core/board_commands.h"
#include "language/read_restore.h"
#include "language/simulated_clock.h"
#include "language/transfers.h"
#include "language/type_definitions.h"
#include "language/var_save.h"
#include "core/console_state.h"
#include "core/host.h"
#include "maths/astronomy.h"
#include "maths/maths.h"
#include "wifi/wifi.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace tav {

namespace {

const std::vector<StatementKeyword>& KeywordTable() {
  static const std::vector<StatementKeyword> table = {
#define STATEMENT(word, action, listed) {u"" word, StatementAction::action, listed != 0},
#include "interpreter/keywords.def"
#undef STATEMENT
  };
  return table;
}

// Keyword (upper case) -> its row: one hashed lookup per statement, no allocation.
const NameMap<StatementAction>& KeywordMap() {
  static const NameMap<StatementAction> map = [] {
    NameMap<StatementAction> m;
    for (const StatementKeyword& k : KeywordTable()) m.Insert(k.word) = k.action;
    return m;
  }();
  return map;
}

const NameMap<bool>& ListedMap() {
  static const NameMap<bool> map = [] {
    NameMap<bool> m;
    for (const StatementKeyword& k : KeywordTable())
      if (k.listed) m.Insert(k.word) = true;
    return m;
  }();
  return map;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view TrimBlanks(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool EqualsUpper(std::u16string_view text, std::u16string_view upper) {
  if (text.size() != upper.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (UpperAscii(text[i]) != upper[i]) return false;
  return true;
}

// A statement split into its keyword and rest, as ParseIdentifier and
// RestOfStatement give them (the keyword keeps the case it was written in).
struct SplitStatement {
  std::u16string_view keyword;
  std::u16string_view rest;
  StatementAction action = StatementAction::Implied;
  bool empty = false; // no first word: a syntax error
};

SplitStatement Split(std::u16string_view statement) {
  SplitStatement s;
  size_t p = 0;
  while (p < statement.size() && IsBlank(statement[p])) ++p;
  if (p < statement.size() && statement[p] == u'?') {
    s.keyword = u"PRINT";
    s.action = StatementAction::Print;
    s.rest = TrimBlanks(statement.substr(p + 1));
    return s;
  }
  if (p >= statement.size() || !IsNameStartChar(statement[p])) {
    s.empty = true;
    s.rest = TrimBlanks(statement.substr(p));
    return s;
  }
  size_t e = p + 1;
  while (e < statement.size() && IsNameChar(statement[e])) ++e;
  if (e < statement.size() && IsTypeSuffixChar(statement[e])) ++e;
  s.keyword = statement.substr(p, e - p);
  s.rest = TrimBlanks(statement.substr(e));

  // Two-word forms: ELSE IF, END IF, END SELECT.
  if (EqualsUpper(s.keyword, u"ELSE") && s.rest.size() >= 2 && UpperAscii(s.rest[0]) == u'I' &&
      UpperAscii(s.rest[1]) == u'F' && (s.rest.size() == 2 || !IsNameChar(s.rest[2]))) {
    s.keyword = u"ELSEIF";
    s.rest = TrimBlanks(s.rest.substr(2));
  } else if (EqualsUpper(s.keyword, u"END")) {
    if (EqualsUpper(s.rest, u"IF")) {
      s.keyword = u"ENDIF";
      s.rest = {};
    } else if (EqualsUpper(s.rest, u"SELECT")) {
      s.keyword = u"ENDSELECT";
      s.rest = {};
    }
  }
  const StatementAction* action = KeywordMap().Find(s.keyword);
  s.action = action ? *action : StatementAction::Implied;
  return s;
}

void RaiseNotSimulated(std::u16string_view keyword) {
  Text word = UpperText(keyword);
  if (word == u"ENDSELECT") word = u"END SELECT";
  RaiseError(u"That " + word + u" command is not simulated yet");
}

// The board check: only while a board's command set restricts the statements.
bool PassesBoardCheck(const SplitStatement& s) {
  if (!BoardRestriction || s.keyword.empty()) return true;
  std::u16string_view word = EqualsUpper(s.keyword, u"ENDSELECT") ? u"END" : s.keyword;
  const bool assignmentLike = !s.rest.empty() && (s.rest[0] == u'=' || s.rest[0] == u'(');
  if (!BoardCommands.Contains(word)) {
    // A CSUB call passes too: its own message (machine code for the Pico) says more.
    if (assignmentLike || RoutineLines.Contains(s.keyword) || CsubNames.Contains(s.keyword))
      return true;
    RaiseError(u"Unknown command " + UpperText(s.keyword) + u" (not a " + BoardName +
               u" command)");
    return false;
  }
  if (CheckedKeywordCache.Contains(word)) return true;
  if (ListedMap().Contains(word)) {
    CheckedKeywordCache.Insert(word) = true;
    return true;
  }
  if (!s.rest.empty() && s.rest[0] == u'=') return true;
  RaiseError(UpperText(s.keyword) + u" is a " + BoardName +
             u" command that Tavrino does not simulate yet");
  return false;
}

bool CurrentInTable() { return CurrentLine >= 1 && CurrentLine <= ProgramLineCount; }

const ProgramLine& Current() { return ProgramLines[size_t(CurrentLine)]; }

// FOR records below this belong to the routines further out.
int CurrentForDepth() { return int(Scopes[CallDepth].forDepth); }

} // namespace

void CloseSelectsLeftByJump(int target) {
  if (SelectDepth == 0 || !CurrentInTable()) return;
  int s = Current().enclosingSelect;
  if (s == 0) return;
  int floor = int(Scopes[CallDepth].selectDepth);
  if (GosubCount > 0) floor = std::max(floor, GosubSelectDepths[GosubCount - 1]);
  if (InInterrupt && LabelInterrupt) floor = std::max(floor, InterruptSelectDepth);
  // Blocks nest in the text: the first one that holds the target holds it in all the
  // blocks outside it too. The SELECT CASE itself is outside its block (it opens another).
  while (s > 0 && SelectDepth > floor) {
    const ProgramLine& head = ProgramLines[size_t(s)];
    if (target > s && target <= head.blockEnd) break;
    --SelectDepth;
    s = head.enclosingSelect;
  }
}

namespace {

// EXIT FOR and CONTINUE FOR into a NEXT that closes several loops (NEXT j, i): the NEXT
// they jump to, the loop they came from, and whether that loop was left. The NEXT then
// passes over the names of the loops inside it (and the left loop's own name).
struct NextJump {
  int line = 0;
  VarRef loop;
  bool left = false;
};
NextJump PendingNextJump;

// The loop of the FOR statement f: its record (the top one at this call level), or none.
VarRef LoopOfFor(int f) {
  const int top = ForStackCount - 1;
  return top >= CurrentForDepth() && ForStack[top].bodyLine == f + 1 ? ForStack[top].variable
                                                                       : VarRef();
}

// On a second NEXT's path (see LoopToLeave): the loop open at run time, the top one of
// this level, when a NEXT of it follows the statement; else f and next stay.
[[gnu::noinline]] int LoopOpenAtRunTime(int f, int& next) {
  if (ForStackCount <= CurrentForDepth()) return f;
  const int open = ForStack[ForStackCount - 1].bodyLine - 1;
  if (open == f || open < 1) return f;
  const int n = NextOfLoopAfter(open, int(CurrentLine));
  if (n == 0) return f;
  next = n;
  return open;
}

// The FOR statement that EXIT FOR and CONTINUE FOR act on (0 none), and its NEXT they go
// past or to: the innermost FOR around the statement in the text, except on a second
// NEXT's path, where the first loop has been closed in the text but may be open at run
// time: there the loop open at run time is taken when a NEXT of it follows, the one the
// path reaches.
[[gnu::always_inline]] inline int LoopToLeave(int& next) {
  if (!CurrentInTable()) return 0;
  const ProgramLine& line = ProgramLines[size_t(CurrentLine)];
  const int f = line.enclosingFor;
  next = f ? ProgramLines[size_t(f)].link : 0;
  return line.forOfRunTime ? LoopOpenAtRunTime(f, next) : f;
}

// A NEXT naming more than one loop.
bool NextClosesSeveral(int next) {
  return next >= 1 && next <= ProgramLineCount &&
         ProgramLines[size_t(next)].text.find(u',') != Text::npos;
}

// WHILE or UNTIL clause of DO and LOOP; found is 0 when it starts with neither.
int LoopConditionHolds(std::u16string_view text, int& found) {
  SetStatementText(text);
  found = 1;
  if (MatchKeyword(std::string_view("WHILE"))) {
    double x = EvaluateNumber();
    ExpectEndOfStatement();
    return x != 0 ? 1 : 0;
  }
  if (MatchKeyword(std::string_view("UNTIL"))) {
    double x = EvaluateNumber();
    ExpectEndOfStatement();
    return x == 0 ? 1 : 0;
  }
  found = 0;
  return 0;
}

// IF condition THEN [statements [ELSE statements]]
void CmdIf(std::u16string_view rest) {
  // Where THEN and ELSE stand depends on the text alone: found once per statement.
  StatementSite* site = StatementSiteAt(StatementOffsetOfView(rest), SiteKind::IfParts);
  int p = 0, e = 0;
  if (site && site->data > 0) {
    p = site->data;
    e = site->data2;
  } else {
    p = FindWordOutsideQuotes(rest, u"THEN");
    if (p == 0) {
      RaiseError(u"Expected THEN");
      return;
    }
    e = FindWordOutsideQuotes(TrimBlanks(rest.substr(size_t(p - 1) + 4)), u"ELSE");
    if (site) {
      site->data = p;
      site->data2 = e;
    }
  }
  std::u16string_view condition = rest.substr(0, size_t(p - 1));
  std::u16string_view after = TrimBlanks(rest.substr(size_t(p - 1) + 4));
  double value = EvaluateNumberText(condition);
  if (ErrorPending) return;
  if (after.empty()) {
    RefuseInSingleLineIf(std::string_view("Multi-line IF"));
    if (!ErrorPending && value == 0 && CurrentInTable()) {
      NextLine = Current().link;
      BranchTaken = 1;
    }
    return;
  }
  std::u16string_view thenPart = e > 0 ? after.substr(0, size_t(e - 1)) : after;
  std::u16string_view elsePart = e > 0 ? after.substr(size_t(e - 1) + 4) : std::u16string_view();
  RunInlineStatements(value != 0 ? thenPart : elsePart);
}

// ELSEIF condition THEN
void CmdElseIf(std::u16string_view rest) {
  RefuseInSingleLineIf(std::string_view("ELSEIF"));
  if (ErrorPending || !CurrentInTable()) return;
  if (EnteredByBranch) {
    int p = FindWordOutsideQuotes(rest, u"THEN");
    if (p == 0) {
      RaiseError(u"Expected THEN");
      return;
    }
    double value = EvaluateNumberText(rest.substr(0, size_t(p - 1)));
    if (!ErrorPending && value == 0) {
      NextLine = Current().link;
      BranchTaken = 1;
    }
  } else {
    NextLine = Current().blockEnd + 1;
  }
}

// ELSE
void CmdElse() {
  RefuseInSingleLineIf(std::string_view("ELSE"));
  if (!ErrorPending && !EnteredByBranch && CurrentInTable()) NextLine = Current().blockEnd + 1;
}

// DO [WHILE condition | UNTIL condition]
void CmdDo(std::u16string_view rest) {
  RefuseInSingleLineIf(std::string_view("DO"));
  if (ErrorPending || rest.empty()) return;
  int found = 0;
  int stay = LoopConditionHolds(rest, found);
  if (ErrorPending) return;
  if (!found)
    RaiseError(u"Expected WHILE or UNTIL after DO");
  else if (!stay && CurrentInTable())
    NextLine = Current().link + 1;
}

// LOOP [WHILE condition | UNTIL condition]
void CmdLoop(std::u16string_view rest) {
  RefuseInSingleLineIf(std::string_view("LOOP"));
  if (ErrorPending || !CurrentInTable()) return;
  if (rest.empty()) {
    NextLine = Current().link;
    return;
  }
  int found = 0;
  int stay = LoopConditionHolds(rest, found);
  if (ErrorPending) return;
  if (!found)
    RaiseError(u"Expected WHILE or UNTIL after LOOP");
  else if (stay)
    NextLine = Current().link;
}

// WHILE condition
void CmdWhile(std::u16string_view rest) {
  RefuseInSingleLineIf(std::string_view("WHILE"));
  if (ErrorPending) return;
  double value = EvaluateNumberText(rest);
  if (!ErrorPending && value == 0 && CurrentInTable()) NextLine = Current().link + 1;
}

// WEND
void CmdWend() {
  RefuseInSingleLineIf(std::string_view("WEND"));
  if (!ErrorPending && CurrentInTable()) NextLine = Current().link;
}

// EXIT DO | EXIT FOR | EXIT SUB | EXIT FUNCTION
void CmdExit(std::u16string_view rest) {
  if (EqualsUpper(rest, u"DO")) {
    int d = CurrentInTable() ? Current().enclosingDo : 0;
    if (d == 0) {
      RaiseError(u"EXIT DO outside a DO loop");
    } else {
      NextLine = ProgramLines[size_t(d)].link + 1;
      CloseSelectsLeftByJump(NextLine);
    }
  } else if (EqualsUpper(rest, u"FOR")) {
    int next = 0;
    const int f = LoopToLeave(next);
    if (f == 0) {
      RaiseError(u"EXIT FOR outside a FOR loop");
    } else {
      NextLine = next + 1;
      if (NextClosesSeveral(next)) {
        // The loops further out in the same NEXT go on.
        PendingNextJump = NextJump{next, LoopOfFor(f), true};
        NextLine = next;
      }
      if (ForStackCount > CurrentForDepth()) --ForStackCount;
      CloseSelectsLeftByJump(NextLine);
    }
  } else if (EqualsUpper(rest, u"SUB") || EqualsUpper(rest, u"FUNCTION")) {
    ReturnFromRoutine();
  } else {
    RaiseError(u"Use EXIT DO, EXIT FOR, EXIT SUB or EXIT FUNCTION");
  }
}

// CONTINUE DO | CONTINUE FOR
void CmdContinue(std::u16string_view rest) {
  if (EqualsUpper(rest, u"DO")) {
    int d = CurrentInTable() ? Current().enclosingDo : 0;
    if (d == 0) {
      RaiseError(u"CONTINUE DO outside a DO loop");
    } else {
      NextLine = ProgramLines[size_t(d)].link;
      CloseSelectsLeftByJump(NextLine);
    }
  } else if (EqualsUpper(rest, u"FOR")) {
    int next = 0;
    const int f = LoopToLeave(next);
    if (f == 0) {
      RaiseError(u"CONTINUE FOR outside a FOR loop");
    } else {
      NextLine = next;
      if (NextClosesSeveral(NextLine)) PendingNextJump = NextJump{NextLine, LoopOfFor(f), false};
      CloseSelectsLeftByJump(NextLine);
    }
  } else {
    RaiseError(u"Use CONTINUE DO or CONTINUE FOR");
  }
}

// A FOR statement's start, limit or step: its number, and an integer's own value.
struct ForNumber {
  double x = 0;
  bool isInteger = false;
  int64_t i = 0;
};

ForNumber EvaluateForNumber() {
  Value v;
  EvaluateExpression(v);
  if (ErrorPending) return {};
  if (v.type == ValueString) {
    RaiseError(u"Expected a number");
    return {};
  }
  return ForNumber{v.number, v.type == ValueInteger, v.integer};
}

// Whether the loop of an integer variable can run in integers: its step whole and its
// limit made whole toward the start (in the record); false for a fraction, NaN, or a
// limit that no integer reaches from the start's side.
bool IntegerLoop(const ForNumber& limit, const ForNumber& step, ForRecord& r) {
  constexpr double kTwo63 = 9223372036854775808.0;
  if (step.isInteger) {
    r.integerStep = step.i;
  } else {
    if (!(std::trunc(step.x) == step.x && step.x >= -kTwo63 && step.x < kTwo63)) return false;
    r.integerStep = int64_t(step.x);
  }
  const bool up = r.integerStep >= 0;
  if (limit.isInteger) {
    r.integerLimit = limit.i;
    return true;
  }
  const double whole = up ? std::floor(limit.x) : std::ceil(limit.x);
  if (std::isnan(whole) || (up && whole < -kTwo63) || (!up && whole >= kTwo63)) return false;
  if (whole >= kTwo63)
    r.integerLimit = std::numeric_limits<int64_t>::max();
  else if (whole < -kTwo63)
    r.integerLimit = std::numeric_limits<int64_t>::min();
  else
    r.integerLimit = int64_t(whole);
  return true;
}

// Whether an integer loop goes on with its variable at n.
[[gnu::always_inline]] inline bool IntegerLoopGoesOn(const ForRecord& r, int64_t n) {
  return r.integerStep >= 0 ? n <= r.integerLimit : n >= r.integerLimit;
}

// The FOR statement's work once its variable and numbers are known.
void EnterForLoop(const VarRef& v, const ForNumber& start, const ForNumber& limit,
                  const ForNumber& step) {
  if (start.isInteger && v.IsInteger() && !v.IsConstant())
    v.SetInteger(start.i);
  else
    AssignNumber(v, start.x);
  if (ErrorPending) return;
  // Running the same FOR again (a GOTO out of the loop) replaces its record.
  for (int i = ForStackCount - 1; i >= CurrentForDepth(); --i) {
    if (ForStack[i].variable == v) {
      ForStackCount = i;
      break;
    }
  }
  ForRecord r{v, CallDepth, limit.x, step.x, int(CurrentLine) + 1};
  r.exact = v.IsInteger() && IntegerLoop(limit, step, r);
  const double x = v.Number();
  if (r.exact ? !IntegerLoopGoesOn(r, v.Integer())
              : (step.x >= 0 && x > limit.x) || (step.x < 0 && x < limit.x)) {
    if (CurrentInTable()) NextLine = Current().link + 1;
    return;
  }
  if (ForStackCount >= kForStackSize) {
    RaiseError(u"FOR loops nested too deeply");
    return;
  }
  ForStack[ForStackCount++] = r;
}

// FOR variable = start TO limit [STEP step]
void CmdFor(std::u16string_view rest) {
  RefuseInSingleLineIf(std::string_view("FOR"));
  if (ErrorPending) return;
  ForNumber step{1, true, 1};
  SetStatementText(rest);
  const int64_t targetStart = ParsePosition;
  const uint64_t deletions = EntryDeletionCount;
  VarRef v = ParseVariableRef();
  if (ErrorPending || !v) return;
  if (v.IsString()) {
    RaiseError(u"FOR needs a numeric variable");
    return;
  }
  if (!AcceptToken(std::string_view("="))) {
    RaiseError(u"Expected =");
    return;
  }
  const ForNumber start = EvaluateForNumber();
  if (ErrorPending) return;
  if (!MatchKeyword(std::string_view("TO"))) {
    RaiseError(u"Expected TO");
    return;
  }
  const ForNumber limit = EvaluateForNumber();
  if (ErrorPending) return;
  if (MatchKeyword(std::string_view("STEP"))) step = EvaluateForNumber();
  ExpectEndOfStatement();
  if (ErrorPending) return;
  v = RefreshVariableRef(v, targetStart, deletions);
  if (!v) return;
  EnterForLoop(v, start, limit, step);
}

// The record of v's loop at this call level (the innermost one), or -1.
int ForRecordOf(const VarRef& v, int floor) {
  for (int i = ForStackCount - 1; i >= floor; --i)
    if (ForStack[i].variable == v) return i;
  return -1;
}

// Whether the loop of record r goes on with its variable at x.
[[gnu::always_inline]] inline bool LoopGoesOn(const ForRecord& r, double x) {
  return (r.step >= 0 && x <= r.limit) || (r.step < 0 && x >= r.limit);
}

// The next value of an integer loop's variable now at n: false when it would pass the
// largest or the smallest integer.
[[gnu::always_inline]] inline bool NextInteger(const ForRecord& r, int64_t n, int64_t& next) {
  return !__builtin_add_overflow(n, r.integerStep, &next);
}

// A loop variable that is a plain scalar stepped in place as AssignNumber steps it: 1
// when the loop goes on, 0 when it has ended; -1, with nothing done, for any other
// variable.
[[gnu::always_inline]] inline int StepScalar(const ForRecord& r) {
  Variable* var = r.variable.variable;
  if (r.variable.IsElement() || var->isString || var->isConstant) return -1;
  if (r.exact) {
    int64_t n;
    if (!NextInteger(r, var->integer, n)) return 0;
    var->integer = n;
    var->number = double(n);
    return IntegerLoopGoesOn(r, n);
  }
  double x = var->number + r.step;
  if (var->isInteger) {
    var->integer = RoundToInt64(x);
    x = double(var->integer);
  }
  var->number = x;
  return LoopGoesOn(r, x);
}

// How RunLearntNext may step the loop of r (see ForStep): as StepScalar steps it.
ForStep QuickStepOf(const ForRecord& r) {
  const Variable* var = r.variable.variable;
  if (r.variable.IsElement() || var->isString || var->isConstant) return kStepInPlaceNone;
  if (r.exact) return r.integerStep >= 0 ? kStepExactUp : kStepExactDown;
  if (var->isInteger) return kStepInPlaceNone;
  if (r.step >= 0) return kStepFloatUp;
  return r.step < 0 ? kStepFloatDown : kStepInPlaceNone;
}

// Steps the loop of record c: true when it goes on (NextLine is then its body); false
// when it has ended (its record dropped) or after an error.
bool StepForLoop(int c) {
  ForRecord& r = ForStack[c];
  int goesOn = StepScalar(r);
  if (goesOn < 0) {
    int64_t n;
    if (r.exact && !r.variable.IsConstant()) {
      goesOn = NextInteger(r, r.variable.Integer(), n);
      if (goesOn) {
        r.variable.SetInteger(n);
        goesOn = IntegerLoopGoesOn(r, n);
      }
    } else {
      AssignNumber(r.variable, r.variable.Number() + r.step);
      if (ErrorPending) return false;
      goesOn = LoopGoesOn(r, r.variable.Number());
    }
  }
  if (goesOn) {
    NextLine = r.bodyLine;
    return true;
  }
  ForStackCount = c;
  return false;
}

// NEXT name whose name's lookup is remembered (index from PlainNameSite): what CmdNext
// does for it when no EXIT FOR or CONTINUE FOR has led here.
void NextOfName(int name) {
  const int floor = CurrentForDepth();
  const int top = ForStackCount - 1;
  if (top >= floor) {
    // The usual case: the innermost loop of this level, which this NEXT stepped last
    // with the same names in the scopes (a level has one record per variable).
    const ForRecord& r = ForStack[top];
    if (r.nextName == name && r.nextChanges == NameMapChanges && r.callDepth == CallDepth &&
        r.nextEpoch == StatementCacheEpoch) {
      const int goesOn = StepScalar(r);
      if (goesOn < 0)
        StepForLoop(top);
      else if (goesOn)
        NextLine = r.bodyLine;
      else
        ForStackCount = top;
      return;
    }
  }
  if (ForStackCount <= floor) {
    RaiseError(u"NEXT without FOR");
    return;
  }
  const VarRef v(PlainNameVariable(name));
  if (ErrorPending || !v) return;
  const int c = ForRecordOf(v, floor);
  if (c < 0) {
    RaiseError(u"NEXT without FOR");
    return;
  }
  ForStackCount = c + 1;
  ForRecord& r = ForStack[c];
  r.nextName = name;
  r.nextChanges = NameMapChanges;
  r.nextEpoch = StatementCacheEpoch;
  r.quickStep = QuickStepOf(r);
  StepForLoop(c);
}

// NEXT [variable [, variable ...]]: NEXT j, i steps j's loop and, when that one ends,
// i's loop, as NEXT j : NEXT i would.
void CmdNext(std::u16string_view rest) {
  RefuseInSingleLineIf(std::string_view("NEXT"));
  if (ErrorPending) return;
  const int floor = CurrentForDepth();
  const bool named = !rest.empty();
  const NextJump jump = PendingNextJump;
  PendingNextJump = NextJump{};
  // NEXT I: the name's lookup is remembered instead of the text being read again.
  const int single = named && !jump.loop ? PlainNameSite(rest) : -1;
  if (single >= 0) {
    NextOfName(single);
    return;
  }
  if (named) SetStatementText(rest);
  bool loopActive = false; // a left loop is no longer active; a continued one is the top
  for (int i = ForStackCount - 1; i >= floor && jump.loop; --i)
    loopActive = loopActive || ForStack[i].variable == jump.loop;
  const bool jumped = jump.left ? !loopActive
                                : ForStackCount > floor && ForStack[ForStackCount - 1].variable == jump.loop;
  if (named && jump.loop && jump.line == CurrentLine && jumped) {
    // Reached by EXIT FOR or CONTINUE FOR: the names of the inner loops, which have
    // ended, are passed over, and the left loop's own name after EXIT FOR.
    for (;;) {
      const int64_t at = ParsePosition;
      const VarRef v = ParseVariableRef();
      if (ErrorPending || !v) return;
      if (v == jump.loop) {
        if (!jump.left)
          ParsePosition = at;
        else if (!AcceptToken(std::string_view(",")))
          return;
        break;
      }
      if (!AcceptToken(std::string_view(","))) return;
    }
  }
  for (;;) {
    if (ForStackCount <= floor) {
      RaiseError(u"NEXT without FOR");
      return;
    }
    int c = ForStackCount - 1;
    if (named) {
      const VarRef v = ParseVariableRef();
      if (ErrorPending || !v) return;
      if (PeekNextCode() != u',') ExpectEndOfStatement();
      if (ErrorPending) return;
      c = ForRecordOf(v, floor);
      if (c < 0) {
        RaiseError(u"NEXT without FOR");
        return;
      }
      ForStackCount = c + 1;
    }
    if (StepForLoop(c) || ErrorPending) return;
    if (!named || !AcceptToken(std::string_view(","))) return;
  }
}

// SELECT CASE expression
void CmdSelect(std::u16string_view rest) {
  RefuseInSingleLineIf(std::string_view("SELECT CASE"));
  if (ErrorPending) return;
  SetStatementText(rest);
  if (!MatchKeyword(std::string_view("CASE"))) {
    RaiseError(u"Expected SELECT CASE");
    return;
  }
  if (SelectDepth >= kSelectStackSize) {
    RaiseError(u"SELECT CASE nested too deeply");
    return;
  }
  // A FUNCTION in the expression may run a SELECT CASE of its own, which takes the free
  // slot while it runs: the value is kept aside until it is whole.
  Value value;
  EvaluateExpression(value);
  ExpectEndOfStatement();
  if (ErrorPending || !CurrentInTable()) return;
  if (SelectDepth >= kSelectStackSize) {
    RaiseError(u"SELECT CASE nested too deeply");
    return;
  }
  SelectStack[SelectDepth] = std::move(value);
  ++SelectDepth;
  NextLine = Current().link;
  BranchTaken = 1;
}

// Does the innermost SELECT value match an item of the CASE list?
int CaseItemMatches(std::u16string_view list) {
  const Value& s = SelectStack[SelectDepth - 1];
  SetStatementText(list);
  Value a, b;
  while (true) {
    if (MatchKeyword(std::string_view("IS"))) {
      // =< and => are the board's spellings of <= and >=.
      static const char* const ops[] = {"<=", ">=", "<>", "<", ">", "=<", "=>", "="};
      static const int opIndex[] = {0, 1, 2, 3, 4, 0, 1, 5};
      int op = -1;
      for (int i = 0; i < 8 && op < 0; ++i)
        if (AcceptToken(std::string_view(ops[i]))) op = opIndex[i];
      if (op < 0) {
        RaiseError(u"Expected a comparison after IS");
        return 0;
      }
      EvaluateExpression(a);
      if (ErrorPending) return 0;
      int c = CompareValues(s, a);
      if (ErrorPending) return 0;
      const bool match[] = {c <= 0, c >= 0, c != 0, c < 0, c > 0, c == 0};
      if (match[op]) return 1;
    } else {
      EvaluateExpression(a);
      if (ErrorPending) return 0;
      if (MatchKeyword(std::string_view("TO"))) {
        EvaluateExpression(b);
        if (ErrorPending) return 0;
        int low = CompareValues(s, a);
        if (ErrorPending) return 0;
        int high = CompareValues(s, b);
        if (ErrorPending) return 0;
        if (low >= 0 && high <= 0) return 1;
      } else {
        int c = CompareValues(s, a);
        if (ErrorPending) return 0;
        if (c == 0) return 1;
      }
    }
    if (!AcceptToken(std::string_view(","))) {
      ExpectEndOfStatement();
      return 0;
    }
  }
}

// CASE list | CASE ELSE
void CmdCase(std::u16string_view rest) {
  RefuseInSingleLineIf(std::string_view("CASE"));
  if (ErrorPending || !CurrentInTable()) return;
  if (!EnteredByBranch) {
    NextLine = Current().blockEnd; // the END SELECT closes the level
    return;
  }
  if (SelectDepth == 0) {
    RaiseError(u"CASE without SELECT CASE");
    return;
  }
  if (EqualsUpper(rest, u"ELSE")) return;
  if (!CaseItemMatches(rest) && !ErrorPending) {
    NextLine = Current().link;
    BranchTaken = 1;
  }
}

// SUB or FUNCTION met in the flow: the body runs only when called.
void CmdRoutineDefinition(bool isFunction) {
  RefuseInSingleLineIf(isFunction ? std::string_view("FUNCTION") : std::string_view("SUB"));
  if (!ErrorPending && CurrentInTable()) NextLine = Current().link + 1;
}

// GOSUB target
void CmdGosub(std::u16string_view rest) {
  if (GosubCount >= kGosubStackSize) {
    RaiseError(u"GOSUB nested too deeply");
    return;
  }
  GotoLabel(rest);
  if (ErrorPending) return;
  GosubContinuations[GosubCount].line = 0;
  GosubSelectDepths[GosubCount] = SelectDepth;
  GosubStack[GosubCount++] = int(CurrentLine) + 1;
}

// RETURN (anything after it is ignored)
void CmdReturn() {
  if (GosubCount == 0) {
    RaiseError(u"RETURN without GOSUB");
    return;
  }
  NextLine = GosubStack[--GosubCount];
  // A SELECT CASE the subroutine left by RETURN closes with it.
  if (SelectDepth > GosubSelectDepths[GosubCount]) SelectDepth = GosubSelectDepths[GosubCount];
  if (GosubContinuations[GosubCount].line != 0)
    ResumeInlineContinuation(CallDepth, GosubContinuations[GosubCount]);
}

// ON n GOTO | GOSUB targets, ON KEY ..., ON ERROR ...
void CmdOn(std::u16string_view rest) {
  SetStatementText(rest);
  if (MatchKeyword(std::string_view("KEY"))) {
    CmdOnKey();
    return;
  }
  if (MatchKeyword(std::string_view("ERROR"))) {
    CmdOnError();
    return;
  }
  const int64_t n = RoundToInt64(EvaluateNumber());
  if (ErrorPending) return;
  const bool gosub = MatchKeyword(std::string_view("GOSUB")) != 0;
  if (!gosub && !MatchKeyword(std::string_view("GOTO"))) {
    RaiseError(u"ON supports ERROR, KEY, and n GOTO / GOSUB for now");
    return;
  }
  std::vector<Text> targets;
  SplitArguments(RestOfStatement(), targets);
  if (n < 1 || n > int64_t(targets.size())) return;
  const Text target = targets[size_t(n - 1)];
  if (gosub) {
    CmdGosub(target);
  } else {
    GotoLabel(target);
    if (!ErrorPending) CloseSelectsLeftByJump(NextLine);
  }
}

// ERROR [message]
void CmdError(std::u16string_view rest) {
  if (rest.empty()) {
    RaiseError(u"Error");
    return;
  }
  SetStatementText(rest);
  const Text message = EvaluateString();
  if (!ErrorPending) RaiseError(message);
}

// CALL name [arguments] | CALL name$ [, arguments]: a string names the SUB to call.
void CmdCall(std::u16string_view rest) {
  SetStatementText(rest);
  const int64_t start = ParsePosition;
  const bool quoted = PeekNextCode() == u'"';
  Text name = quoted ? Text() : ParseIdentifier();
  if (quoted || (!name.empty() && name.back() == u'$')) {
    ParsePosition = start;
    name = EvaluateString();
    if (ErrorPending) return;
    name = Text(TrimSpaces(name));
    if (!AcceptToken(std::string_view(",")) && !AtEndOfStatement()) {
      RaiseError(u"Expected ,");
      return;
    }
    if (name.empty()) {
      RaiseError(u"Unknown SUB " + name);
      return;
    }
  } else if (name.empty()) {
    RaiseError(u"Syntax error");
    return;
  }
  // The rest as a piece of the statement itself, so the call is remembered with it.
  CallSubByName(name, TrimSpaces(rest.substr(std::min(rest.size(), size_t(ParsePosition - 1)))));
}

// END [SUB | FUNCTION]
void CmdEnd(std::u16string_view rest) {
  if (rest.empty()) {
    EndRun(u"Program ended (END)");
    return;
  }
  if (EqualsUpper(rest, u"SUB") || EqualsUpper(rest, u"FUNCTION"))
    ReturnFromRoutine();
  else
    RaiseError(u"END " + UpperText(rest) + u" is not supported");
}

// PAUSE ms
void CmdPause(std::u16string_view rest) {
  double value = EvaluateNumberText(rest);
  if (ErrorPending) return;
  if (value < 0) {
    RaiseError(u"Number out of bounds");
    return;
  }
  WakeTime = DeadlineAfter(NowMs(), RoundToInt64(value));
  RunState = kTimedWait;
}

// CLS [colour]: the console's part; the display's part belongs to the drawing
// statements.
void CmdCls(std::u16string_view rest) {
  Host.ClearConsole();
  PendingConsoleOutput.clear();
  ConsoleCursorLine = -1;
  ConsoleCursorLineText.clear();
  CmdGraphics(u"CLS", rest);
}

// REFRESH: the Display window shows the display now, not at the next timer tick.
void CmdRefresh(std::u16string_view rest) {
  if (!rest.empty()) {
    RaiseError(u"REFRESH takes no arguments");
    return;
  }
  DisplayChanged = 1;
  RefreshDisplayWindow();
}

// LINE INPUT belongs to the console input; any other LINE draws.
void CmdLine(std::u16string_view rest) {
  if (rest.size() >= 5 && EqualsUpper(rest.substr(0, 5), u"INPUT") &&
      (rest.size() == 5 || !IsNameChar(rest[5]))) {
    RaiseError(u"That LINE INPUT command is not simulated yet");
    return;
  }
  CmdGraphics(u"LINE", rest);
}

void Dispatch(const SplitStatement& s, std::u16string_view statement) {
  switch (s.action) {
  case StatementAction::Nothing: return;
  case StatementAction::Implied: ExecuteImpliedStatement(s.keyword, s.rest, statement); return;
  case StatementAction::Print: CmdPrint(s.rest); return;
  case StatementAction::Let: CmdLet(s.rest); return;
  case StatementAction::Inc: CmdInc(s.rest); return;
  case StatementAction::SetTimeDate: CmdSetTimeDate(s.keyword, s.rest); return;
  case StatementAction::SubstringAssign: CmdSubstringAssign(s.keyword, s.rest); return;
  case StatementAction::Flag: CmdFlag(s.keyword, s.rest); return;
  case StatementAction::Read: CmdRead(s.rest); return;
  case StatementAction::Restore: CmdRestore(s.rest); return;
  case StatementAction::Input: CmdInput(s.rest, 0); return;
  case StatementAction::Dim: DeclareVariables(s.rest, 0); return;
  case StatementAction::Local: DeclareVariables(s.rest, 1); return;
  case StatementAction::Const: DeclareVariables(s.rest, 2); return;
  case StatementAction::Static: CmdStatic(s.rest); return;
  case StatementAction::Pause: CmdPause(s.rest); return;
  case StatementAction::Cls: CmdCls(s.rest); return;
  case StatementAction::Graphics: CmdGraphics(UpperText(s.keyword), s.rest); return;
  case StatementAction::Line: if (!CmdLineInput(s.rest)) CmdLine(s.rest); return;
  case StatementAction::Refresh: CmdRefresh(s.rest); return;
  case StatementAction::Setpin: CmdSetpin(s.rest); return;
  case StatementAction::Pwm: CmdPwm(s.rest); return;
  case StatementAction::Pulse: CmdPulse(s.rest); return;
  case StatementAction::Adc: CmdAdc(s.rest); return;
  case StatementAction::I2c: CmdI2c(1, s.rest); return;
  case StatementAction::I2c2: CmdI2c(2, s.rest); return;
  case StatementAction::Rtc: CmdRtc(s.rest); return;
  case StatementAction::Spi: CmdSpi(1, s.rest); return;
  case StatementAction::Spi2: CmdSpi(2, s.rest); return;
  case StatementAction::Onewire: CmdOnewire(s.rest); return;
  case StatementAction::Tempr: CmdTempr(s.rest); return;
  case StatementAction::Pin: CmdPinAssign(s.rest); return;
  case StatementAction::Port: CmdPort(s.rest); return;
  case StatementAction::Pio: CmdPio(s.rest); return;
  case StatementAction::Goto:
    GotoLabel(s.rest);
    if (!ErrorPending) CloseSelectsLeftByJump(NextLine);
    return;
  case StatementAction::End: CmdEnd(s.rest); return;
  case StatementAction::If: CmdIf(s.rest); return;
  case StatementAction::ElseIf: CmdElseIf(s.rest); return;
  case StatementAction::Else: CmdElse(); return;
  case StatementAction::EndIf: return;
  case StatementAction::Do: CmdDo(s.rest); return;
  case StatementAction::Loop: CmdLoop(s.rest); return;
  case StatementAction::While: CmdWhile(s.rest); return;
  case StatementAction::Wend: CmdWend(); return;
  case StatementAction::Exit: CmdExit(s.rest); return;
  case StatementAction::For: CmdFor(s.rest); return;
  case StatementAction::Select: CmdSelect(s.rest); return;
  case StatementAction::Case: CmdCase(s.rest); return;
  case StatementAction::EndSelect:
    if (SelectDepth > 0) --SelectDepth;
    return;
  case StatementAction::Next: CmdNext(s.rest); return;
  case StatementAction::Continue: CmdContinue(s.rest); return;
  case StatementAction::Sub: CmdRoutineDefinition(false); return;
  case StatementAction::Function: CmdRoutineDefinition(true); return;
  case StatementAction::Mode: CmdMode(s.rest); return;
  case StatementAction::Option: CmdOption(s.rest); return;
  case StatementAction::Execute: CmdExecute(s.rest); return;
  case StatementAction::Program: CmdProgram(s.keyword, s.rest); return;
  case StatementAction::Flash: CmdFlash(s.rest); return;
  case StatementAction::Library: CmdLibrary(s.rest); return;
  case StatementAction::Var: CmdVar(s.rest); return;
  case StatementAction::ModemTransfer: CmdModemTransfer(s.keyword, s.rest); return;
  case StatementAction::Sprite: CmdSprite(s.rest); return;
  case StatementAction::Tilemap: CmdTilemap(s.rest); return;
  case StatementAction::Framebuffer: CmdFramebuffer(s.rest); return;
  case StatementAction::Gui: CmdGui(s.rest); return;
  case StatementAction::Call: CmdCall(s.rest); return;
  case StatementAction::Gosub: CmdGosub(s.rest); return;
  case StatementAction::On: CmdOn(s.rest); return;
  case StatementAction::Error: CmdError(s.rest); return;
  case StatementAction::Redim: CmdRedim(s.rest); return;
  case StatementAction::Erase: CmdErase(s.rest); return;
  case StatementAction::Clear: CmdClear(s.rest); return;
  case StatementAction::Randomize: CmdRandomize(s.rest); return;
  case StatementAction::Return: CmdReturn(); return;
  case StatementAction::SetTick: CmdSetTick(s.rest); return;
  case StatementAction::Ireturn: CmdIreturn(); return;
  case StatementAction::Trace: CmdTrace(s.rest); return;
  case StatementAction::Sync: CmdSync(s.rest); return;
  case StatementAction::Watchdog: CmdWatchdog(s.rest); return;
  case StatementAction::Type: CmdType(s.rest); return;
  case StatementAction::Poke: CmdPoke(s.rest); return;
  case StatementAction::Open: CmdOpen(s.rest); return;
  case StatementAction::Close: CmdClose(s.rest); return;
  case StatementAction::Flush: CmdFlush(s.rest); return;
  case StatementAction::Seek: CmdSeek(s.rest); return;
  case StatementAction::Files: CmdFiles(s.rest); return;
  case StatementAction::FileSystem: CmdFileSystem(s.keyword, s.rest); return;
  case StatementAction::Math: CmdMath(s.rest); return;
  case StatementAction::Location: CmdLocation(s.rest); return;
  case StatementAction::Astro: CmdAstro(0, s.rest); return;
  case StatementAction::Star: CmdAstro(1, s.rest); return;
  case StatementAction::Play: CmdPlay(s.rest); return;
  case StatementAction::Longstring: CmdLongstring(s.rest); return;
  case StatementAction::Sort: CmdSort(s.rest); return;
  case StatementAction::Struct: CmdStruct(s.rest); return;
  case StatementAction::Memory: CmdMemory(s.rest); return;
  case StatementAction::Ws2812: CmdWs2812(s.rest); return;
  case StatementAction::Servo: CmdServo(s.rest); return;
  case StatementAction::Keypad: CmdKeypad(s.rest); return;
  case StatementAction::Lcd: CmdLcd(s.keyword, s.rest); return;
  case StatementAction::Bitstream: CmdBitstream(s.rest); return;
  case StatementAction::Device: CmdDevice(s.rest); return;
  case StatementAction::Web: CmdWeb(s.rest); return;
  case StatementAction::Stepper: CmdStepper(s.rest); return;
  case StatementAction::Ir: CmdIr(s.rest); return;
  case StatementAction::Camera: CmdCamera(s.rest); return;
  case StatementAction::Gamepad: CmdGamepad(s.rest); return;
  case StatementAction::Wii: CmdWii(s.rest); return;
  case StatementAction::Mouse: CmdMouse(s.rest); return;
  default: RaiseNotSimulated(s.keyword); return;
  }
}

} // namespace

const std::vector<StatementKeyword>& StatementKeywords() { return KeywordTable(); }

const Text& SimulatedStatementNames() {
  static const Text names = [] {
    Text t;
    for (const StatementKeyword& k : KeywordTable()) {
      if (!k.listed) continue;
      if (!t.empty()) t += u'|';
      t += k.word;
    }
    return t;
  }();
  return names;
}

bool IsSimulatedStatement(std::u16string_view word) { return ListedMap().Contains(word); }

namespace {
// The last line of defence: an exception escaping a handler is a fault of ours. It ends
// the program with a run error instead of ending Tavrino (and the user's unsaved work).
template <typename F> void Guarded(F&& run) {
  try {
    run();
  } catch (const std::exception& e) {
    RaiseInternalError(e.what());
  } catch (...) {
    RaiseInternalError("unknown exception");
  }
}

// Statements that only compute, jump or print: they cannot make an interrupt source
// pending themselves (a FUNCTION they call runs its statements through here too), so
// the run loop need not examine the sources after them. Any other statement may.
bool IsQuietAction(StatementAction action) {
  switch (action) {
  case StatementAction::Nothing: case StatementAction::Implied: case StatementAction::Let:
  case StatementAction::Inc: case StatementAction::Dim: case StatementAction::Local:
  case StatementAction::Const: case StatementAction::Static: case StatementAction::Print:
  case StatementAction::If: case StatementAction::ElseIf: case StatementAction::Else:
  case StatementAction::EndIf: case StatementAction::Do: case StatementAction::Loop:
  case StatementAction::While: case StatementAction::Wend: case StatementAction::Exit:
  case StatementAction::For: case StatementAction::Next: case StatementAction::Select:
  case StatementAction::Case: case StatementAction::EndSelect: case StatementAction::Continue:
  case StatementAction::Sub: case StatementAction::Function: case StatementAction::Goto:
  case StatementAction::Gosub: case StatementAction::Return: case StatementAction::Read:
  case StatementAction::Restore: case StatementAction::End: case StatementAction::Call:
    return true;
  default:
    return false;
  }
}

// Quiet statements that take a moment at most: computation and jumps (a FUNCTION they
// call makes its own statements count). After any other the run loop reads the clock.
bool IsBriefAction(StatementAction action) {
  switch (action) {
  case StatementAction::Print: case StatementAction::Dim: case StatementAction::Local:
  case StatementAction::Const: case StatementAction::Static: case StatementAction::Read:
  case StatementAction::Restore:
    return false;
  default:
    return IsQuietAction(action);
  }
}

// Runs a split statement; afterwards the interrupt sources are examined unless the
// statement was a quiet one, and the slice's clock is read unless it was a brief one.
void Run(const SplitStatement& s, std::u16string_view statement) {
  Guarded([&] { Dispatch(s, statement); });
  if (!IsQuietAction(s.action)) SignalInterrupt();
  if (!IsBriefAction(s.action)) SliceClockDue = 1;
}

// ---- Learnt statements ----
// What a statement of the table does, learnt from a run of its text, so that its next
// runs go straight to the work: its keyword, its board check and its own look-ups (the
// compiled assignment, NEXT's name, a jump's target) are not done again. A statement is
// learnt only after a run without an error, from its text alone (never from the path
// the run took), and its shortcut does exactly what the handler does with that text;
// it is forgotten with the statement caches (a load, a live edit, blocks linked, a
// board chosen). The board check's answer cannot change meanwhile, and every kind is
// a quiet statement. Statements run outside the table, or while InlineMode is set,
// always take the text path.
enum FastKind : int {
  kFastNone,     // run from the text
  kFastAssign,   // NAME = expression, compiled (data: its index)
  kFastNext,     // NEXT name (data: the name's remembered lookup)
  kFastGoto,     // GOTO target (data: the statement it names)
  kFastGosub,    // GOSUB target (data: the statement it names)
  kFastReturn,   // RETURN
  kFastBlockIf,  // IF condition THEN, the condition compiled (data: its index)
  kFastElse,     // ELSE of a block IF
  kFastNothing,  // ENDIF, DO without a condition, DATA
  kFastLoopBack, // LOOP without a condition, WEND
  kFastFor,      // FOR name = a TO b [STEP c], all compiled (data: its LearntFors entry)
  kFastDoCond,   // DO WHILE | UNTIL condition   (data: compiled condition x 2, + 1 UNTIL)
  kFastLoopCond, // LOOP WHILE | UNTIL condition (data: the same)
  kFastWhile,    // WHILE condition (data: the compiled condition)
  kFastInlineIf, // IF condition THEN statements [ELSE statements] (data: its LearntIfs entry)
  kFastCall,     // NAME arguments: a call of the program's SUB NAME (data: its call's record, -1 none)
  kFastReturnFromRoutine, // END SUB, END FUNCTION
};
// Runs of a statement without a shortcut before it is left to its text for good (an
// expression is compiled on its second reading, an assignment within four).
constexpr int kFastLearnRuns = 6;

bool OnlyBlanksAfter(std::u16string_view text, size_t from) {
  for (size_t p = from; p < text.size(); ++p)
    if (!IsBlank(text[p])) return false;
  return true;
}

// The compiled expression that is all of text (blanks may follow it), or -1.
int WholeCompiledExpression(std::u16string_view text) {
  const int offset = StatementOffsetOfView(text);
  const int e = offset < 0 ? -1 : CompiledExpressionAt(offset);
  return e >= 0 && OnlyBlanksAfter(text, size_t(CompiledExpressionLength(e))) ? e : -1;
}

// A FOR statement whose variable is a plain name and whose numbers are compiled
// expressions.
struct LearntFor {
  int name = -1; // PlainNameSite's index
  int start = -1, limit = -1, step = -1; // compiled expressions (step -1: none)
};
std::vector<LearntFor> LearntFors;
uint64_t LearntForsEpoch = 0;

bool IsAsciiWordAt(std::u16string_view text, size_t p, std::u16string_view upper) {
  if (p + upper.size() > text.size() || !EqualsUpper(text.substr(p, upper.size()), upper))
    return false;
  return p + upper.size() == text.size() || !IsNameChar(text[p + upper.size()]);
}

// FOR's rest read again as its run read it (name, "=", expression, TO, expression, STEP,
// expression), now that each expression is compiled: the LearntFors index, or -1.
int LearnFor(std::u16string_view rest) {
  if (rest.empty() || !IsNameStartChar(rest[0])) return -1;
  size_t p = 1;
  while (p < rest.size() && IsNameChar(rest[p])) ++p;
  if (p < rest.size() && IsTypeSuffixChar(rest[p])) ++p;
  LearntFor f;
  f.name = PlainNameSite(rest.substr(0, p));
  auto skipBlanks = [&] {
    while (p < rest.size() && IsBlank(rest[p])) ++p;
  };
  // The compiled expression that starts at p, p moved past it.
  auto expression = [&] {
    const int offset = StatementOffsetOfView(rest.substr(p));
    const int e = offset < 0 ? -1 : CompiledExpressionAt(offset);
    if (e >= 0) p += size_t(CompiledExpressionLength(e));
    return e;
  };
  skipBlanks();
  if (f.name < 0 || p >= rest.size() || rest[p] != u'=') return -1;
  ++p;
  if ((f.start = expression()) < 0) return -1;
  skipBlanks();
  if (!IsAsciiWordAt(rest, p, u"TO")) return -1;
  p += 2;
  if ((f.limit = expression()) < 0) return -1;
  skipBlanks();
  if (IsAsciiWordAt(rest, p, u"STEP")) {
    p += 4;
    if ((f.step = expression()) < 0) return -1;
    skipBlanks();
  }
  if (p != rest.size()) return -1;
  if (LearntForsEpoch != StatementCacheEpoch) {
    LearntFors.clear();
    LearntForsEpoch = StatementCacheEpoch;
  }
  LearntFors.push_back(f);
  return int(LearntFors.size() - 1);
}

// LearntNumber for an expression that is not of numbers only, or holds a name whose
// value is no number now.
[[gnu::noinline]] bool LearntNumberSlowly(int expression, double& x) {
  Value v;
  if (ReplayCompiledNumber(expression, x, v)) return true;
  if (!ErrorPending && v.IsInteger()) {
    x = v.number;
    return true;
  }
  if (!ErrorPending) RaiseError(u"Expected a number");
  return false;
}

// A compiled number as EvaluateNumber gives it; false after an error.
inline bool LearntNumber(int expression, double& x) {
  if (NumberProgram* p = NumberProgramOf(expression)) {
    int64_t i;
    const int kind = RunNumberProgram(*p, x, i); // an integer is in x too
    if (kind >= 0) return kind > 0;
  }
  return LearntNumberSlowly(expression, x);
}

// A compiled number as EvaluateForNumber gives it; false after an error.
bool LearntForNumber(int expression, ForNumber& n) {
  if (NumberProgram* p = NumberProgramOf(expression)) {
    const int kind = RunNumberProgram(*p, n.x, n.i);
    if (kind >= 0) {
      n.isInteger = kind == 2;
      return kind > 0;
    }
  }
  Value v;
  n.isInteger = false;
  if (ReplayCompiledNumber(expression, n.x, v)) return true;
  if (!ErrorPending && v.IsInteger()) {
    n = ForNumber{v.number, true, v.integer};
    return true;
  }
  if (!ErrorPending) RaiseError(u"Expected a number");
  return false;
}

// What CmdFor does with the text LearnFor read.
[[gnu::noinline]] void RunLearntFor(const LearntFor f) {
  const uint64_t deletions = EntryDeletionCount;
  VarRef v(PlainNameVariable(f.name));
  if (ErrorPending || !v) return;
  if (v.IsString()) {
    RaiseError(u"FOR needs a numeric variable");
    return;
  }
  ForNumber start, limit, step{1, true, 1};
  if (!LearntForNumber(f.start, start) || !LearntForNumber(f.limit, limit)) return;
  if (f.step >= 0 && !LearntForNumber(f.step, step)) return;
  if (EntryDeletionCount != deletions) {
    v = VarRef(PlainNameVariable(f.name));
    if (ErrorPending || !v) return;
  }
  EnterForLoop(v, start, limit, step);
}

// WHILE or UNTIL and a compiled condition, all of rest: the condition x 2, + 1 for
// UNTIL; -1 when rest is not that.
int LearnLoopCondition(std::u16string_view rest) {
  const bool until = IsAsciiWordAt(rest, 0, u"UNTIL");
  if (!until && !IsAsciiWordAt(rest, 0, u"WHILE")) return -1;
  const int e = WholeCompiledExpression(rest.substr(5));
  return e < 0 ? -1 : e * 2 + (until ? 1 : 0);
}

// Whether the loop of a learnt DO or LOOP condition goes on; false also after an error.
bool LearntLoopStays(int data) {
  double x = 0;
  if (!LearntNumber(data / 2, x)) return false;
  return (data & 1) ? x == 0 : x != 0;
}

// One statement of the THEN or ELSE part of a learnt single-line IF, split off as
// RunInlineStatements splits it: where it stands in the IF's text, its first word once
// it has run (so the keyword is not looked up again), and the compiled assignment that
// it is, once it has one.
struct LearntPart {
  uint32_t start = 0, length = 0;
  int action = -1; // StatementAction; -1 while not learnt
  uint32_t keywordLength = 0, restStart = 0; // restStart counts from the part's start
  int assignment = -1;
  int tries = 0; // runs without finding a compiled assignment
};

// A THEN or ELSE part: where it stands, and what RunInlineStatements makes of it.
struct LearntBranch {
  enum Kind : uint8_t { kEmpty, kLineNumber, kParts };
  uint32_t start = 0, length = 0;
  Kind kind = kEmpty;
  uint32_t first = 0, count = 0; // its LearntParts (kParts), or its trimmed number
};

// A single-line IF: its compiled condition and its THEN and ELSE parts.
struct LearntIf {
  int condition = -1;
  LearntBranch yes, no;
};
std::vector<LearntIf> LearntIfs;
std::vector<LearntPart> LearntParts;
uint64_t LearntIfsEpoch = 0;

// The branch text read as RunInlineStatements reads it: nothing, a bare line number, or
// statements joined by ":" outside quotes (a REM ends them); the parts go to LearntParts.
LearntBranch LearnBranch(std::u16string_view branch, std::u16string_view statement) {
  LearntBranch b;
  b.start = branch.empty() ? 0 : uint32_t(branch.data() - statement.data());
  b.length = uint32_t(branch.size());
  const std::u16string_view t = TrimSpaces(branch);
  if (t.empty()) return b;
  if (IsInlineLineNumber(t)) {
    b.kind = LearntBranch::kLineNumber;
    b.first = uint32_t(t.data() - statement.data());
    b.count = uint32_t(t.size());
    return b;
  }
  b.kind = LearntBranch::kParts;
  b.first = uint32_t(LearntParts.size());
  std::u16string_view part;
  for (size_t pos = 0; NextInlinePart(t, pos, part);) {
    LearntPart p;
    p.start = uint32_t(part.data() - statement.data());
    p.length = uint32_t(part.size());
    LearntParts.push_back(p);
    ++b.count;
  }
  return b;
}

// IF's rest split as CmdIf splits it: the LearntIfs index, or -1 (a block IF, or a
// condition that is not compiled).
int LearnInlineIf(std::u16string_view rest, std::u16string_view statement) {
  const int p = FindWordOutsideQuotes(rest, u"THEN");
  if (p == 0) return -1;
  const std::u16string_view after = TrimBlanks(rest.substr(size_t(p - 1) + 4));
  if (after.empty()) return -1;
  LearntIf f;
  f.condition = WholeCompiledExpression(rest.substr(0, size_t(p - 1)));
  if (f.condition < 0) return -1;
  const int e = FindWordOutsideQuotes(after, u"ELSE");
  const std::u16string_view thenPart = e > 0 ? after.substr(0, size_t(e - 1)) : after;
  const std::u16string_view elsePart = e > 0 ? after.substr(size_t(e - 1) + 4) : std::u16string_view();
  if (LearntIfsEpoch != StatementCacheEpoch) {
    LearntIfs.clear();
    LearntParts.clear();
    LearntIfsEpoch = StatementCacheEpoch;
  }
  f.yes = LearnBranch(thenPart, statement);
  f.no = LearnBranch(elsePart, statement);
  LearntIfs.push_back(f);
  return int(LearntIfs.size() - 1);
}

// The text whose compiled assignment CmdLet would run for a split statement, or empty
// when it is no assignment.
std::u16string_view AssignmentText(const SplitStatement& s, std::u16string_view statement) {
  if (s.action == StatementAction::Let) return s.rest;
  if (s.action != StatementAction::Implied || s.rest.empty()) return {};
  if (s.rest[0] == u'=') return statement;
  if (s.rest[0] == u'(' && !RoutineLines.Contains(s.keyword)) return statement;
  return {};
}

// Statement index of LearntParts, part of the IF text, as ExecuteStatement runs it: its
// compiled assignment when it has one, else its text with the split it learnt.
void RunLearntPart(std::u16string_view text, uint32_t index) {
  const LearntPart p = LearntParts[index];
  const std::u16string_view part = text.substr(p.start, p.length);
  if (p.assignment >= 0 && !StructuresInUse()) {
    Guarded([&] { RunCompiledAssignmentAt(p.assignment); });
    return;
  }
  SplitStatement s;
  if (p.action >= 0) {
    s.action = StatementAction(p.action);
    s.keyword = part.substr(0, p.keywordLength);
    s.rest = part.substr(p.restStart);
  } else {
    s = Split(part);
    if (s.empty) {
      RaiseError(u"Syntax error");
      return;
    }
  }
  if (!PassesBoardCheck(s)) return;
  const uint64_t epoch = StatementCacheEpoch;
  Run(s, part);
  // Learnt only from a run without an error, while the entry is still this part's.
  if (ErrorPending || StatementCacheEpoch != epoch) return;
  LearntPart& q = LearntParts[index];
  if (q.action < 0 && s.keyword.data() >= part.data() &&
      s.keyword.data() < part.data() + part.size()) {
    q.action = int(s.action);
    q.keywordLength = uint32_t(s.keyword.size());
    q.restStart = uint32_t(s.rest.data() - part.data());
  }
  if (q.assignment < 0 && q.tries < kFastLearnRuns) {
    const std::u16string_view assignment = AssignmentText(s, part);
    ++q.tries;
    if (!assignment.empty()) q.assignment = CompiledAssignmentOf(assignment);
  }
}

// A THEN or ELSE part as RunInlineStatements runs its text.
void RunLearntBranch(std::u16string_view text, const LearntBranch b) {
  if (b.kind == LearntBranch::kEmpty) return;
  if (b.kind == LearntBranch::kLineNumber) {
    GotoLabel(text.substr(b.first, b.count));
    if (!ErrorPending) CloseSelectsLeftByJump(NextLine);
    return;
  }
  const int savedInline = InlineMode;
  const int startNext = NextLine;
  const int startState = RunState;
  const int64_t depth = CallDepth;
  const int gosubs = GosubCount;
  const uint64_t epoch = StatementCacheEpoch;
  uint32_t done = b.start; // where the parts not run yet begin
  for (uint32_t k = 0; k < b.count; ++k) {
    if (StatementCacheEpoch != epoch) {
      // The caches were dropped under the part before: the rest runs from its text.
      RunInlineStatements(text.substr(done, b.start + b.length - done));
      return;
    }
    const LearntPart& p = LearntParts[b.first + k];
    const uint32_t partStart = p.start;
    done = p.start + p.length;
    const bool kept = ReturnedContinuations[CallDepth].line != 0;
    InlineMode = 1;
    EnteredByBranch = 0;
    RunLearntPart(text, b.first + k);
    InlineMode = savedInline;
    if (ErrorPending || NextLine != startNext || RunState != startState) {
      // A SUB or GOSUB the part called comes back to the parts after it; so does the
      // end of a wait the part began.
      const uint32_t end = b.start + b.length;
      if (k + 1 < b.count && !ErrorPending && RunState == startState)
        KeepInlineContinuation(text.substr(done, end - done), startNext, depth, gosubs);
      else
        KeepPartsAfterWait(text.substr(partStart, end - partStart),
                           text.substr(done, end - done), startNext, startState, kept);
      return;
    }
  }
}

// What CmdIf does with a single-line IF that LearnInlineIf read.
[[gnu::noinline]] void RunLearntInlineIf(const ProgramLine& line) {
  const LearntIf f = LearntIfs[size_t(line.fastData)];
  double x = 0;
  if (!LearntNumber(f.condition, x)) return;
  RunLearntBranch(line.text, x != 0 ? f.yes : f.no);
}

// The shortcut for a statement of the table (CurrentLine) that has just run without an
// error, or kFastNone when it has none (yet).
int LearnStatement(const SplitStatement& s, std::u16string_view statement, int& data) {
  switch (s.action) {
  case StatementAction::Implied:
    if (s.rest.empty() || s.rest[0] != u'=') {
      if (RoutineLines.Contains(s.keyword)) {
        data = LearntSubCall(s.keyword);
        return kFastCall;
      }
      if (s.rest.empty() || s.rest[0] != u'(') return kFastNone; // else an element assignment
    }
    data = CompiledAssignmentOf(statement);
    return data >= 0 ? kFastAssign : kFastNone;
  case StatementAction::End:
    return EqualsUpper(s.rest, u"SUB") || EqualsUpper(s.rest, u"FUNCTION") ? kFastReturnFromRoutine
                                                                         : kFastNone;
  case StatementAction::Let:
    data = CompiledAssignmentOf(s.rest);
    return data >= 0 ? kFastAssign : kFastNone;
  case StatementAction::Next:
    data = s.rest.empty() ? -1 : PlainNameSite(s.rest);
    return data >= 0 ? kFastNext : kFastNone;
  case StatementAction::Goto:
    data = NextLine;
    return kFastGoto;
  case StatementAction::Gosub:
    data = NextLine;
    return kFastGosub;
  case StatementAction::Return: return kFastReturn;
  case StatementAction::If: {
    const int p = FindWordOutsideQuotes(s.rest, u"THEN");
    if (p == 0) return kFastNone;
    if (!TrimBlanks(s.rest.substr(size_t(p - 1) + 4)).empty()) {
      data = LearnInlineIf(s.rest, statement);
      return data >= 0 ? kFastInlineIf : kFastNone;
    }
    data = WholeCompiledExpression(s.rest.substr(0, size_t(p - 1)));
    return data >= 0 ? kFastBlockIf : kFastNone;
  }
  case StatementAction::Else: return kFastElse;
  case StatementAction::EndIf: case StatementAction::Nothing: return kFastNothing;
  case StatementAction::Do:
    if (s.rest.empty()) return kFastNothing;
    data = LearnLoopCondition(s.rest);
    return data >= 0 ? kFastDoCond : kFastNone;
  case StatementAction::Loop:
    if (s.rest.empty()) return kFastLoopBack;
    data = LearnLoopCondition(s.rest);
    return data >= 0 ? kFastLoopCond : kFastNone;
  case StatementAction::While:
    data = WholeCompiledExpression(s.rest);
    return data >= 0 ? kFastWhile : kFastNone;
  case StatementAction::Wend: return kFastLoopBack;
  case StatementAction::For:
    if (StructuresInUse()) return kFastNone;
    data = LearnFor(s.rest);
    return data >= 0 ? kFastFor : kFastNone;
  default: return kFastNone;
  }
}

// IF condition THEN with its condition compiled: what CmdIf does with it.
[[gnu::noinline]] void RunLearntBlockIf(const ProgramLine& line) {
  double x = 0;
  if (!LearntNumber(line.fastData, x)) return;
  if (x == 0) {
    NextLine = line.link;
    BranchTaken = 1;
  }
}

void ExecuteStatementText(int index);

// The shortcuts, one for each kind of learnt statement, indexed by FastKind. Each does
// what the handler does with the statement's text, or runs the text where its shortcut
// cannot be taken this time. What escapes them is their caller's to catch.
void RunFromText(const ProgramLine& line) {
  ExecuteStatementText(int(&line - ProgramLines.data()));
}
void RunLearntAssign(const ProgramLine& line) {
  if (StructuresInUse()) return RunFromText(line);
  RunCompiledAssignmentAt(line.fastData);
}
[[gnu::noinline]] void RunLearntNextSlowly(const ProgramLine& line) {
  if (PendingNextJump.loop) return RunFromText(line);
  NextOfName(line.fastData);
}
// The usual NEXT: the innermost loop is the one it named last time at this level (see
// NextOfName), a loop its record says how to step (QuickStepOf). Its name is this
// statement's own (every NEXT has a name site of its own, and DropStatementCaches forgets
// the names of the open loops), and a record of this level is above the level's floor (a
// return drops the records of the level it leaves).
void RunLearntNext(const ProgramLine& line) {
  const int top = ForStackCount - 1;
  if (top >= 0) {
    const ForRecord& r = ForStack[top];
    const int quick = r.quickStep;
    if (r.nextName == line.fastData && quick != kStepInPlaceNone &&
        r.nextChanges == NameMapChanges && r.callDepth == CallDepth && !PendingNextJump.loop) {
      Variable& var = *r.variable.variable;
      const int body = r.bodyLine;
      if (quick == kStepFloatUp) {
        const double limit = r.limit;
        const double x = var.number + r.step;
        var.number = x;
        if (x <= limit) {
          NextLine = body;
          return;
        }
      } else if (quick == kStepFloatDown) {
        const double limit = r.limit;
        const double x = var.number + r.step;
        var.number = x;
        if (x >= limit) {
          NextLine = body;
          return;
        }
      } else {
        const int64_t limit = r.integerLimit;
        int64_t n;
        if (!__builtin_add_overflow(var.integer, r.integerStep, &n)) {
          var.integer = n;
          var.number = double(n);
          if (quick == kStepExactUp ? n <= limit : n >= limit) {
            NextLine = body;
            return;
          }
        }
      }
      ForStackCount = top; // the loop has ended
      return;
    }
  }
  RunLearntNextSlowly(line);
}
void RunLearntGoto(const ProgramLine& line) {
  NextLine = line.fastData;
  if (line.enclosingSelect != 0) CloseSelectsLeftByJump(NextLine);
}
void RunLearntGosub(const ProgramLine& line) {
  if (GosubCount >= kGosubStackSize) {
    RaiseError(u"GOSUB nested too deeply");
    return;
  }
  NextLine = line.fastData;
  GosubContinuations[GosubCount].line = 0;
  GosubSelectDepths[GosubCount] = SelectDepth;
  GosubStack[GosubCount++] = int(CurrentLine) + 1;
}
void RunLearntReturn(const ProgramLine&) { CmdReturn(); }
void RunLearntElse(const ProgramLine& line) {
  if (!EnteredByBranch) NextLine = line.blockEnd + 1;
}
void RunLearntNothing(const ProgramLine&) {}
void RunLearntLoopBack(const ProgramLine& line) { NextLine = line.link; }
void RunLearntDoCond(const ProgramLine& line) {
  if (!LearntLoopStays(line.fastData) && !ErrorPending) NextLine = line.link + 1;
}
void RunLearntLoopCond(const ProgramLine& line) {
  if (LearntLoopStays(line.fastData)) NextLine = line.link;
}
void RunLearntWhile(const ProgramLine& line) {
  double x = 0;
  if (LearntNumber(line.fastData, x) && x == 0) NextLine = line.link + 1;
}
void RunLearntForLine(const ProgramLine& line) {
  if (StructuresInUse()) return RunFromText(line);
  RunLearntFor(LearntFors[size_t(line.fastData)]);
}
void RunLearntCall(const ProgramLine& line) {
  // The keyword and the rest as the first run split them.
  if (line.cachedAction < 0) return RunFromText(line);
  CallLearntSub(line.fastData, line.text, line.cachedKeywordLength, line.cachedRestStart);
}
void RunLearntRoutineEnd(const ProgramLine&) { ReturnFromRoutine(); }

constexpr ProgramLine::Shortcut kLearntRuns[] = {
    RunFromText,       // kFastNone
    RunLearntAssign,   // kFastAssign
    RunLearntNext,     // kFastNext
    RunLearntGoto,     // kFastGoto
    RunLearntGosub,    // kFastGosub
    RunLearntReturn,   // kFastReturn
    RunLearntBlockIf,  // kFastBlockIf
    RunLearntElse,     // kFastElse
    RunLearntNothing,  // kFastNothing
    RunLearntLoopBack, // kFastLoopBack
    RunLearntForLine,  // kFastFor
    RunLearntDoCond,   // kFastDoCond
    RunLearntLoopCond, // kFastLoopCond
    RunLearntWhile,    // kFastWhile
    RunLearntInlineIf, // kFastInlineIf
    RunLearntCall,     // kFastCall
    RunLearntRoutineEnd, // kFastReturnFromRoutine
};
static_assert(std::size(kLearntRuns) == kFastReturnFromRoutine + 1);
} // namespace

void RaiseInternalError(std::string_view what) {
  const Text message = u"Internal error: " + Utf8ToText(what);
  Host.LogActivity(message);
  RaiseError(message);
}

void ExecuteStatement(std::u16string_view statement) {
  SplitStatement s = Split(statement);
  if (s.empty) {
    RaiseError(u"Syntax error");
    return;
  }
  if (!PassesBoardCheck(s)) return;
  Run(s, statement);
}

namespace {
// A statement of the table from its text (and learnt when it can be).
[[gnu::noinline]] void ExecuteStatementText(int index) {
  ProgramLine& line = ProgramLines[size_t(index)];
  const uint64_t epoch = StatementCacheEpoch;
  const bool learnt = line.fastEpoch == epoch;
  const std::u16string_view text = line.text;
  SplitStatement s;
  if (line.cachedAction < 0) {
    s = Split(text);
    if (s.empty) {
      RaiseError(u"Syntax error");
      return;
    }
    // Keyword and rest are views of the statement text, or of the folded literals.
    if (s.keyword.data() >= text.data() && s.keyword.data() < text.data() + text.size()) {
      line.cachedAction = int(s.action);
      line.cachedKeywordLength = int(s.keyword.size());
      line.cachedRestStart = int(s.rest.data() - text.data());
    }
  } else {
    s.action = StatementAction(line.cachedAction);
    s.keyword = text.substr(0, size_t(line.cachedKeywordLength));
    s.rest = text.substr(size_t(line.cachedRestStart));
  }
  if (!PassesBoardCheck(s)) return;
  Run(s, text);
  // The line is still this statement unless the run loaded the table again.
  if (learnt || ErrorPending || StatementCacheEpoch != epoch || CurrentLine != index) return;
  int data = 0;
  const int kind = LearnStatement(s, text, data);
  if (kind != kFastNone || ++line.fastTries >= kFastLearnRuns) {
    line.fastRun = kLearntRuns[kind];
    line.fastData = data;
    line.fastEpoch = epoch;
  }
}
} // namespace

void ExecuteProgramStatement(int index) {
  const ProgramLine& line = ProgramLines[size_t(index)];
  if (line.fastEpoch == StatementCacheEpoch && !InlineMode)
    Guarded([&] { line.fastRun(line); });
  else
    ExecuteStatementText(index);
}

void RaiseStatementFault() {
  try {
    throw;
  } catch (const std::exception& e) {
    RaiseInternalError(e.what());
  } catch (...) {
    RaiseInternalError("unknown exception");
  }
}

// [LET] variable = expression, or TIMER = n
void CmdLet(std::u16string_view text) {
  if (RunCompiledAssignment(text)) return;
  SetStatementText(text);
  if (MatchKeyword(std::string_view("TIMER"))) {
    if (AcceptToken(std::string_view("="))) {
      double n = EvaluateNumber();
      if (ErrorPending) return;
      ExpectEndOfStatement();
      if (ErrorPending) return;
      // A count past the 64-bit clock's reach saturates instead of wrapping.
      const int64_t count = RoundToInt64(n);
      if (__builtin_sub_overflow(NowMs(), count, &TimerBase))
        TimerBase = count > 0 ? std::numeric_limits<int64_t>::min()
                              : std::numeric_limits<int64_t>::max();
      return;
    }
    ParsePosition = 1;
  }
  if (StructuresInUse() && CmdStructAssign()) return;
  const int64_t targetStart = ParsePosition;
  const uint64_t deletions = EntryDeletionCount;
  VarRef variable = ParseVariableRef();
  if (ErrorPending || !variable) return;
  if (!AcceptToken(std::string_view("="))) {
    RaiseError(u"Expected =");
    return;
  }
  AssignValueLease lease;
  EvaluateExpression(*lease.value);
  if (ErrorPending) return;
  ExpectEndOfStatement();
  if (ErrorPending) return;
  variable = RefreshVariableRef(variable, targetStart, deletions);
  if (!variable) return;
  AssignVariable(variable, *lease.value);
}

// INC variable [, amount]
void CmdInc(std::u16string_view text) {
  SetStatementText(text);
  const int64_t targetStart = ParsePosition;
  const uint64_t deletions = EntryDeletionCount;
  VarRef variable = ParseVariableRef();
  if (ErrorPending || !variable) return;
  AssignValueLease lease;
  Value& amount = *lease.value;
  if (AcceptToken(std::string_view(","))) {
    EvaluateExpression(amount);
    if (ErrorPending) return;
  } else if (variable.IsString()) {
    RaiseError(u"INC on a string needs a value");
    return;
  } else {
    IntegerValue(amount, 1);
  }
  ExpectEndOfStatement();
  if (ErrorPending) return;
  variable = RefreshVariableRef(variable, targetStart, deletions);
  if (!variable) return;
  if (variable.IsString()) {
    if (!ExpectString(amount)) return;
    amount.text.insert(0, variable.Str());
    AssignVariable(variable, amount);
  } else {
    if (!ExpectNumber(amount)) return;
    if (variable.IsInteger() && amount.IsInteger()) {
      Value sum;
      IntegerValue(sum, int64_t(uint64_t(variable.Integer()) + uint64_t(amount.integer)));
      AssignVariable(variable, sum);
      return;
    }
    AssignNumber(variable, variable.Number() + amount.number);
  }
}

void ExecuteImpliedStatement(std::u16string_view keyword, std::u16string_view rest,
                             std::u16string_view statement) {
  if (!rest.empty() && rest[0] == u'=') {
    CmdLet(statement);
    return;
  }
  if (RoutineLines.Contains(keyword)) {
    CallSubByName(keyword, rest);
    return;
  }
  if (CsubNames.Contains(keyword)) {
    RaiseError(u"CSUB " + UpperText(keyword) +
               u" is machine code for the Pico: it can't run on a PC (Deploy and try it on "
               u"the Pico)");
    return;
  }
  if (!rest.empty() && rest[0] == u'(') {
    CmdLet(statement);
    return;
  }
  RaiseError(u"Unknown command " + UpperText(keyword));
}

} // namespace tav

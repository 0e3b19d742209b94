// SUB and FUNCTION calls: argument binding, return with copy-back, the SUB call
// statement and the nested loop that runs a FUNCTION inside an expression.
#include "interpreter/calls.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <type_traits>

#include "core/clock.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "interpreter/arrays.h"
#include "interpreter/block_linking.h"
#include "interpreter/executor.h"
#include "interpreter/expression.h"
#include "interpreter/interrupts.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "interpreter/statement_cache.h"
#include "interpreter/structures.h"
#include "interpreter/variables.h"
#include "language/operands.h"
#include "language/type_definitions.h"
#include "core/host.h"
#include "platform/ui/ui.h"

namespace tav {

namespace {

Text Decimal(int64_t n) { return Utf8ToText(std::to_string(n)); }

bool EndsWithParens(std::u16string_view s) {
  return s.size() >= 2 && s[s.size() - 2] == u'(' && s[s.size() - 1] == u')';
}

void ValueFromVariable(const Variable& v, Value& out) {
  if (v.isString) {
    out.type = ValueString;
    out.number = 0;
    out.text = v.text;
  } else if (v.isInteger) {
    IntegerValue(out, v.integer);
  } else {
    InitValue(out, v.number);
  }
}

// The variable a plain name passed as an argument refers to (the running routine's, else
// a global) and its level; nullptr when there is none or it is an array or a constant,
// and the argument is then a value.
Variable* ReferenceTarget(std::u16string_view name, uint64_t hash, int64_t& level) {
  level = CallDepth;
  Variable* v = CallDepth > 0 ? Scopes[CallDepth].variables.Find(name, hash) : nullptr;
  if (!v) {
    level = 0;
    v = Scopes[0].variables.Find(name, hash);
  }
  return v && v->ndims == 0 && !v->isConstant ? v : nullptr;
}

// An argument form only counts when the argument ends right after it.
bool ArgumentEndsHere() {
  const char16_t c = PeekNextCode();
  return c == 0 || c == u',' || c == u')';
}

void SetStoppedError() {
  ErrorPending = 1;
  ErrorMessage = u"Stopped";
}

} // namespace

int PumpWindowEvents(int timeoutMs) {
  if (NestedPumpHook) NestedPumpHook();
  for (;;) {
    WindowEvent event = WaitWindowEvent(timeoutMs);
    if (event.Kind == EventKind::None) break;
    if (Host.HandleEvent(event) == 1) {
      // Tavrino ends after the main loop's pass: the run ends here as by Stop, so the
      // statement left half done reports nothing (no message to answer on the way out).
      QuitRequested = 1;
      StopRunWithMessage(u"Stopped");
    }
    SignalInterrupt(); // a key, a touch or a click may be an interrupt
    if (QuitRequested || RunState == kStopped) return 1;
    timeoutMs = 0;
  }
  return (QuitRequested || RunState == kStopped) ? 1 : 0;
}

int WaitOutTimedWait(bool endOnPause) {
  const int startPaused = Paused;
  int stop = 0;
  for (int64_t left = WakeTime - NowMs(); left > 0 && !stop; left = WakeTime - NowMs()) {
    stop = PumpWindowEvents(int(std::min<int64_t>(left, kSliceTimeMs)));
    if (endOnPause && Paused != startPaused) stop = 1;
  }
  if (!stop) RunState = kRunning;
  return stop;
}

int WaitForConsoleAnswer(std::u16string_view name) {
  FlushPendingOutput();
  while (RunState == kWaitingInput && !QuitRequested) {
    if (Paused) {
      PauseInsideFunction(UpperText(name));
      continue;
    }
    if (PumpWindowEvents(int(kSliceTimeMs))) return 1;
  }
  return RunState == kStopped || QuitRequested ? 1 : 0;
}

void ParseCallArgument(Value& value) {
  value.refName.clear();
  value.refScope = 0;
  SkipBlanks();
  const int64_t start = ParsePosition;
  if (StructuresInUse()) {
    StructRef ref;
    if (ParseStructureReference(ref) == 1 && ArgumentEndsHere()) {
      StopExpressionRecording();
      InitValue(value, 0);
      value.refName = StructureArgumentMarker(ref);
      value.refScope = ref.scope;
      return;
    }
    if (ErrorPending) return;
    ParsePosition = start;
  }
  int64_t nameStart = 0;
  const int64_t length = ScanIdentifier(nameStart);
  if (length > 0) {
    const std::u16string_view name(StatementText.data() + (nameStart - 1), size_t(length));
    if (!FunctionNames.Find(name)) {
      if (PeekNextCode() != u'(') {
        const bool plain = ArgumentEndsHere();
        if (plain && PassByReference(name, NameHash(name), value)) {
          RecordNameArgument(name, start, true);
          return;
        }
        if (plain && ExpressionRecording()) {
          const Text upper = UpperText(name);
          ParsePosition = start;
          EvaluateExpression(value);
          value.refName.clear();
          value.refScope = 0;
          if (!ErrorPending) RecordNameArgument(upper, start, false);
          return;
        }
      } else {
        int64_t level = -1;
        if (FindArrayDescriptor(name, level)) {
          const Text upper = UpperText(name);
          const int64_t open = ParsePosition;
          AcceptToken(std::string_view("("));
          if (AcceptToken(std::string_view(")")) && ArgumentEndsHere()) {
            StopExpressionRecording();
            InitValue(value, 0);
            value.refName = upper + u"()";
            value.refScope = level;
            return;
          }
          ParsePosition = open;
          const VarRef element = ParseArrayElement(upper);
          if (ErrorPending) return;
          if (element && ArgumentEndsHere()) {
            StopExpressionRecording();
            RefToValue(element, value);
            value.refName = ElementKey(upper, LastElementIndexCount, LastElementIndex1,
                                       LastElementIndex2);
            value.refScope = level;
            return;
          }
        }
      }
    }
  }
  ParsePosition = start;
  EvaluateExpression(value);
  value.refName.clear();
  value.refScope = 0;
}

bool PassByReference(std::u16string_view name, uint64_t hash, Value& arg) {
  int64_t level = 0;
  const Variable* v = ReferenceTarget(name, hash, level);
  if (!v) return false;
  ValueFromVariable(*v, arg);
  arg.refName.assign(name);
  for (char16_t& c : arg.refName) c = UpperAscii(c);
  arg.refScope = level;
  return true;
}

namespace {

// What a definition line says, read once from its text and kept until the statement
// table changes: the routine's name and its parameters. A fault in the text (no
// parameter name, a missing bracket, a bad AS) is kept with the place where binding
// reaches it, so a call raises it after the same arguments as a reading of the text
// would. Parameter types given by a name without suffix or AS follow OPTION DEFAULT at
// each call.
struct ParameterShape {
  Text name;       // upper case, suffix included
  Text key;        // name, or name + "()" for an array parameter
  uint64_t hash = 0; // NameHash(key)
  Text structType; // the TYPE of a structure parameter, else empty
  bool isArray = false;
  bool byValue = false;
  bool typeFixed = false; // by the suffix or AS
  bool isString = false;
  bool isInteger = false;
  bool declareAtCall = false; // after a structure parameter: DeclareVariable checks it
};

// What binding a routine's level in place needs of its shape, worked out once by
// PlanRoutine and again whenever OPTION DEFAULT (which types a parameter named without
// suffix or AS) is not the one it was worked out under.
struct RoutineShape;
struct QuickPlan {
  struct Parameter {
    bool isString = false;
    bool isInteger = false;
    bool byValue = false;
  };
  const RoutineShape* shape = nullptr;
  std::vector<Parameter> parameters;
  size_t parameterCount = 0;
  int64_t optionDefault = -1; // OptionDefault when planned; -1 not planned
  bool simple = false;        // the shape's (see RoutineShape::simple)
  uint64_t owner = 0;         // RoutineOwner of the routine and kind
  size_t levelSize = 0;       // the entries of a level bound for it

  bool Current() const { return optionDefault == OptionDefault; }
};

struct RoutineShape {
  bool made = false;
  Text routine; // upper case
  uint64_t routineHash = 0;
  std::vector<ParameterShape> parameters;
  int64_t faultBefore = -1; // binding stops before this parameter with fault
  Text fault;
  // A FUNCTION's result variable.
  bool resultTypeFixed = false;
  bool resultIsString = false;
  bool resultIsInteger = false;
  bool resultDeclareAtCall = false;
  Text resultFault; // a bad AS after the list, or a name the result can't take
  // Only scalar parameters, and no fault: a level bound from it may be parked (see
  // CloseScopeLevel) and taken back by its next call.
  bool simple = false;
  // Calls of it with values only, by kind (see CallWithValues).
  mutable QuickPlan plans[RoutineKindInterrupt + 1];
};

// By definition line, each in a block of its own: records of calls and the bindings of
// open levels point at them.
std::vector<std::unique_ptr<RoutineShape>> Shapes;
uint64_t ShapeGeneration = 1;     // changes whenever the shapes are dropped

// What the call open at each level bound, so that the return can park the level.
struct LevelCall {
  // The shape whose routine name the level's routineName was last given: a call of the
  // same routine copies no name (the name is only ever emptied elsewhere).
  const RoutineShape* named = nullptr;
  bool parkable = false;
  // Every by-reference binding of the call is of two numeric scalars, the caller's at a
  // level below, found when it was bound (deletions tells whether they still stand);
  // only while parkable.
  bool numbers = false;
  uint64_t owner = 0;     // the routine and kind (see RoutineOwner)
  uint64_t deletions = 0; // EntryDeletionCount when bound
  std::vector<Variable*> entries; // the parameters in order, then a FUNCTION's result
  ParkedLevel* place = nullptr;   // where the level was taken back from (free unless reused)
};
LevelCall LevelCalls[kScopeLevels];

uint64_t RoutineOwner(int defLine, int kind) {
  return ShapeGeneration << 32 | uint64_t(defLine) << 2 | uint64_t(kind);
}

void TypeOf(const ParameterShape& p, bool& isString, bool& isInteger) {
  if (p.typeFixed) {
    isString = p.isString;
    isInteger = p.isInteger;
  } else { // a name without suffix or AS: TypeFromName's OPTION DEFAULT
    isString = OptionDefault == 2;
    isInteger = OptionDefault == 1;
  }
}

// Reads the definition at the parse cursor (after SUB or FUNCTION) into shape; a fault
// is left raised.
void ReadRoutineShape(RoutineShape& shape) {
  shape.routine = ParseIdentifier();
  shape.routineHash = NameHash(shape.routine);
  // The list is in brackets, or (the board's other form, SUB Hello a, b$) runs to the end
  // of the statement; a FUNCTION's AS type after a name alone is no parameter.
  const bool bracketed = AcceptToken(std::string_view("(")) != 0;
  const int64_t afterName = ParsePosition;
  const bool hasList = bracketed ? !AcceptToken(std::string_view(")"))
                                 : !AtEndOfStatement() && !MatchKeyword(std::string_view("AS"));
  if (!bracketed) ParsePosition = afterName;
  bool structures = false;
  auto fault = [&shape](std::u16string_view message) {
    shape.faultBefore = int64_t(shape.parameters.size());
    RaiseError(message);
  };
  // A scalar parameter's declaration, checked here when no structure parameter came
  // before it (their entries are the arguments' business).
  auto refusal = [&shape](const Text& key) {
    bool held = false;
    for (const ParameterShape& q : shape.parameters) held = held || (!q.isArray && q.key == key);
    return DeclarationRefusal(key, held);
  };
  while (hasList) {
    ParameterShape p;
    // BYVAL passes a copy even of a variable; BYREF is the rule anyway.
    p.byValue = MatchKeyword(std::string_view("BYVAL")) != 0;
    if (!p.byValue) MatchKeyword(std::string_view("BYREF"));
    p.name = ParseIdentifier();
    if (p.name.empty()) return fault(u"Parameter name expected");
    if (AcceptToken(std::string_view("("))) {
      if (!AcceptToken(std::string_view(")")))
        return fault(u"Expected ) after the array parameter " + p.name);
      p.isArray = true;
    }
    const int64_t asPosition = ParsePosition;
    bool typed = false;
    if (MatchKeyword(std::string_view("AS"))) {
      const Text typeName = ParseIdentifier();
      if (!typeName.empty() && StructTypes.Contains(typeName)) {
        p.structType = typeName;
        typed = true;
      } else {
        ParsePosition = asPosition;
      }
    }
    if (!typed) {
      const char16_t last = p.name.back();
      p.typeFixed = last == u'$' || last == u'%' || last == u'!';
      TypeFromName(p.name, p.isString, p.isInteger);
      const int64_t beforeAs = ParsePosition;
      if (!ParseAsType(p.isString, p.isInteger)) return fault(ErrorMessage);
      p.typeFixed = p.typeFixed || ParsePosition != beforeAs;
    }
    p.key = p.isArray ? p.name + u"()" : p.name;
    p.hash = NameHash(p.key);
    if (!p.isArray && p.structType.empty()) {
      if (structures) {
        p.declareAtCall = true;
      } else if (const Text refused = refusal(p.key); !refused.empty()) {
        return fault(refused);
      }
    }
    structures = structures || !p.structType.empty();
    shape.parameters.push_back(std::move(p));
    if (AcceptToken(std::string_view(","))) continue;
    if (bracketed ? AcceptToken(std::string_view(")")) != 0 : AtEndOfStatement() != 0) break;
    return fault(bracketed ? u"Expected )" : u"Expected ,");
  }
  // The result of a FUNCTION (read for a SUB too; only a FUNCTION's call uses it).
  const char16_t last = shape.routine.empty() ? u'\0' : shape.routine.back();
  shape.resultTypeFixed = last == u'$' || last == u'%' || last == u'!';
  TypeFromName(shape.routine, shape.resultIsString, shape.resultIsInteger);
  const int64_t beforeAs = ParsePosition;
  if (!ParseAsType(shape.resultIsString, shape.resultIsInteger)) {
    shape.resultFault = ErrorMessage;
    ClearError();
    return;
  }
  shape.resultTypeFixed = shape.resultTypeFixed || ParsePosition != beforeAs;
  shape.resultDeclareAtCall = structures;
  if (!structures) shape.resultFault = refusal(shape.routine);
}

// The shape of the routine defined at statement defLine, read on its first call.
const RoutineShape& ShapeAt(int defLine) {
  if (Shapes.size() <= size_t(defLine)) Shapes.resize(size_t(ProgramLineCount) + 1);
  std::unique_ptr<RoutineShape>& made = Shapes[size_t(defLine)];
  if (!made) made = std::make_unique<RoutineShape>();
  RoutineShape& shape = *made;
  if (shape.made) return shape;
  // Read with a parse and error state of its own: the caller's statement is in the
  // middle of its arguments, and a fault is raised only when a call reaches it.
  SavedParseState saved;
  SaveParseState(saved);
  const int pending = ErrorPending;
  Text message = ErrorMessage;
  const int64_t errorLine = ErrorLineIndex;
  ErrorPending = 0;
  SetStatementText(ProgramLines[size_t(defLine)].text);
  ParseIdentifier(); // SUB or FUNCTION
  ReadRoutineShape(shape);
  if (shape.faultBefore >= 0) shape.fault = ErrorMessage;
  shape.simple = shape.faultBefore < 0 && shape.resultFault.empty() && !shape.resultDeclareAtCall;
  for (const ParameterShape& p : shape.parameters)
    shape.simple = shape.simple && !p.isArray && p.structType.empty() && !p.declareAtCall;
  ErrorPending = pending;
  ErrorMessage = std::move(message);
  ErrorLineIndex = errorLine;
  RestoreParseState(saved);
  shape.made = true;
  return shape;
}

// The caller's record a by-reference argument names, found once at the call.
VarRef ArgumentTarget(const Value& a) {
  if (a.refName.find(u'(') == Text::npos) return VarRef(FindVariableAt(a.refScope, a.refName));
  return FindRefAt(a.refScope, a.refName, true);
}

void AddKeyBindings(LevelBindings& bindings, std::u16string_view lines) {
  // LOCAL TAB LEVEL TAB CALLER per line, as a structure argument gives them.
  while (!lines.empty()) {
    const size_t end = lines.find(u'\n');
    const std::u16string_view line = lines.substr(0, end);
    lines = end == std::u16string_view::npos ? std::u16string_view() : lines.substr(end + 1);
    const size_t tab1 = line.find(u'\t');
    const size_t tab2 = tab1 == std::u16string_view::npos ? tab1 : line.find(u'\t', tab1 + 1);
    if (tab2 == std::u16string_view::npos) continue;
    ReferenceBinding& b = bindings.Add();
    b.localKey = line.substr(0, tab1);
    b.callerLevel = 0;
    for (char16_t c : line.substr(tab1 + 1, tab2 - tab1 - 1))
      b.callerLevel = IsDigitChar(c) && b.callerLevel <= kScopeLevels ? b.callerLevel * 10 + (c - u'0') : -1;
    b.callerKey = line.substr(tab2 + 1);
  }
}

// ---- Quick binding ----
// Works out plan for the routine defined at statement defLine called as kind.
[[gnu::noinline]] void PlanRoutine(QuickPlan& plan, int defLine, int kind) {
  if (!plan.shape) plan.shape = &ShapeAt(defLine);
  const RoutineShape& shape = *plan.shape;
  const size_t n = shape.parameters.size();
  plan.optionDefault = OptionDefault;
  plan.simple = shape.simple;
  plan.owner = RoutineOwner(defLine, kind);
  plan.levelSize = n + (kind == RoutineKindFunction ? 1 : 0);
  plan.parameters.resize(n);
  plan.parameterCount = n;
  for (size_t i = 0; i < n; ++i) {
    QuickPlan::Parameter& q = plan.parameters[i];
    TypeOf(shape.parameters[i], q.isString, q.isInteger);
    q.byValue = shape.parameters[i].byValue;
  }
}
// A call of a routine with only scalar parameters, whose level its last call left parked
// with nothing else there, takes that level back and binds the parameters in place. The
// quick ways check everything first: a call that is not that simple has changed nothing
// and takes the general way, which raises any error.

// Whether the level the routine of owner left can be taken back for a quick call of it:
// held in place (parked then nullptr), or parked; entries are its records. Another
// routine's level held in place changes places with the one owner parked, or else is put
// aside.
// size is the number of entries such a level holds.
[[gnu::always_inline]] inline bool QuickLevelReady(int64_t level, size_t size, uint64_t owner,
                                                   ParkedLevel*& parked,
                                                   Variable* const*& entries) {
  ParkedLevelSet& set = ParkedLevels[level];
  LevelCall& call = LevelCalls[level];
  parked = nullptr;
  if (set.held == owner) {
    entries = call.entries.data();
    return call.entries.size() == size && Scopes[level].variables.Size() == size;
  }
  ParkedLevel* p = set.Find(owner);
  if (set.held != 0) {
    if (p && p->entries.size() == size) {
      // The held level is parked where owner's was, and owner's is held in its stead.
      Scopes[level].variables.Swap(p->variables);
      call.entries.swap(p->entries);
      p->owner = set.held;
      set.held = owner;
      entries = call.entries.data();
      return true;
    }
    SetAsideHeldLevel(level, call.entries, call.place);
    p = set.Find(owner);
  }
  parked = p;
  if (!p || p->entries.size() != size || !ScopeLevelEmpty(level)) return false;
  entries = p->entries.data();
  return true;
}

// The level QuickLevelReady found taken back: as it stands when held in place (parked
// nullptr), else the parked one as UnparkScopeLevel gives it.
[[gnu::always_inline]] inline LevelCall& TakeParkedLevel(int64_t level, uint64_t owner,
                                                         ParkedLevel* parked) {
  LevelOccupant[level] = owner;
  LevelCall& call = LevelCalls[level];
  if (!parked) {
    ParkedLevels[level].held = 0;
    return call;
  }
  Scopes[level].variables.Swap(parked->variables);
  call.entries.swap(parked->entries);
  parked->owner = 0;
  call.place = parked;
  return call;
}

// A parameter's record before its argument: the type of this call, 0 and "".
[[gnu::always_inline]] inline void ResetParameter(const QuickPlan::Parameter& p, Variable& v) {
  v.isString = p.isString;
  v.isInteger = p.isInteger;
  v.number = 0;
  v.integer = 0;
  if (!v.text.empty()) v.text.clear();
}

// A parameter set up by ResetParameter takes an argument's value of its own kind, as
// AssignVariable takes it.
[[gnu::always_inline]] inline void TakeArgumentValue(Variable& v, const Value& a) {
  if (v.isString) {
    v.text.assign(a.text);
  } else if (v.isInteger) {
    v.integer = IntegerOf(a);
    v.number = double(v.integer);
  } else {
    v.number = a.number;
  }
}

// The end of a quick call: a FUNCTION's result starts empty, and the level becomes the
// running routine's, as CallUserRoutine leaves it.
[[gnu::always_inline]] inline void FinishQuickCall(int64_t level, LevelCall& call,
                                                   const RoutineShape& shape, int kind,
                                                   int returnLine, uint64_t owner) {
  if (kind == RoutineKindFunction) {
    Variable& result = *call.entries[shape.parameters.size()];
    result.number = 0;
    result.integer = 0;
    result.text.clear();
    result.isString = shape.resultTypeFixed ? shape.resultIsString : OptionDefault == 2;
    result.isInteger = shape.resultTypeFixed ? shape.resultIsInteger : OptionDefault == 1;
  }
  Scope& scope = Scopes[level];
  SetCallDepth(level);
  scope.kind = kind;
  scope.returnLine = returnLine;
  scope.continuation.line = 0;
  if (call.named != &shape || scope.routineName.size() != shape.routine.size()) {
    scope.routineName = shape.routine;
    call.named = &shape;
  }
  scope.forDepth = ForStackCount;
  scope.selectDepth = SelectDepth;
  call.parkable = true;
  call.owner = owner;
  call.deletions = EntryDeletionCount;
  call.numbers = true;
}

// A call whose arguments are all values (no variable passed by reference), bound
// quickly: what the general binding does with them. false, with nothing changed, when
// the call is not that simple.
bool CallWithValues(int defLine, const RoutineShape& shape, const std::vector<Value>& args,
                    int64_t argCount, int kind, int returnLine) {
  QuickPlan& plan = shape.plans[kind];
  if (!plan.Current()) {
    plan.shape = &shape;
    PlanRoutine(plan, defLine, kind);
  }
  const int64_t level = CallDepth + 1;
  const size_t n = plan.parameterCount;
  if (!plan.simple || argCount < 0 || size_t(argCount) > n) return false;
  ParkedLevel* parked = nullptr;
  Variable* const* entries = nullptr;
  if (!QuickLevelReady(level, plan.levelSize, plan.owner, parked, entries)) return false;
  const QuickPlan::Parameter* parameters = plan.parameters.data();
  const size_t count = size_t(argCount);
  for (size_t i = 0; i < count; ++i) {
    const Value& a = args[i];
    if (!a.refName.empty() || entries[i]->isConstant || a.IsString() != parameters[i].isString)
      return false;
  }
  LevelCall& call = TakeParkedLevel(level, plan.owner, parked);
  Variable* const* bound = call.entries.data();
  for (size_t i = 0; i < n; ++i) {
    Variable& v = *bound[i];
    ResetParameter(parameters[i], v);
    if (i >= count) continue; // left out: the parameter keeps 0 or ""
    TakeArgumentValue(v, args[i]);
  }
  FinishQuickCall(level, call, shape, kind, returnLine, plan.owner);
  return true;
}

// CallUserRoutine with the shape of the routine at defLine, the depth checked.
int BindRoutine(int defLine, const RoutineShape& shape, std::vector<Value>& args,
                int64_t argCount, int kind, int returnLine, Variable* const* targets);

} // namespace


int CallUserRoutine(int defLine, std::vector<Value>& args, int64_t argCount, int kind,
                    int returnLine, Variable* const* targets) {
  if (CallDepth >= kMaxCallDepth) {
    RaiseError(u"Too many nested SUB / FUNCTION calls");
    return 0;
  }
  if (defLine < 1 || defLine > ProgramLineCount) {
    RaiseError(u"Syntax error");
    return 0;
  }
  return BindRoutine(defLine, ShapeAt(defLine), args, argCount, kind, returnLine, targets);
}

namespace {

int BindRoutine(int defLine, const RoutineShape& shape, std::vector<Value>& args,
                int64_t argCount, int kind, int returnLine, Variable* const* targets) {
  const int64_t level = CallDepth + 1;
  if (CallWithValues(defLine, shape, args, argCount, kind, returnLine)) return 1;
  LevelCall& call = LevelCalls[level];
  SetAsideHeldLevel(level, call.entries, call.place);
  // The return that closed the level last emptied it and started its new generation;
  // only what something else left there must go.
  if (!ScopeLevelEmpty(level)) ClearScopeLevel(level);
  Scope& scope = Scopes[level];
  const Text& routine = shape.routine;
  LevelOccupant[level] = RoutineOwner(defLine, kind);
  // The level the last call of this routine here parked is taken back as it was left.
  call.parkable = false;
  call.place = nullptr;
  const uint64_t owner = shape.simple ? RoutineOwner(defLine, kind) : 0;
  const bool revived = UnparkScopeLevel(level, owner, call.entries);
  if (!revived) call.entries.clear();
  auto fail = [&]() {
    if (revived) {
      ClearScopeLevel(level);
      call.entries.clear();
    }
    return 0;
  };
  LevelBindings& bindings = ScopeBindings[level];
  const int64_t n = int64_t(shape.parameters.size());
  for (int64_t i = 0; i < n; ++i) {
    const ParameterShape& p = shape.parameters[size_t(i)];
    const Value* a = i < argCount ? &args[size_t(i)] : nullptr;
    if (!p.structType.empty()) {
      const Text lines = BindStructureArgument(level, p.name, p.structType, p.isArray, a, routine, i);
      if (ErrorPending) return fail();
      AddKeyBindings(bindings, lines);
      continue;
    }
    if (p.isArray) {
      if (!a || !EndsWithParens(a->refName) || a->refScope < 0 || a->refScope >= level) {
        RaiseError(u"Argument " + Decimal(i + 1) + u" of " + routine + u" must be an array, e.g. " +
                   routine + u" a()");
        return fail();
      }
      // The routine works on a copy of the array, elements and all; the return copies
      // the elements back.
      if (const Variable* src = Scopes[a->refScope].variables.Find(a->refName)) {
        Variable& dst = scope.variables.Insert(p.key, p.hash);
        CopyVariable(dst, *src);
        dst.isConstant = false;
      }
      ReferenceBinding& b = bindings.Add();
      b.localName = &p.key;
      b.callerLevel = a->refScope;
      b.callerKey = a->refName;
      continue;
    }
    bool isString = false, isInteger = false;
    TypeOf(p, isString, isInteger);
    Variable* v = nullptr;
    if (revived) {
      v = call.entries[size_t(i)];
      v->number = 0;
      v->integer = 0;
      v->text.clear();
    } else if (p.declareAtCall) {
      v = DeclareVariable(level, p.key, isString, isInteger);
      if (!v || ErrorPending) return fail();
    } else {
      v = &scope.variables.Insert(p.key, p.hash);
      if (shape.simple) call.entries.push_back(v);
    }
    v->isString = isString;
    v->isInteger = isInteger;
    if (!a) continue; // left out: the parameter keeps 0 or ""
    if (EndsWithParens(a->refName)) {
      RaiseError(u"Argument " + Decimal(i + 1) + u" of " + routine + u" is an array but " + p.name +
                 u" is not (use " + p.name + u"())");
      return fail();
    }
    AssignVariable(*v, *a);
    if (ErrorPending) return fail();
    if (!p.byValue && !a->refName.empty() && a->IsString() == isString && a->refName[0] != u'{') {
      ReferenceBinding& b = bindings.Add();
      b.localName = &p.key;
      b.callerLevel = a->refScope;
      b.callerKey = a->refName;
      b.local = VarRef(v);
      b.caller = targets && targets[i] ? VarRef(targets[i]) : ArgumentTarget(*a);
      b.deletions = EntryDeletionCount;
      b.byKey = !b.caller;
    }
  }
  if (shape.faultBefore >= 0) {
    RaiseError(shape.fault);
    return fail();
  }
  if (argCount > n) {
    RaiseError(u"Too many arguments for " + routine);
    return fail();
  }
  if (kind == RoutineKindFunction) {
    if (!shape.resultFault.empty()) {
      RaiseError(shape.resultFault);
      return fail();
    }
    bool isString = shape.resultIsString, isInteger = shape.resultIsInteger;
    if (!shape.resultTypeFixed) { // as TypeFromName for a name without suffix
      isString = OptionDefault == 2;
      isInteger = OptionDefault == 1;
    }
    if (shape.resultDeclareAtCall) {
      if (!DeclareVariable(level, routine, isString, isInteger) || ErrorPending) return fail();
    } else if (revived) {
      Variable& result = *call.entries[size_t(n)];
      result.number = 0;
      result.integer = 0;
      result.text.clear();
      result.isString = isString;
      result.isInteger = isInteger;
    } else {
      Variable& result = scope.variables.Insert(routine, shape.routineHash);
      result.isString = isString;
      result.isInteger = isInteger;
      if (shape.simple) call.entries.push_back(&result);
    }
  }
  SetCallDepth(level);
  scope.kind = kind;
  scope.returnLine = returnLine;
  scope.continuation.line = 0;
  if (call.named != &shape || scope.routineName.size() != routine.size()) {
    scope.routineName = routine;
    call.named = &shape;
  }
  scope.forDepth = ForStackCount;
  scope.selectDepth = SelectDepth;
  if (!scope.staticNames.empty()) scope.staticNames.clear();
  call.parkable = shape.simple;
  call.numbers = false;
  call.owner = owner;
  call.deletions = EntryDeletionCount;
  return 1;
}

// A caller's numeric variable takes its numeric parameter's value as
// CopyBackReferenceArguments gives it.
[[gnu::always_inline]] inline void CopyNumberBack(Variable* to, const Variable* from) {
  if (to->isConstant) return;
  if (from->isInteger) {
    const int64_t n = from->integer;
    to->number = double(n);
    if (to->isInteger) to->integer = n;
  } else if (to->isInteger) {
    to->integer = RoundToInt64(from->number);
    to->number = double(to->integer);
  } else {
    to->number = from->number;
  }
}

// The copy-back of a level whose by-reference bindings are all numeric scalars found when
// the call was bound, still the records their keys name: each caller's variable takes its
// parameter's value as CopyBackReferenceArguments gives it. false, with nothing copied,
// when any binding is another kind (that function then copies them all).
[[gnu::always_inline]] inline bool CopyBackNumbers(const LevelBindings& bindings, int64_t level) {
  for (const ReferenceBinding& b : bindings) {
    const Variable* to = b.caller.variable;
    const Variable* from = b.local.variable;
    if (b.byKey || b.deletions != EntryDeletionCount || b.callerLevel < 0 ||
        b.callerLevel >= level || b.local.IsElement() || b.caller.IsElement() || !to || !from ||
        to->isString || from->isString || !from->text.empty() || !to->text.empty())
      return false;
  }
  for (const ReferenceBinding& b : bindings) CopyNumberBack(b.caller.variable, b.local.variable);
  return true;
}

// The same for a level bound by a call that found every binding of two numeric scalars
// (LevelCall::numbers) while no entry has been deleted since: only what the routine
// itself may have changed is checked. false when a binding is no longer of two numbers:
// those before it are copied then, and CopyBackReferenceArguments copies them all again
// (to the same values: the parameters are as they were).
[[gnu::always_inline]] inline bool CopyBackBoundNumbers(const LevelBindings& bindings) {
  for (const ReferenceBinding& b : bindings) {
    Variable* to = b.caller.variable;
    const Variable* from = b.local.variable;
    if (to->isString || from->isString || !from->text.empty() || !to->text.empty()) return false;
    CopyNumberBack(to, from);
  }
  return true;
}

// The return from a level (1 to kMaxCallDepth) that holds just what its call bound: no
// STATIC, no LOCAL, nothing deleted, by-reference bindings of numbers only. Done as
// ReturnFromGenerally does it, with the level held in place; false, with nothing changed,
// when the level is not such a one.
[[gnu::always_inline]] inline bool ReturnQuickly(int64_t level) {
  Scope& scope = Scopes[level];
  LevelCall& call = LevelCalls[level];
  const int64_t kind = scope.kind;
  if (!call.numbers || call.deletions != EntryDeletionCount ||
      (kind != RoutineKindSub && kind != RoutineKindFunction) ||
      scope.variables.Size() != call.entries.size() || !scope.staticNames.empty() ||
      !scope.refList.empty() || (kind == RoutineKindFunction && call.entries.empty()))
    return false;
  const LevelBindings& bindings = ScopeBindings[level];
  if (!bindings.Empty() && !CopyBackBoundNumbers(bindings)) return false;
  // A FUNCTION's result is the last entry its call bound.
  if (kind == RoutineKindFunction) ValueFromVariable(*call.entries.back(), FunctionResult);
  if (ForStackCount > scope.forDepth) ForStackCount = int(scope.forDepth);
  // A SELECT CASE the routine left by EXIT or RETURN closes with it.
  if (SelectDepth > scope.selectDepth) SelectDepth = scope.selectDepth;
  NextLine = int(scope.returnLine);
  call.parkable = false;
  call.numbers = false;
  // Held in place as HoldScopeLevel holds it (nothing STATIC, no list to empty).
  ParkedLevels[level].held = call.owner;
  EndPlainActivation(level);
  scope.kind = RoutineKindNone;
  SetCallDepth(level - 1);
  // A call made from a part of a single-line IF goes on with the parts after it.
  if (scope.continuation.line != 0) ResumeInlineContinuation(level - 1, scope.continuation);
  return true;
}

// The return from any level above 0.
[[gnu::noinline]] void ReturnFromGenerally(int64_t level) {
  Scope& scope = Scopes[level];
  const bool interruptRoutine = scope.kind == RoutineKindInterrupt;
  LevelCall& call = LevelCalls[level];
  // Nothing was added to or deleted from the level since its call bound it.
  const bool asBound = call.parkable && call.deletions == EntryDeletionCount &&
                       scope.variables.Size() == call.entries.size();
  if (scope.kind == RoutineKindFunction) {
    // The result is the last entry the call bound, else found by its name.
    const Variable* result = asBound && !call.entries.empty()
                                 ? call.entries.back()
                                 : scope.variables.Find(scope.routineName);
    if (result)
      ValueFromVariable(*result, FunctionResult);
    else
      InitValue(FunctionResult, 0);
  }
  if (const LevelBindings& bindings = ScopeBindings[level];
      !scope.refList.empty() ||
      (!bindings.Empty() &&
       !(call.numbers && call.deletions == EntryDeletionCount ? CopyBackBoundNumbers(bindings)
                                                              : CopyBackNumbers(bindings, level))))
    CopyBackReferenceArguments(level);
  if (ForStackCount > scope.forDepth) ForStackCount = int(scope.forDepth);
  // A SELECT CASE the routine left by EXIT or RETURN closes with it.
  if (SelectDepth > scope.selectDepth) SelectDepth = scope.selectDepth;
  NextLine = int(scope.returnLine);
  if (!scope.staticNames.empty()) SaveStaticVariables(level);
  // A level that holds just what its call bound waits for the next call of the routine,
  // held in place.
  const bool park = call.parkable && scope.staticNames.empty() &&
                    call.deletions == EntryDeletionCount &&
                    scope.variables.Size() == call.entries.size();
  call.parkable = false;
  call.numbers = false;
  if (park) {
    HoldScopeLevel(level, call.owner);
  } else {
    CloseScopeLevel(level, 0, call.entries);
    call.place = nullptr;
  }
  scope.kind = RoutineKindNone;
  SetCallDepth(level - 1);
  // A call made from a part of a single-line IF goes on with the parts after it.
  if (scope.continuation.line != 0) ResumeInlineContinuation(level - 1, scope.continuation);
  if (interruptRoutine) EndInterrupt();
}

} // namespace

void ReturnFromRoutine() {
  const int64_t level = CallDepth;
  if (level <= 0) {
    RaiseError(u"END SUB / END FUNCTION without a call");
    return;
  }
  if (!ReturnQuickly(level)) ReturnFromGenerally(level);
}

void AbandonRoutineLevels(int64_t depth) {
  while (CallDepth > depth && CallDepth > 0) {
    Scope& scope = Scopes[CallDepth];
    if (ForStackCount > scope.forDepth) ForStackCount = int(scope.forDepth);
    if (SelectDepth > scope.selectDepth) SelectDepth = scope.selectDepth;
    ClearScopeLevel(CallDepth);
    scope.kind = RoutineKindNone;
    ReturnedContinuations[CallDepth] = {};
    SetCallDepth(CallDepth - 1);
  }
}

namespace {

// A SUB call statement of the statement table, as found on its first run: the routine
// and the form of its argument list. Kept until the statement table changes.
struct SubCall {
  Text name; // upper case (CALL name$ may name another SUB each time)
  int defLine = 0;
  int kind = RoutineKindSub;
  bool bracketed = false; // the arguments are one group in brackets: NAME (a, b)
  // kRecorded: a reading found every argument to be a plain name or an expression with a
  // compiled form that runs no FUNCTION of the program. Later calls find the variables
  // by those names (passed by reference) and replay the expressions for their values
  // instead of reading the text again; a name that no longer finds such a variable sends
  // that call back to the text. kText: the text is read each time (after a few readings
  // that could not be recorded).
  enum { kUnknown, kRecorded, kText } arguments = kUnknown;
  int readings = 0;      // of the text that could not be recorded
  bool hasValues = false; // some argument is an expression
  std::vector<Text> argumentNames; // upper case; empty for an expression
  std::vector<uint64_t> argumentHashes;
  std::vector<int32_t> argumentExpressions; // the compiled expression, -1 for a name
  // Where each name was found (see ArgumentVariable), for a few call levels at once.
  struct Found {
    Variable* variable = nullptr;
    int64_t level = 0;
    uint64_t levelKey = kNoLevelKey;
    uint64_t changes = 0;
  };
  struct ArgumentLookup {
    static constexpr int kLevels = 4; // a power of two
    Found found[kLevels];
  };
  std::vector<ArgumentLookup> argumentLookups;
  QuickPlan plan; // the routine's, made by PlanQuickCall on the first recorded call
  bool quick = false; // the routine's level can be bound in place for this call
  // A call of names only whose routine's level was held in place for it: what its names
  // found, and under what (RunningLevelKey, NameMapChanges). While both are the same, and
  // the level is held for the routine again, the next call binds the same variables
  // without finding or checking them (see CallAsLastTime).
  uint64_t lastLevelKey = kNoLevelKey;
  uint64_t lastChanges = 0;
  std::vector<Variable*> lastTargets;
  std::vector<int64_t> lastLevels;
};
static_assert(std::is_nothrow_move_constructible_v<SubCall>,
              "bindings point at the argument names of records that move");

constexpr size_t kMaxRecordedArguments = 16; // a call with more is read from its text
constexpr int kRecordingReadings = 3; // readings that may still record a call

// The text of a call's argument when it is a plain name (a name and at most one type
// suffix), else empty.
std::u16string_view PlainNameText(std::u16string_view text) {
  if (text.empty() || !IsNameStartChar(text[0])) return {};
  size_t p = 1;
  while (p < text.size() && IsNameChar(text[p])) ++p;
  if (p < text.size() && IsTypeSuffixChar(text[p])) ++p;
  return p == text.size() ? text : std::u16string_view();
}

// Records the arguments of a call just read from its text (count of them in args, each
// from 1-based position starts[i] to ends[i] of the parse text) when every one can be
// found again without it: true when done.
bool RecordArguments(SubCall& call, const std::vector<Value>& args, int64_t count,
                     const int64_t* starts, const int64_t* ends) {
  if (count < 0 || size_t(count) > kMaxRecordedArguments || call.bracketed || StructuresInUse())
    return false;
  std::vector<Text> names(static_cast<size_t>(count));
  std::vector<int32_t> expressions(static_cast<size_t>(count), -1);
  bool hasValues = false;
  for (size_t i = 0; i < size_t(count); ++i) {
    const Text& ref = args[i].refName;
    if (!ref.empty()) {
      if (ref.find(u'(') != Text::npos || ref[0] == u'{') return false; // an element, an array
      names[i] = ref;
      continue;
    }
    const std::u16string_view text(StatementText.data() + (starts[i] - 1),
                                   size_t(ends[i] - starts[i]));
    if (const std::u16string_view name = PlainNameText(text); !name.empty()) {
      // A name that found no variable this time may find one next time.
      if (FunctionNames.Find(name)) return false;
      names[i] = UpperText(name);
      continue;
    }
    const int e = CompiledExpressionAt(StatementOffsetOf(starts[i]));
    if (e < 0 || CompiledExpressionLength(e) != ends[i] - starts[i] ||
        CompiledExpressionCallsFunctions(e))
      return false;
    expressions[i] = e;
    hasValues = true;
  }
  call.argumentHashes.clear();
  for (const Text& name : names) call.argumentHashes.push_back(NameHash(name));
  call.argumentNames = std::move(names);
  call.argumentExpressions = std::move(expressions);
  call.argumentLookups.assign(size_t(count), SubCall::ArgumentLookup());
  call.hasValues = hasValues;
  call.arguments = SubCall::kRecorded;
  return true;
}

std::vector<SubCall> SubCalls;

// The record of each statement's SUB call found the last time (by statement index), for a
// call that comes back with the same texts: its names and arguments are the same view of
// the same statement, so the record is too.
struct LineCall {
  uint64_t epoch = 0; // StatementCacheEpoch
  const char16_t* name = nullptr;
  const char16_t* args = nullptr;
  uint32_t nameSize = 0, argsSize = 0;
  int32_t record = -1;
};
std::vector<LineCall> LineCalls;

// The record of the call of name with argsText in the current statement when the last
// one there was the same (-1 when it is not known).
int32_t KnownLineCall(std::u16string_view name, std::u16string_view argsText) {
  if (CurrentLine < 1 || size_t(CurrentLine) >= LineCalls.size()) return -1;
  const LineCall& c = LineCalls[size_t(CurrentLine)];
  if (c.epoch != StatementCacheEpoch || c.args != argsText.data() || c.name != name.data() ||
      c.argsSize != argsText.size() || c.nameSize != name.size())
    return -1;
  return c.record;
}

// Remembers the record for KnownLineCall when both texts are pieces of the statement.
void RememberLineCall(std::u16string_view name, std::u16string_view argsText, int32_t record) {
  if (StatementOffsetOfView(name) < 0 || StatementOffsetOfView(argsText) < 0) return;
  if (LineCalls.size() <= size_t(CurrentLine)) LineCalls.resize(size_t(ProgramLineCount) + 1);
  LineCall& c = LineCalls[size_t(CurrentLine)];
  c.epoch = StatementCacheEpoch;
  c.name = name.data();
  c.args = argsText.data();
  c.nameSize = uint32_t(name.size());
  c.argsSize = uint32_t(argsText.size());
  c.record = record;
}

// The variable a name argument (i) of a recorded call finds, as ReferenceTarget finds it,
// with its level: nullptr when it is none that can be passed by reference.
[[gnu::always_inline]] inline Variable* ArgumentVariable(SubCall& call, size_t i,
                                                         int64_t& level) {
  SubCall::Found& f =
      call.argumentLookups[i].found[CallDepth & (SubCall::ArgumentLookup::kLevels - 1)];
  if (!LookupHolds(f.levelKey, f.changes)) {
    const Text& name = call.argumentNames[i];
    const uint64_t hash = call.argumentHashes[i];
    f.level = CallDepth;
    f.variable = CallDepth > 0 ? Scopes[CallDepth].variables.Find(name, hash) : nullptr;
    if (!f.variable) {
      f.level = 0;
      f.variable = Scopes[0].variables.Find(name, hash);
    }
    f.levelKey = RunningLevelKey;
    f.changes = NameMapChanges;
  }
  Variable* v = f.variable;
  level = f.level;
  return v && v->ndims == 0 && !v->isConstant ? v : nullptr;
}

enum class RecordedCallEnd { NotTaken, Called, Failed };

// Works out call's plan (its defLine is a routine's).
[[gnu::noinline]] void PlanQuickCall(SubCall& call) {
  PlanRoutine(call.plan, call.defLine, call.kind);
  call.lastLevelKey = kNoLevelKey; // its types may be others now
  call.quick = call.plan.simple && call.argumentExpressions.size() <= call.plan.parameterCount;
}

// The general binding of a recorded call whose arguments are found: targets[i] is the
// caller's variable of a name argument (at levels[i]), values[i] the value of an
// expression.
[[gnu::noinline]] RecordedCallEnd CallRecordedGenerally(SubCall& call, Variable* const* targets,
                                                        const int64_t* levels,
                                                        std::vector<Value>* values,
                                                        int returnLine) {
  ArgumentArrayLease lease;
  std::vector<Value>& args = values ? *values : lease.args;
  const size_t count = call.argumentExpressions.size();
  if (args.size() < count) args.resize(count);
  for (size_t i = 0; i < count; ++i) {
    if (!targets[i]) continue;
    Value& arg = args[i];
    ValueFromVariable(*targets[i], arg);
    arg.refName.assign(call.argumentNames[i]);
    arg.refScope = levels[i];
  }
  return CallUserRoutine(call.defLine, args, int64_t(count), call.kind, returnLine, targets)
             ? RecordedCallEnd::Called
             : RecordedCallEnd::Failed;
}

// What CallUserRoutine does with a recorded call's arguments, in place: the routine's
// level taken back (lc), targets[i] the caller's variable of a name argument (at
// levels[i]), values[i] the value of an expression, all of the parameters' types.
template <bool kValues>
[[gnu::always_inline]] inline void BindInPlace(SubCall& call, int64_t level, LevelCall& lc,
                                               Variable* const* targets, const int64_t* levels,
                                               std::vector<Value>* values, int returnLine) {
  const QuickPlan& plan = call.plan;
  const RoutineShape& shape = *plan.shape;
  const QuickPlan::Parameter* parameters = plan.parameters.data();
  const size_t count = call.argumentExpressions.size();
  LevelBindings& bindings = ScopeBindings[level];
  Variable* const* bound = lc.entries.data();
  const uint64_t deletions = EntryDeletionCount;
  bool numbers = true; // every binding made is of two numbers
  const size_t n = plan.parameterCount;
  for (size_t i = 0; i < n; ++i) {
    const QuickPlan::Parameter& p = parameters[i];
    Variable& v = *bound[i];
    ResetParameter(p, v);
    if (i >= count) continue; // left out: the parameter keeps 0 or ""
    if (const Variable* from = targets[i]; !kValues || from) {
      // As AssignVariable takes the caller's value.
      if (p.isString) {
        v.text.assign(from->text);
        numbers = false;
      } else if (p.isInteger) {
        v.integer = from->isInteger ? from->integer : RoundToInt64(from->number);
        v.number = double(v.integer);
      } else {
        v.number = from->isInteger ? double(from->integer) : from->number;
      }
      if (p.byValue) continue;
      ReferenceBinding& b = bindings.Append();
      b.localName = &shape.parameters[i].key;
      b.callerName = &call.argumentNames[i];
      b.callerLevel = levels[i];
      b.local = VarRef(&v);
      b.caller = VarRef(targets[i]);
      b.deletions = deletions;
      b.byKey = false;
    } else {
      TakeArgumentValue(v, (*values)[i]);
    }
  }
  FinishQuickCall(level, lc, shape, call.kind, returnLine, plan.owner);
  lc.numbers = numbers;
}

// A call of names only made again as its last quick call was made (see
// SubCall::lastTargets): false, with nothing changed, when that does not hold.
[[gnu::always_inline]] inline bool CallAsLastTime(SubCall& call, int returnLine) {
  if (call.lastLevelKey != RunningLevelKey || call.lastChanges != NameMapChanges ||
      !call.plan.Current() || StructuresInUse())
    return false;
  // The level key holds CallDepth: the level is the one bound last time.
  const int64_t level = CallDepth + 1;
  // Held for the routine, the level has the entries of the size the last call checked:
  // no entry was made or removed since.
  if (ParkedLevels[level].held != call.plan.owner) return false;
  BindInPlace<false>(call, level, TakeParkedLevel(level, call.plan.owner, nullptr),
                     call.lastTargets.data(), call.lastLevels.data(), nullptr, returnLine);
  return true;
}

// A recorded call (see SubCall) without its text: its names found, its expressions
// replayed, then bound in place when the routine's level is parked (see QuickLevelReady),
// else by the general way. NotTaken, with nothing evaluated, when a name no longer finds
// a variable passed by reference: the text is read then, and raises any error.
template <bool kValues>
[[gnu::always_inline]] inline RecordedCallEnd
CallWithRecordedArguments(SubCall& call, int returnLine, std::vector<Value>* values) {
  const int64_t level = CallDepth + 1;
  const size_t count = call.argumentExpressions.size();
  if (level > kMaxCallDepth || call.defLine < 1 || call.defLine > ProgramLineCount ||
      count > kMaxRecordedArguments || StructuresInUse())
    return RecordedCallEnd::NotTaken;
  Variable* targets[kMaxRecordedArguments];
  int64_t levels[kMaxRecordedArguments];
  for (size_t i = 0; i < count; ++i) {
    targets[i] = nullptr;
    if (call.argumentExpressions[i] < 0 && !(targets[i] = ArgumentVariable(call, i, levels[i])))
      return RecordedCallEnd::NotTaken;
  }
  if (kValues) {
    // None of them runs a FUNCTION: nothing they do changes the names found.
    if (values->size() < count) values->resize(count);
    for (size_t i = 0; i < count; ++i) {
      if (targets[i]) continue;
      Value& a = (*values)[i];
      ReplayCompiledExpression(call.argumentExpressions[i], a);
      if (ErrorPending) return RecordedCallEnd::Failed;
      a.refName.clear();
      a.refScope = 0;
    }
  }
  if (!call.plan.Current()) PlanQuickCall(call);
  ParkedLevel* parked = nullptr;
  Variable* const* entries = nullptr;
  if (!call.quick ||
      !QuickLevelReady(level, call.plan.levelSize, call.plan.owner, parked, entries))
    return CallRecordedGenerally(call, targets, levels, values, returnLine);
  const QuickPlan::Parameter* parameters = call.plan.parameters.data();
  for (size_t i = 0; i < count; ++i) {
    if ((!kValues || targets[i] ? targets[i]->isString : (*values)[i].IsString()) !=
            parameters[i].isString ||
        entries[i]->isConstant)
      return CallRecordedGenerally(call, targets, levels, values, returnLine);
  }

  if (!kValues && !parked) {
    // Held in place: the next call under the same names finds these again.
    call.lastLevelKey = RunningLevelKey;
    call.lastChanges = NameMapChanges;
    call.lastTargets.assign(targets, targets + count);
    call.lastLevels.assign(levels, levels + count);
  }
  BindInPlace<kValues>(call, level, TakeParkedLevel(level, call.plan.owner, parked), targets, levels,
                       values, returnLine);
  return RecordedCallEnd::Called;
}

// A recorded call, with somewhere to put the values of its expressions when it has some.
[[gnu::noinline]] RecordedCallEnd CallRecordedWithValues(SubCall& call, int returnLine) {
  ArgumentArrayLease lease;
  return CallWithRecordedArguments<true>(call, returnLine, &lease.args);
}
[[gnu::noinline]] RecordedCallEnd CallRecordedNames(SubCall& call, int returnLine) {
  return CallWithRecordedArguments<false>(call, returnLine, nullptr);
}
[[gnu::always_inline]] inline RecordedCallEnd CallRecorded(SubCall& call, int returnLine) {
  if (call.hasValues) return CallRecordedWithValues(call, returnLine);
  if (CallAsLastTime(call, returnLine)) return RecordedCallEnd::Called;
  return CallRecordedNames(call, returnLine);
}

// The caller's statement text is parked here while a FUNCTION runs, one buffer per
// nesting level kept from call to call, so a call copies no text.
std::vector<std::unique_ptr<Text>> ParkedTexts; // growing it moves no buffer
size_t ParkedDepth = 0;

struct ParkedParseState {
  Text& text;
  int64_t position = ParsePosition;
  int64_t length = StatementLength;
  const char16_t* source = StatementSource;
  ParkedParseState() : text(Take()) {
    text.swap(StatementText);
    StatementText.clear();
    ParsePosition = 1;
    StatementLength = 0;
    StatementSource = nullptr;
  }
  ~ParkedParseState() {
    StatementText.swap(text);
    ParsePosition = position;
    StatementLength = length;
    StatementSource = source;
    --ParkedDepth;
  }
  ParkedParseState(const ParkedParseState&) = delete;
  ParkedParseState& operator=(const ParkedParseState&) = delete;
  static Text& Take() {
    if (ParkedTexts.size() <= ParkedDepth) ParkedTexts.push_back(std::make_unique<Text>());
    return *ParkedTexts[ParkedDepth++];
  }
};

int FunctionLoops = 0;        // FUNCTION loops running, one inside the other
int64_t FunctionPumpTime = 0; // when their last event pump was (SliceClockMs)

// Runs the FUNCTION defined at defLine (called name) to its end in a loop of its own;
// shape is its shape when known.
void RunFunctionAt(int defLine, std::u16string_view name, std::vector<Value>& args,
                   int64_t argCount, Value& result, const RoutineShape* shape = nullptr) {
  ParkedParseState parked;
  const int64_t savedCurrent = CurrentLine;
  const int savedNext = NextLine;
  const int savedInline = InlineMode;
  const int savedEntered = EnteredByBranch;
  const int savedBranch = BranchTaken;

  if (UserFunctionsBlocked) {
    RaiseError(u"FUNCTION " + UpperText(name) + u" can't run before the program starts");
  } else if (shape && CallDepth < kMaxCallDepth
                 ? BindRoutine(defLine, *shape, args, argCount, RoutineKindFunction, -1, nullptr)
                 : CallUserRoutine(defLine, args, argCount, RoutineKindFunction, -1)) {
    const int64_t entryLevel = CallDepth;
    CurrentLine = defLine + 1;
    InlineMode = 0;
    if (StepMode != kStepNone) ++StepStatementCount;
    ++NestedLoopDepth;
    // FUNCTIONs called inside one another share one time of the last pump.
    if (FunctionLoops++ == 0) FunctionPumpTime = SliceClockMs();
    int64_t& lastPump = FunctionPumpTime;
    int sinceClock = 0; // statements since the clock was read
    for (;;) {
      if (uint64_t(CurrentLine - 1) >= uint64_t(ProgramLineCount)) { // not in the table
        RaiseError(u"FUNCTION " + UpperText(name) + u" has no END FUNCTION");
        break;
      }
      if ((Paused || HasBreakpoints || StepMode != kStepNone) && ShouldBreakInFunction()) {
        // A breakpoint, a finished step or a Pause inside the FUNCTION: held here, then
        // the same statement is tested again (its breakpoint does not fire twice).
        PauseInsideFunction(UpperText(name));
        if (RunState == kStopped) {
          SetStoppedError();
          break;
        }
        lastPump = SliceClockMs();
        continue;
      }
      ExecuteCurrentLine();
      ++StepStatementCount;
      LastBreakLine = -1;
      // The usual statement leaves no error, runs on, and does not read the clock.
      const bool usual = (ErrorPending | (RunState ^ kRunning) | SliceClockDue) == 0;
      if (__builtin_expect(usual && ++sinceClock < kSliceClockStride, 1)) {
        if (CallDepth < entryLevel) break;
        CurrentLine = NextLine;
        continue;
      }
      if (ErrorPending || RunState == kStopped) {
        // END (or anything else that ended the run) inside the FUNCTION: the statement
        // that called it goes no further, as after a stop.
        if (!ErrorPending) SetStoppedError();
        break;
      }
      // As in a slice: the clock is read every few dozen statements, and after any that
      // may have taken long.
      if (SliceClockDue || (usual ? sinceClock : ++sinceClock) >= kSliceClockStride) {
        SliceClockDue = 0;
        sinceClock = 0;
        const int64_t now = SliceClockMs();
        if (now - lastPump >= kSliceTimeMs) {
          lastPump = now;
          // An open console line stays open: the window's events are no place to end it,
          // else whether a line breaks would depend on how fast the machine runs.
          const int stop = PumpWindowEvents(0);
          Host.UpdateHasBreakpoints();
          if (stop) {
            SetStoppedError();
            break;
          }
        }
      }
      if (RunState == kTimedWait) {
        // PAUSE inside the FUNCTION: the windows stay alive while it waits.
        if (WaitOutTimedWait()) {
          SetStoppedError();
          break;
        }
        lastPump = SliceClockMs();
      } else if (RunState == kWaitingInput) {
        // INPUT inside the FUNCTION: so do they while it waits for the answer.
        if (WaitForConsoleAnswer(name)) {
          SetStoppedError();
          break;
        }
        lastPump = SliceClockMs();
      }
      if (CallDepth < entryLevel) break;
      CurrentLine = NextLine;
    }
    --NestedLoopDepth;
    // The statement that called the FUNCTION may have run long: the slice reads its clock.
    if (--FunctionLoops == 0) SliceClockDue = 1;
  }

  CurrentLine = savedCurrent;
  NextLine = savedNext;
  InlineMode = savedInline;
  EnteredByBranch = savedEntered;
  BranchTaken = savedBranch;
  if (!ErrorPending) {
    result.type = FunctionResult.type;
    result.number = FunctionResult.number;
    result.integer = FunctionResult.integer;
    if (FunctionResult.type == ValueString)
      result.text = FunctionResult.text;
    else
      result.text.clear();
  }
}

} // namespace

namespace {

// The SUB call statement when it is not the recorded call its statement made last time:
// found out from the texts, and its arguments read from argsText.
[[gnu::noinline]] void CallSubFromText(std::u16string_view name, std::u16string_view argsText,
                                       int returnLine) {
  const std::u16string_view text = TrimSpaces(argsText);
  // A call in the statement table is found out once.
  StatementSite* site = StatementSiteAt(StatementOffsetOfView(argsText), SiteKind::SubCall);
  const SubCall* known = site && site->data >= 0 ? &SubCalls[size_t(site->data)] : nullptr;
  const bool same = known && NameEquals(known->name, name);
  SubCall call;
  if (same) {
    call.defLine = known->defLine;
    call.kind = known->kind;
    call.bracketed = known->bracketed;
  } else {
    const int* def = RoutineLines.Find(name);
    if (!def) {
      RaiseError(u"Unknown SUB " + UpperText(name));
      return;
    }
    call.defLine = *def;
    call.kind = FunctionNames.Find(name) ? RoutineKindFunction : RoutineKindSub;
    call.bracketed = IsWholeParenGroup(text) != 0;
    if (site && !known) {
      call.name = UpperText(name);
      SubCalls.push_back(call);
      site->data = int32_t(SubCalls.size() - 1);
    }
  }
  // The record by index: reading the arguments may make other sites and records.
  const int32_t record = site ? site->data : -1;
  if (same && known->arguments == SubCall::kRecorded) {
    // The same call reached another way (the statement's last call was another one).
    const RecordedCallEnd end = CallRecorded(SubCalls[size_t(record)], returnLine);
    if (end == RecordedCallEnd::Called) NextLine = call.defLine + 1;
    if (end != RecordedCallEnd::NotTaken) return;
  }
  ArgumentArrayLease lease;
  std::vector<Value>& args = lease.args;
  int64_t count = 0;
  // Where each argument's text starts and ends, for recording the call.
  int64_t starts[kMaxRecordedArguments], ends[kMaxRecordedArguments];
  SetStatementText(text);
  if (call.bracketed) {
    AcceptToken(std::string_view("("));
    count = ParseArgumentList(args, 1);
  } else if (!text.empty()) {
    for (;;) {
      if (int64_t(args.size()) <= count) args.resize(size_t(count + 1));
      SkipBlanks();
      const int64_t start = ParsePosition;
      ParseCallArgument(args[size_t(count)]);
      if (ErrorPending) return;
      if (size_t(count) < kMaxRecordedArguments) {
        starts[count] = start;
        ends[count] = ParsePosition;
      }
      ++count;
      if (!AcceptToken(std::string_view(","))) break;
    }
  }
  if (ErrorPending) return;
  ExpectEndOfStatement();
  if (ErrorPending) return;
  if (record >= 0 && NameEquals(SubCalls[size_t(record)].name, name)) {
    SubCall& kept = SubCalls[size_t(record)];
    if (kept.arguments != SubCall::kRecorded && kept.readings < kRecordingReadings) {
      kept.arguments = SubCall::kText;
      ++kept.readings;
      RecordArguments(kept, args, count, starts, ends);
    }
    RememberLineCall(name, argsText, record);
  }
  if (CallUserRoutine(call.defLine, args, count, call.kind, returnLine))
    NextLine = call.defLine + 1;
}

} // namespace

void CallSubByName(std::u16string_view name, std::u16string_view argsText) {
  const int returnLine = int(CurrentLine) + 1;
  if (const int32_t known = KnownLineCall(name, argsText); known >= 0) {
    SubCall& call = SubCalls[size_t(known)];
    if (call.arguments == SubCall::kRecorded) {
      const RecordedCallEnd end = CallRecorded(call, returnLine);
      if (end == RecordedCallEnd::Called) NextLine = call.defLine + 1;
      if (end != RecordedCallEnd::NotTaken) return;
    }
  }
  CallSubFromText(name, argsText, returnLine);
}

int LearntSubCall(std::u16string_view name) {
  if (CurrentLine < 1 || size_t(CurrentLine) >= LineCalls.size()) return -1;
  const LineCall& c = LineCalls[size_t(CurrentLine)];
  return c.epoch == StatementCacheEpoch && c.name == name.data() && c.nameSize == name.size()
             ? c.record
             : -1;
}

void CallLearntSub(int record, std::u16string_view statement, int nameLength, int argsStart) {
  const int returnLine = int(CurrentLine) + 1;
  if (record >= 0) {
    SubCall& call = SubCalls[size_t(record)];
    if (call.arguments == SubCall::kRecorded) {
      const RecordedCallEnd end = CallRecorded(call, returnLine);
      if (end == RecordedCallEnd::Called) NextLine = call.defLine + 1;
      if (end != RecordedCallEnd::NotTaken) return;
    }
  }
  CallSubFromText(statement.substr(0, size_t(nameLength)), statement.substr(size_t(argsStart)),
                  returnLine);
}

void RunUserFunction(std::u16string_view name, std::vector<Value>& args, int64_t argCount,
                     Value& result) {
  const int* def = RoutineLines.Find(name);
  if (!def) {
    RaiseError(u"Unknown FUNCTION " + UpperText(name));
    return;
  }
  RunFunctionAt(*def, name, args, argCount, result);
}

void CallFunctionInExpression(std::u16string_view name, Value& result) {
  if (PeekNextCode() != u'(') {
    // Inside FUNCTION Twice, Twice without brackets is the result so far (a call needs
    // brackets there).
    const Scope& scope = Scopes[CallDepth];
    if (CallDepth > 0 && scope.kind == RoutineKindFunction && EqualsNoCase(scope.routineName, name)) {
      if (const Variable* v = FindVariableAt(CallDepth, scope.routineName)) {
        ValueFromVariable(*v, result);
        return;
      }
    }
  }
  ArgumentArrayLease lease;
  int64_t count = 0;
  if (AcceptToken(std::string_view("("))) count = ParseArgumentList(lease.args, 1);
  if (ErrorPending) return;
  RunUserFunction(name, lease.args, count, result);
}

namespace {

// FUNCTION calls held by compiled expressions: the routine and the name it was called by.
// A deque: a record stays in place while its FUNCTION runs and records calls of its own.
struct FunctionCall {
  int defLine = 0;
  Text name;
  const RoutineShape* shape = nullptr; // once it has been called
};
std::deque<FunctionCall> FunctionCalls;
std::vector<std::deque<FunctionCall>> RetiredFunctionCalls;

std::vector<std::vector<std::unique_ptr<RoutineShape>>> RetiredShapes;
std::vector<std::vector<SubCall>> RetiredSubCalls;

} // namespace

int CompiledFunctionCall(std::u16string_view name) {
  const int* def = RoutineLines.Find(name);
  if (!def || !FunctionNames.Find(name)) return -1;
  for (size_t i = 0; i < FunctionCalls.size(); ++i)
    if (FunctionCalls[i].defLine == *def) return int(i);
  FunctionCalls.push_back(FunctionCall{*def, Text(name), nullptr});
  return int(FunctionCalls.size() - 1);
}

void RunCompiledFunctionCall(int call, std::vector<Value>& args, int64_t argCount,
                             Value& result) {
  FunctionCall& f = FunctionCalls[size_t(call)];
  if (!f.shape) f.shape = &ShapeAt(f.defLine);
  RunFunctionAt(f.defLine, f.name, args, argCount, result, f.shape);
}

void DropRoutineCaches() {
  // The bindings of an open level may read their keys from the texts of these records
  // (ReferenceBinding), and a FUNCTION running reads its name from its call's: kept until
  // no level is open.
  if (CallDepth > 0) {
    RetiredShapes.push_back(std::move(Shapes));
    RetiredSubCalls.push_back(std::move(SubCalls));
    RetiredFunctionCalls.push_back(std::move(FunctionCalls));
  } else {
    RetiredShapes.clear();
    RetiredSubCalls.clear();
    RetiredFunctionCalls.clear();
  }
  Shapes.clear();
  for (LevelCall& call : LevelCalls) call.named = nullptr;
  ++ShapeGeneration;
  SubCalls.clear();
  LineCalls.clear();
  FunctionCalls.clear();
}

} // namespace tav

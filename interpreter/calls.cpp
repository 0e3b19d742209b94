// SUB and FUNCTION calls: argument binding, return with copy-back, the SUB call
// statement and the nested loop that runs a FUNCTION inside an expression.
#include "interpreter/calls.h"

#include <algorithm>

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
#include "interpreter/structures.h"
#include "interpreter/variables.h"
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
  } else {
    InitValue(out, v.number);
  }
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
  for (;;) {
    WindowEvent event = WaitWindowEvent(timeoutMs);
    if (event.Kind == EventKind::None) break;
    if (Host.HandleEvent(event) == 1) QuitRequested = 1;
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

void ParseCallArgument(Value& value) {
  value.refName.clear();
  value.refScope = 0;
  SkipBlanks();
  const int64_t start = ParsePosition;
  if (StructuresInUse()) {
    StructRef ref;
    if (ParseStructureReference(ref) == 1 && ArgumentEndsHere()) {
      InitValue(value, 0);
      value.refName = StructureArgumentMarker(ref);
      value.refScope = ref.scope;
      return;
    }
    if (ErrorPending) return;
    ParsePosition = start;
  }
  const Text name = ParseIdentifier();
  if (!name.empty()) {
    if (!FunctionNames.Contains(name)) {
      if (PeekNextCode() != u'(') {
        const int64_t level = FindVariableScope(name);
        Variable* v = level >= 0 ? FindVariableAt(level, name) : nullptr;
        if (v && v->ndims == 0 && !v->isConstant && ArgumentEndsHere()) {
          ValueFromVariable(*v, value);
          value.refName = name;
          value.refScope = level;
          return;
        }
      } else {
        const int64_t level = FindVariableScope(name + u"()");
        if (level >= 0) {
          const int64_t open = ParsePosition;
          AcceptToken(std::string_view("("));
          if (AcceptToken(std::string_view(")")) && ArgumentEndsHere()) {
            InitValue(value, 0);
            value.refName = name + u"()";
            value.refScope = level;
            return;
          }
          ParsePosition = open;
          const VarRef element = ParseArrayElement(name);
          if (ErrorPending) return;
          if (element && ArgumentEndsHere()) {
            RefToValue(element, value);
            value.refName = ElementKey(name, LastElementIndexCount, LastElementIndex1,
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

int CallUserRoutine(int defLine, std::vector<Value>& args, int64_t argCount, int kind,
                    int returnLine) {
  if (CallDepth >= kMaxCallDepth) {
    RaiseError(u"Too many nested SUB / FUNCTION calls");
    return 0;
  }
  if (defLine < 1 || defLine > ProgramLineCount) {
    RaiseError(u"Syntax error");
    return 0;
  }
  const int64_t level = CallDepth + 1;
  ClearScopeLevel(level);
  Scope& scope = Scopes[level];
  SetStatementText(ProgramLines[size_t(defLine)].text);
  ParseIdentifier(); // SUB or FUNCTION
  const Text routine = ParseIdentifier();
  Text refs;
  int64_t i = 0;
  // The list is in brackets, or (the board's other form, SUB Hello a, b$) runs to the end
  // of the statement; a FUNCTION's AS type after a name alone is no parameter.
  const bool bracketed = AcceptToken(std::string_view("(")) != 0;
  const int64_t afterName = ParsePosition;
  const bool hasList = bracketed ? !AcceptToken(std::string_view(")"))
                                 : !AtEndOfStatement() && !MatchKeyword(std::string_view("AS"));
  if (!bracketed) ParsePosition = afterName;
  // After a parameter: 1 when another follows, 0 at the end of the list, -1 after an error.
  auto nextParameter = [bracketed]() {
    if (AcceptToken(std::string_view(","))) return 1;
    if (bracketed ? AcceptToken(std::string_view(")")) != 0 : AtEndOfStatement() != 0) return 0;
    RaiseError(bracketed ? u"Expected )" : u"Expected ,");
    return -1;
  };
  if (hasList) {
    for (;; ++i) {
      // BYVAL passes a copy even of a variable; BYREF is the rule anyway.
      const bool byValue = MatchKeyword(std::string_view("BYVAL")) != 0;
      if (!byValue) MatchKeyword(std::string_view("BYREF"));
      const Text p = ParseIdentifier();
      if (p.empty()) {
        RaiseError(u"Parameter name expected");
        return 0;
      }
      bool isArray = false;
      if (AcceptToken(std::string_view("("))) {
        if (!AcceptToken(std::string_view(")"))) {
          RaiseError(u"Expected ) after the array parameter " + p);
          return 0;
        }
        isArray = true;
      }
      const Text n = Decimal(i + 1);
      const int64_t asPosition = ParsePosition;
      if (MatchKeyword(std::string_view("AS"))) {
        const Text typeName = ParseIdentifier();
        if (!typeName.empty() && StructTypes.Contains(typeName)) {
          refs += BindStructureArgument(level, p, typeName, isArray,
                                        i < argCount ? &args[size_t(i)] : nullptr, routine, i);
          if (ErrorPending) return 0;
          const int more = nextParameter();
          if (more < 0) return 0;
          if (more) continue;
          ++i;
          break;
        }
        ParsePosition = asPosition;
      }
      bool isString = false, isInteger = false;
      TypeFromName(p, isString, isInteger);
      if (!ParseAsType(isString, isInteger) || ErrorPending) return 0;
      if (isArray) {
        if (i >= argCount || !EndsWithParens(args[size_t(i)].refName)) {
          RaiseError(u"Argument " + n + u" of " + routine + u" must be an array, e.g. " +
                     routine + u" a()");
          return 0;
        }
        const Value& a = args[size_t(i)];
        const Text callerArray = a.refName.substr(0, a.refName.size() - 2);
        const int64_t callerLevel = a.refScope;
        if (callerLevel < 0 || callerLevel >= level) {
          RaiseError(u"Argument " + n + u" of " + routine + u" must be an array, e.g. " +
                     routine + u" a()");
          return 0;
        }
        // The routine works on a copy of the array, elements and all; the return copies
        // the elements back.
        if (const Variable* src = Scopes[callerLevel].variables.Find(a.refName)) {
          Variable& dst = scope.variables.Insert(p + u"()");
          CopyVariable(dst, *src);
          dst.isConstant = false;
        }
        refs += p + u"()\t" + Decimal(callerLevel) + u"\t" + callerArray + u"()\n";
      } else {
        Variable* v = DeclareVariable(level, p, isString, isInteger);
        if (!v || ErrorPending) return 0;
        if (i < argCount) {
          const Value& a = args[size_t(i)];
          if (EndsWithParens(a.refName)) {
            RaiseError(u"Argument " + n + u" of " + routine + u" is an array but " + p +
                       u" is not (use " + p + u"())");
            return 0;
          }
          AssignVariable(*v, a);
          if (ErrorPending) return 0;
          if (!byValue && !a.refName.empty() && a.IsString() == isString && a.refName[0] != u'{')
            refs += p + u"\t" + Decimal(a.refScope) + u"\t" + a.refName + u"\n";
        }
      }
      const int more = nextParameter();
      if (more < 0) return 0;
      if (more) continue;
      ++i;
      break;
    }
  }
  if (argCount > i) {
    RaiseError(u"Too many arguments for " + routine);
    return 0;
  }
  if (kind == RoutineKindFunction) {
    bool isString = false, isInteger = false;
    TypeFromName(routine, isString, isInteger);
    if (!ParseAsType(isString, isInteger) || ErrorPending) return 0;
    if (!DeclareVariable(level, routine, isString, isInteger) || ErrorPending) return 0;
  }
  CallDepth = level;
  scope.kind = kind;
  scope.returnLine = returnLine;
  scope.routineName = routine;
  scope.forDepth = ForStackCount;
  scope.staticNames.clear();
  scope.refList = std::move(refs);
  return 1;
}

void ReturnFromRoutine() {
  if (CallDepth <= 0) {
    RaiseError(u"END SUB / END FUNCTION without a call");
    return;
  }
  const int64_t level = CallDepth;
  Scope& scope = Scopes[level];
  const bool interruptRoutine = scope.kind == RoutineKindInterrupt;
  if (scope.kind == RoutineKindFunction) {
    const Variable* result = scope.variables.Find(scope.routineName);
    if (result)
      ValueFromVariable(*result, FunctionResult);
    else
      InitValue(FunctionResult, 0);
  }
  CopyBackReferenceArguments(level);
  if (ForStackCount > scope.forDepth) ForStackCount = int(scope.forDepth);
  NextLine = int(scope.returnLine);
  SaveStaticVariables(level);
  ClearScopeLevel(level);
  scope.kind = RoutineKindNone;
  scope.refList.clear();
  scope.staticNames.clear();
  CallDepth = level - 1;
  if (interruptRoutine) EndInterrupt();
}

void AbandonRoutineLevels(int64_t depth) {
  while (CallDepth > depth && CallDepth > 0) {
    Scope& scope = Scopes[CallDepth];
    if (ForStackCount > scope.forDepth) ForStackCount = int(scope.forDepth);
    ClearScopeLevel(CallDepth);
    scope.kind = RoutineKindNone;
    --CallDepth;
  }
}

void CallSubByName(std::u16string_view name, std::u16string_view argsText) {
  const Text upper = UpperText(name);
  const int* def = RoutineLines.Find(upper);
  if (!def) {
    RaiseError(u"Unknown SUB " + upper);
    return;
  }
  const int defLine = *def;
  const int kind = FunctionNames.Contains(upper) ? RoutineKindFunction : RoutineKindSub;
  const Text text(TrimSpaces(argsText));
  std::vector<Value> args;
  int64_t count = 0;
  SetStatementText(text);
  if (IsWholeParenGroup(text)) {
    AcceptToken(std::string_view("("));
    count = ParseArgumentList(args, 1);
  } else if (!text.empty()) {
    for (;;) {
      args.resize(size_t(count + 1));
      ParseCallArgument(args[size_t(count)]);
      if (ErrorPending) return;
      ++count;
      if (!AcceptToken(std::string_view(","))) break;
    }
  }
  if (ErrorPending) return;
  ExpectEndOfStatement();
  if (ErrorPending) return;
  if (CallUserRoutine(defLine, args, count, kind, int(CurrentLine) + 1)) NextLine = defLine + 1;
}

void RunUserFunction(std::u16string_view name, std::vector<Value>& args, int64_t argCount,
                     Value& result) {
  SavedParseState saved;
  SaveParseState(saved);
  const int64_t savedCurrent = CurrentLine;
  const int savedNext = NextLine;
  const int savedInline = InlineMode;
  const int savedEntered = EnteredByBranch;
  const int savedBranch = BranchTaken;

  const Text upper = UpperText(name);
  const int* def = RoutineLines.Find(upper);
  if (!def) {
    RaiseError(u"Unknown FUNCTION " + upper);
  } else if (UserFunctionsBlocked) {
    RaiseError(u"FUNCTION " + upper + u" can't run before the program starts");
  } else if (CallUserRoutine(*def, args, argCount, RoutineKindFunction, -1)) {
    const int64_t entryLevel = CallDepth;
    CurrentLine = *def + 1;
    InlineMode = 0;
    if (StepMode != kStepNone) ++StepStatementCount;
    ++NestedLoopDepth;
    int64_t lastPump = SliceClockMs();
    for (;;) {
      if (CurrentLine < 1 || CurrentLine > ProgramLineCount) {
        RaiseError(u"FUNCTION " + upper + u" has no END FUNCTION");
        break;
      }
      if (ShouldBreakInFunction()) {
        // A breakpoint, a finished step or a Pause inside the FUNCTION: held here, then
        // the same statement is tested again (its breakpoint does not fire twice).
        PauseInsideFunction(upper);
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
      if (ErrorPending || RunState == kStopped) break;
      const int64_t now = SliceClockMs();
      if (now - lastPump >= kSliceTimeMs) {
        lastPump = now;
        FlushPendingOutput();
        const int stop = PumpWindowEvents(0);
        Host.UpdateHasBreakpoints();
        if (stop) {
          SetStoppedError();
          break;
        }
      }
      if (RunState == kTimedWait) {
        // PAUSE inside the FUNCTION: the windows stay alive while it waits.
        if (WaitOutTimedWait()) {
          SetStoppedError();
          break;
        }
        lastPump = SliceClockMs();
      }
      if (CallDepth < entryLevel) break;
      CurrentLine = NextLine;
    }
    --NestedLoopDepth;
  }

  RestoreParseState(saved);
  CurrentLine = savedCurrent;
  NextLine = savedNext;
  InlineMode = savedInline;
  EnteredByBranch = savedEntered;
  BranchTaken = savedBranch;
  if (!ErrorPending) {
    result.type = FunctionResult.type;
    result.number = FunctionResult.number;
    result.text = FunctionResult.text;
  }
}

void CallFunctionInExpression(std::u16string_view name, Value& result) {
  std::vector<Value> args;
  int64_t count = 0;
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
  if (AcceptToken(std::string_view("("))) count = ParseArgumentList(args, 1);
  if (ErrorPending) return;
  RunUserFunction(name, args, count, result);
}

} // namespace tav

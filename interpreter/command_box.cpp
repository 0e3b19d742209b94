// The command box, its history, EXECUTE and SAVE / LOAD CONTEXT.
#include "interpreter/command_box.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/clock.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "hardware/hardware.h"
#include "hardware/servos.h"
#include "interpreter/arrays.h"
#include "interpreter/block_linking.h"
#include "interpreter/calls.h"
#include "interpreter/executor.h"
#include "interpreter/expression.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "interpreter/variables.h"
#include "language/operands.h"
#include "platform/ui/ui.h"
#include "core/board_commands.h"
#include "core/console_state.h"
#include "core/host.h"
#include "core/settings_record.h"
#include "core/wifi_mask.h"

namespace tav {

namespace {

Text Decimal(int64_t n) { return Utf8ToText(std::to_string(n)); }

bool Contains(std::u16string_view text, char16_t c) {
  return text.find(c) != std::u16string_view::npos;
}

// Lines that are bare expressions become PRINT statements; the keyword follows.
void MakeBareExpressionPrint(Text& line, Text& keyword, std::u16string_view rest) {
  if (keyword == u"PRINT") return;
  if (RoutineLines.Contains(keyword) && !FunctionNames.Contains(keyword)) return;
  const bool statement =
      !keyword.empty() && (IsSimulatedStatement(keyword) || BoardCommands.Contains(keyword));
  bool print = false;
  if (!statement) {
    const bool assignment = !rest.empty() && rest[0] == u'=';
    const bool elementAssignment = !rest.empty() && rest[0] == u'(' && Contains(rest, u'=');
    print = !assignment && !elementAssignment;
  } else if (FindBuiltinFunction(keyword)) {
    print = !Contains(rest, u'=');
  }
  if (!print) return;
  line = u"PRINT " + line;
  keyword = u"PRINT";
}

// The program's place, kept while a command-box line runs.
struct ProgramPlace {
  int64_t currentLine = 0;
  int nextLine = 0;
  int runState = kStopped;
  int paused = 0;
  int enteredByBranch = 0;
  int branchTaken = 0;
  int inlineMode = 0;
  int forStackCount = 0;
  int gosubCount = 0;
  int selectDepth = 0;
  int64_t callDepth = 0;
  // The program's own single-line IF parts that a return brought back, still to run.
  InlineContinuation returned;
  int continuationDue = 0;
  // The program's waits: the line's own waits must not end or stretch them.
  int64_t wakeTime = 0;
  int interruptedWait = 0;
  int64_t interruptedWakeTime = 0;
  int64_t pausedWaitRemaining = 0;
  int64_t pausedAtMs = 0;
};

ProgramPlace SavePlace() {
  ProgramPlace p;
  p.currentLine = CurrentLine;
  p.nextLine = NextLine;
  p.runState = RunState;
  p.paused = Paused;
  p.enteredByBranch = EnteredByBranch;
  p.branchTaken = BranchTaken;
  p.inlineMode = InlineMode;
  p.forStackCount = ForStackCount;
  p.gosubCount = GosubCount;
  p.selectDepth = SelectDepth;
  p.callDepth = CallDepth;
  p.returned = ReturnedContinuations[CallDepth];
  p.continuationDue = ContinuationDue;
  p.wakeTime = WakeTime;
  p.interruptedWait = InterruptedWait;
  p.interruptedWakeTime = InterruptedWakeTime;
  p.pausedWaitRemaining = PausedWaitRemaining;
  p.pausedAtMs = PausedAtMs;
  return p;
}

void RestoreWaits(const ProgramPlace& p) {
  WakeTime = p.wakeTime;
  InterruptedWait = p.interruptedWait;
  InterruptedWakeTime = p.interruptedWakeTime;
  PausedWaitRemaining = p.pausedWaitRemaining;
  PausedAtMs = p.pausedAtMs;
}

void StopCommand() {
  ErrorPending = 1;
  ErrorMessage = u"Stopped";
}

// The body of the SUB that the line called, run here to its END SUB, or the subroutine
// of its GOSUB to its RETURN. Window events are handled every slice and during PAUSE,
// so Stop and Esc act at once (Esc breaks the command, not the program).
void RunCalledSub(const ProgramPlace& saved) {
  // Stop and Break are offered while the SUB runs, also when no program was running.
  if (saved.runState == kStopped) Host.UpdateRunButtons();
  CurrentLine = NextLine;
  int64_t count = 0;
  int64_t lastPump = SliceClockMs();
  ++NestedLoopDepth;
  for (;;) {
    if (CurrentLine < 1 || CurrentLine > ProgramLineCount) {
      // A GOSUB's subroutine that runs off the end of the program ends the line there.
      if (CallDepth > saved.callDepth) RaiseError(u"SUB has no END SUB");
      break;
    }
    ExecuteCurrentLine();
    if (ErrorPending || RunState == kStopped) break;
    int stop = 0;
    const int64_t now = SliceClockMs();
    if (now - lastPump >= kSliceTimeMs) {
      lastPump = now;
      FlushPendingOutput();
      stop = PumpWindowEvents(0);
    }
    if (!stop && RunState == kTimedWait) {
      stop = WaitOutTimedWait(true);
      lastPump = SliceClockMs();
    }
    if (stop || Paused != saved.paused) {
      if (RunState != kStopped) StopCommand();
      break;
    }
    if (CallDepth <= saved.callDepth && GosubCount <= saved.gosubCount) break;
    CurrentLine = NextLine;
    if (++count > kCommandBoxStatementLimit) {
      RaiseError(u"The command ran for too long and was stopped");
      break;
    }
  }
  --NestedLoopDepth;
}

// A return brought the parts of the line's single-line IF after the call back: taken from
// where the return left them.
bool TakeReturnedParts(int64_t level, InlineContinuation& c) {
  InlineContinuation& slot = ReturnedContinuations[level];
  if (slot.line != kCommandBoxLine) return false;
  c = std::move(slot);
  slot = {};
  return true;
}

// One statement of a command-box line: a bare expression is printed, a statement that
// needs the program around it is refused, and a SUB it calls runs to its END SUB, a
// GOSUB to its RETURN; a call made from a part of its single-line IF then comes back to
// the parts after it, as in a program. Gives false when the statement jumped (the rest
// of the line is not reached).
bool RunCommandStatement(Text statement, const ProgramPlace& saved) {
  CurrentLine = 0;
  NextLine = 1;
  EnteredByBranch = 0;
  BranchTaken = 0;
  Text keyword;
  SetStatementText(statement);
  if (PeekNextCode() == u'?') {
    keyword = u"PRINT";
    ++ParsePosition;
  } else {
    keyword = ParseIdentifier();
  }
  const Text rest = RestOfStatement();
  MakeBareExpressionPrint(statement, keyword, rest);
  if (IsProgramOnlyKeyword(keyword)) {
    RaiseError(keyword + u" can't be used in the command box (it needs the program around it)");
    return false;
  }
  InlineMode = 1;
  ExecuteImmediateStatement(std::make_shared<const Text>(std::move(statement)));
  InlineMode = 0;
  for (;;) {
    InlineContinuation parts;
    if (CallDepth <= saved.callDepth && GosubCount <= saved.gosubCount) {
      // A part of the line's single-line IF began a wait: it is waited out here, then
      // the parts after it run.
      if (ErrorPending || RunState != kTimedWait || !TakeReturnedParts(saved.callDepth, parts))
        return NextLine == 1;
      if (WaitOutTimedWait(true) || Paused != saved.paused) {
        if (RunState != kStopped) StopCommand();
        return true;
      }
    } else {
      if (ErrorPending || RunState == kStopped) return true;
      RunCalledSub(saved);
      if (ErrorPending || RunState == kStopped || Paused != saved.paused ||
          !TakeReturnedParts(saved.callDepth, parts))
        return true;
    }
    CurrentLine = 0;
    NextLine = 1;
    EnteredByBranch = 0;
    BranchTaken = 0;
    RunKeptParts(parts, 0);
  }
}

// Levels the line opened and did not close (an error, a stop, END inside a SUB).
void DropCommandScopes(int64_t savedDepth) {
  for (int64_t level = CallDepth; level > savedDepth; --level) {
    ClearScopeLevel(level);
    Scopes[level].kind = RoutineKindNone;
    Scopes[level].routineName.clear();
    ReturnedContinuations[level] = {};
  }
  if (CallDepth > savedDepth) SetCallDepth(savedDepth);
}

void AddToHistory(const Text& line) {
  std::vector<Text>& history = Settings.Editor.CommandHistory;
  history.erase(std::remove(history.begin(), history.end(), line), history.end());
  history.insert(history.begin(), line);
  if (history.size() > size_t(kMaxCommandHistory)) history.resize(size_t(kMaxCommandHistory));
}

// ---- SAVE / LOAD CONTEXT ----

// A copy of every variable record, arrays with their elements.
void CopyVariablesWithoutCaches(VariableMap& dst, const VariableMap& src) {
  dst.Clear();
  src.ForEach([&](const Text& key, const Variable& v) { CopyVariable(dst.Insert(key), v); });
}

// The global map is about to be replaced: the open FOR loops hold the addresses of
// their variables, so each is found again by name in the new map afterwards. A loop
// whose variable is gone is closed, with every loop inside it.
struct ForVariableNames {
  std::vector<Text> names;
};

ForVariableNames NameForVariables() {
  ForVariableNames f;
  f.names.resize(size_t(ForStackCount));
  Scopes[0].variables.ForEach([&](const Text& key, Variable& v) {
    for (int i = 0; i < ForStackCount; ++i)
      if (ForStack[i].variable.variable == &v) f.names[size_t(i)] = key;
  });
  return f;
}

void RebindForVariables(const ForVariableNames& f) {
  for (int i = 0; i < ForStackCount; ++i) {
    Variable* v = f.names[size_t(i)].empty() ? nullptr : Scopes[0].variables.Find(f.names[size_t(i)]);
    VarRef& loop = ForStack[i].variable;
    // An element's loop goes on with the same element of the new array, when it has one.
    const bool fits = v && !v->isString &&
                      (loop.IsElement() ? v->ndims > 0 && ArrayStorage(*v) &&
                                              loop.slot < v->elements->Slots()
                                        : v->ndims == 0);
    if (!fits) {
      ForStackCount = i;
      return;
    }
    loop.variable = v;
    ForStack[i].nextName = -1; // its NEXT finds the loop, and how to step it, anew
  }
}

void ReplaceGlobals(const VariableMap* with) {
  ++EntryDeletionCount; // every global record is replaced
  const ForVariableNames names = NameForVariables();
  if (with)
    CopyVariablesWithoutCaches(Scopes[0].variables, *with);
  else
    Scopes[0].variables.Clear();
  ReleaseScopeCaches(0);
  RebindForVariables(names);
}

} // namespace

// ---- History ----

void RefillCommandHistory() {
  if (!GadgetExists(GadgetCommandBox)) return;
  ClearGadgetItems(GadgetCommandBox);
  for (const Text& entry : Settings.Editor.CommandHistory) AddGadgetItem(GadgetCommandBox, -1, entry);
}

void CommandHistoryMove(int step) {
  const int n = int(Settings.Editor.CommandHistory.size());
  if (n == 0) return;
  int i = CommandHistoryIndex - step;
  if (i >= n) i = n - 1;
  if (i < 0) {
    CommandHistoryIndex = -1;
    if (GadgetExists(GadgetCommandBox)) SetGadgetText(GadgetCommandBox, Text());
    return;
  }
  CommandHistoryIndex = i;
  if (!GadgetExists(GadgetCommandBox)) return;
  const Text& entry = Settings.Editor.CommandHistory[size_t(i)];
  SetGadgetText(GadgetCommandBox, entry);
  SetTextSelection(GadgetCommandBox, int(entry.size()), int(entry.size()));
}

void ClearCommandHistory() {
  Settings.Editor.CommandHistory.clear();
  CommandHistoryIndex = -1;
  if (GadgetExists(GadgetCommandBox)) {
    ClearGadgetItems(GadgetCommandBox);
    SetGadgetText(GadgetCommandBox, Text());
  }
}

// ---- The command box ----

int CommandLineRefusedNow() {
  // A statement may still be executing under a nested event loop. A program held at a
  // pause inside a FUNCTION is the exception: a line runs there as at any other pause.
  if (CommandBoxActive) {
    Host.SetStatusText(u"Not now: the last command is still running - let it finish, or stop it");
    return 1;
  }
  if (StatementTableBusy() && !(Paused && FunctionPauseDepth > 0)) {
    Host.SetStatusText(u"Not now: the program is inside a FUNCTION - let it finish, or stop it first");
    return 1;
  }
  return 0;
}

void RunCommandBoxLine(const Text* taken) {
  if (!GadgetExists(GadgetCommandBox)) return;
  const Text typed = taken ? *taken : GetGadgetText(GadgetCommandBox);
  const Text line(TrimSpaces(typed));
  if (line.empty()) return;
  // A line that is not run goes back into the box, before anything typed since.
  const auto keepInBox = [&] {
    if (!taken) return;
    const Text kept = typed + GetGadgetText(GadgetCommandBox);
    SetGadgetText(GadgetCommandBox, kept);
    SetTextSelection(GadgetCommandBox, int(kept.size()), int(kept.size()));
  };
  // A line recalled from an earlier session has its password masked (the settings file
  // never holds it): it would run with the mask as the password, so the user types it.
  const std::vector<WifiPasswordSpan> masked = FindMaskedWifiPasswords(typed);
  if (!masked.empty()) {
    Host.SetStatusText(u"The WiFi password of this line was not saved: type it in place of " +
                       Text(kWifiPasswordMask));
    // The stars are selected, inside their quotes, so typing replaces them.
    keepInBox();
    const WifiPasswordSpan span = masked[0];
    const bool quoted = typed[span.Start] == u'"';
    SetTextSelection(GadgetCommandBox, int(span.Start) + quoted, int(span.End) - quoted);
    return;
  }
  // The typed line then stays in the box for later.
  if (CommandLineRefusedNow()) {
    keepInBox();
    return;
  }
  AddToHistory(line);
  CommandHistoryIndex = -1;
  // The box keeps what was typed after Enter took the line.
  const Text typedSince = taken ? GetGadgetText(GadgetCommandBox) : Text();
  RefillCommandHistory();
  SetGadgetText(GadgetCommandBox, typedSince);
  // Keys still coming go on after what is there.
  if (!typedSince.empty())
    SetTextSelection(GadgetCommandBox, int(typedSince.size()), int(typedSince.size()));
  ExecuteImmediateLine(line);
}

int IsProgramOnlyKeyword(std::u16string_view word) {
  static const char16_t* const words[] = {
      u"FOR",    u"NEXT",   u"DO",     u"LOOP",     u"WHILE", u"WEND",   u"SELECT",
      u"CASE",   u"GOTO",   u"GOSUB",  u"RETURN",   u"EXIT",  u"SUB",    u"FUNCTION",
      u"END",    u"ELSE",   u"ELSEIF", u"ENDIF",    u"IRETURN", u"CONTINUE", u"DATA",
      u"INPUT",  u"LINE",   u"PAUSE",  u"STATIC",   u"LOCAL"};
  for (const char16_t* w : words)
    if (word == w) return 1;
  return 0;
}

void ExecuteImmediateLine(std::u16string_view text) {
  Text line(TrimSpaces(text));
  if (line.empty()) return;
  if (RunState == kWaitingInput) {
    Host.SetStatusText(u"The program is waiting for INPUT - answer it in the console first");
    return;
  }
  if (BootselMode) {
    Host.SetStatusText(u"The Pico is in BOOTSEL mode (MMBasic is not running): use Reset or Copy "
                  u"UF2 File in the Pico Device window");
    return;
  }
  // Shown without the keyboard: the next line typed goes on into the command box.
  if (!Host.ConsoleShown()) Host.ShowConsoleWindow(1);
  FlushPendingOutput();
  Host.ConsoleWriteLine(u"> " + line);
  const std::vector<Text> statements = SplitLineStatements(line);
  if (statements.empty()) return; // a comment

  const ProgramPlace saved = SavePlace();
  // The program's own returned parts wait for it; the line's statements never take them.
  ReturnedContinuations[CallDepth] = {};
  ContinuationDue = 0;
  CommandBoxActive = 1;
  CommandBoxWhileStopped = RunState == kStopped ? 1 : 0;
  // A stopped program counts as running while the line executes; a timed wait runs
  // the line at once and goes on afterwards with its wake time unchanged.
  if (RunState == kStopped || RunState == kTimedWait) RunState = kRunning;
  ClearError();
  // The statements run in turn, as those of a program line do: the first error, a jump,
  // the end of the run or a restart ends the line.
  for (size_t i = 0; i < statements.size(); ++i) {
    if (i > 0 && RunState == kTimedWait) {
      // A wait (SYNC) holds the statements after it, as in a program.
      if (WaitOutTimedWait(true) || Paused != saved.paused) {
        if (RunState != kStopped) StopCommand();
        break;
      }
    }
    const bool goesOn = RunCommandStatement(statements[i], saved);
    if (!goesOn || ErrorPending || RunState == kStopped || Paused != saved.paused ||
        PendingAction == kActionRestartRun || PendingAction == kActionSimulatedReset)
      break;
  }
  if (CallDepth > saved.callDepth) DropCommandScopes(saved.callDepth);

  FlushPendingOutput();
  if (ErrorPending) {
    Host.ConsoleWriteLine(u"Error: " + ErrorMessage);
    ClearError();
  }
  CommandBoxActive = 0;
  CommandBoxWhileStopped = 0;
  if (RunState != kStopped) {
    RunState = saved.runState;
    RestoreWaits(saved);
    if (Paused != saved.paused) {
      // Esc (or Pause) broke the command; the program keeps the state it had.
      Paused = saved.paused;
      Host.SetStatusText(u"The command was stopped");
    }
  }
  if (RunState != saved.runState || Paused != saved.paused || saved.runState == kStopped)
    Host.UpdateRunButtons();
  CurrentLine = saved.currentLine;
  NextLine = saved.nextLine;
  EnteredByBranch = saved.enteredByBranch;
  BranchTaken = saved.branchTaken;
  InlineMode = saved.inlineMode;
  ReturnedContinuations[CallDepth] = saved.returned;
  ContinuationDue = saved.continuationDue;
  ForStackCount = std::min(ForStackCount, saved.forStackCount);
  GosubCount = saved.gosubCount;
  SelectDepth = saved.selectDepth;

  RefreshPinViews();
  RefreshServoWindowIfChanged();
  VariablesListSignature.clear(); // the line may have changed any variable
  Host.RefreshVariablesWindow();
}

// ---- EXECUTE ----

// EXECUTE command$
void CmdExecute(std::u16string_view text) {
  if (ExecuteActive) {
    RaiseError(u"EXECUTE cannot be used inside EXECUTE");
    return;
  }
  SetStatementText(text);
  const Text command(TrimSpaces(EvaluateString()));
  if (ErrorPending) return;
  ExpectEndOfStatement();
  if (ErrorPending) return;
  // One statement: the ":" between the parts of a single-line IF does not separate
  // statements, as on a program line.
  if (HasStatementSeparator(command)) {
    RaiseError(u"EXECUTE: multiple statements separated by : are not allowed");
    return;
  }
  if (command.empty()) return;
  // The command stands outside the statement table: a block statement run here would
  // follow the EXECUTE line's own links, so block statements are refused as in an inline IF.
  const int savedInline = InlineMode;
  ExecuteActive = 1;
  InlineMode = 1;
  ExecuteImmediateStatement(std::make_shared<const Text>(command));
  InlineMode = savedInline;
  ExecuteActive = 0;
}

// ---- SAVE / LOAD CONTEXT ----

// SAVE CONTEXT [CLEAR] | LOAD CONTEXT [KEEP]
void CmdContext(int isSave) {
  const bool option = MatchKeyword(isSave ? std::string_view("CLEAR") : std::string_view("KEEP"));
  ExpectEndOfStatement();
  if (ErrorPending) return;
  if (CallDepth > 0) {
    RaiseError(u"SAVE / LOAD CONTEXT must be used in the main program, not in a SUB or FUNCTION");
    return;
  }
  if (isSave) {
    CopyVariablesWithoutCaches(SavedContextMap, Scopes[0].variables);
    SavedContextValid = 1;
    if (option) ReplaceGlobals(nullptr);
    Host.LogActivity(u"SAVE CONTEXT: " + Decimal(EntryCount(SavedContextMap)) +
                u" variables put aside" + (option ? u", and cleared" : u""));
    return;
  }
  if (!SavedContextValid) {
    RaiseError(u"No saved context (use SAVE CONTEXT first)");
    return;
  }
  ReplaceGlobals(&SavedContextMap);
  if (!option) {
    SavedContextMap.Clear();
    SavedContextValid = 0;
  }
  Host.LogActivity(u"LOAD CONTEXT: " + Decimal(EntryCount(Scopes[0].variables)) +
              u" variables back" + (option ? u", saved copy kept" : u""));
}

int CmdSaveLoadContext(std::u16string_view keyword, std::u16string_view rest) {
  const bool isSave = EqualsNoCase(keyword, u"SAVE");
  if (!isSave && !EqualsNoCase(keyword, u"LOAD")) return 0;
  SetStatementText(rest);
  if (!MatchKeyword(std::string_view("CONTEXT"))) return 0;
  CmdContext(isSave ? 1 : 0);
  return 1;
}

void ResetCommandBox() {
  CommandHistoryIndex = -1;
  SavedContextMap.Clear();
  SavedContextValid = 0;
  CommandBoxActive = 0;
  CommandBoxWhileStopped = 0;
  ExecuteActive = 0;
}

} // namespace tav

// The interrupt dispatcher, SETTICK, ON KEY and IRETURN, driven through real runs with
// a test clock.
#include <gtest/gtest.h>

#include <vector>

#include "core/clock.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "hardware/hardware.h"
#include "interpreter/executor.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/interrupts.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "interpreter/variables.h"
#include "shell/console.h"
#include "shell/message_dialog.h"
#include "shell/status_bar.h"

using namespace tav;

namespace {

double Number(const char16_t* name) {
  Variable* v = FindVariable(name);
  return v ? v->number : -12345;
}

// SUB name ... END SUB lines that append tag and "," to S$.
Text Appender(const char16_t* name, const char16_t* tag) {
  return Text(u"SUB ") + name + u"\nS$ = S$ + \"" + tag + u",\"\nEND SUB\n";
}

Text String(const char16_t* name) {
  Variable* v = FindVariable(name);
  return v ? v->text : u"<none>";
}

class Interrupts : public ::testing::Test {
protected:
  int64_t now = 0;
  void SetUp() override {
    SetMessageDialogPolicy({true, DialogAnswerChoice::Yes});
    SetClockSourceForTests([this] { return now; });
  }
  void TearDown() override {
    StopRunningProgram();
    SetMessageDialogPolicy({});
    SetClockSourceForTests({});
  }
  void Start(const char16_t* program) {
    EditorTextStandIn = program;
    RunProgram();
    ASSERT_EQ(RunState, kRunning) << TextToUtf8(StatusText());
  }
  // Runs slices at the current clock until the program stops or waits.
  void Slices(int n = 50) {
    for (int i = 0; i < n && RunState == kRunning; ++i) RunSlice();
  }
  // Runs the program's first statement by a step, which jumps to statement target, then
  // lets SETTICK's routine T cut in there and the run go on to its end.
  void TickAfterFirstJump(const Text& program, int64_t target) {
    Start(program.c_str());
    PauseProgram();
    StepProgram(kStepOne);
    RunSlice(); // the statement jumps to target, where the step pauses
    ASSERT_EQ(Paused, 1);
    ASSERT_EQ(CurrentLine, target);
    SetTickRoutine[1] = u"T";
    SetTickPending[1] = 1;
    ContinueRun();
    Slices();
    EXPECT_EQ(RunState, kStopped);
  }
};

} // namespace

// Every source raised at once: each routine runs once, in the fixed order, one per
// statement; a pending source without a routine is consumed and skipped.
TEST_F(Interrupts, SourcesAreServedInTheirFixedOrder) {
  Text program = u"FOR I = 1 TO 60 : NEXT\nPAUSE 10\nEND\n";
  const char16_t* subs[][2] = {{u"PA", u"pa"}, {u"PB", u"pb"}, {u"KP", u"kp"}, {u"G1", u"g1"},
                               {u"G2", u"g2"}, {u"G3", u"g3"}, {u"G4", u"g4"}, {u"OK", u"ok"},
                               {u"PI", u"pio"}, {u"MQ", u"mq"}, {u"T1", u"t1"}, {u"T2", u"t2"},
                               {u"PD", u"pid"}};
  for (auto& sub : subs) program += Appender(sub[0], sub[1]);
  Start(program.c_str());
  PinTable[7] = {};
  PinTable[7].PinIntRoutine = u"PB";
  PinTable[7].PinIntPending = 1;
  PinTable[2].PinIntRoutine = u"PA";
  PinTable[2].PinIntPending = 1;
  KeypadInterruptPending = 1;
  KeypadInterruptSub = u"KP";
  KeypadVariable = u"K";
  KeypadKeyCode = 7;
  AdcInterruptPending = 1; // no routine: consumed, nothing runs
  for (int c = 1; c <= 4; ++c) {
    GamepadInterruptPending[c] = 1;
    GamepadInterruptSub[c] = u"G" + Utf8ToText(std::to_string(c));
  }
  OnKeyCodePending = 1;
  OnKeyCodeSub = u"OK";
  PioPendingSub = u"PI";
  NetworkMessageQueue.push_back({kNetworkMessageMqtt, u"t/1", u"", u"hello"});
  MqttInterruptSub = u"MQ";
  SetTickRoutine[2] = u"T2";
  SetTickPending[2] = 1;
  SetTickRoutine[1] = u"T1";
  SetTickPending[1] = 1;
  PidInterruptPending[3] = 1;
  PidInterruptSub[3] = u"PD";
  Slices();
  EXPECT_EQ(RunState, kTimedWait); // still running: the run's end clears the sources
  EXPECT_EQ(String(u"S$"), u"pa,pb,kp,g3,g4,g1,g2,ok,pio,mq,t1,t2,pid,");
  EXPECT_EQ(Number(u"K"), 7); // stored before the keypad routine ran
  EXPECT_EQ(AdcInterruptPending, 0);
  EXPECT_EQ(MmTopic, u"t/1");
  EXPECT_EQ(MmMessage, u"hello");
  EXPECT_EQ(AnyInterruptPending(), 0);
}

// An interrupt during PAUSE runs at once; after its return the rest of the wait goes on.
TEST_F(Interrupts, SetTickCutsAPauseShortAndTheRestIsWaited) {
  Start(u"SETTICK 100, T\nPAUSE 1000\nDONE = 1\nEND\nSUB T\nN = N + 1\nEND SUB");
  Slices();
  EXPECT_EQ(RunState, kTimedWait);
  EXPECT_EQ(WakeTime, 1000);
  now = 150;
  RunSlice();
  EXPECT_EQ(Number(u"N"), 1);
  EXPECT_EQ(RunState, kTimedWait);
  EXPECT_EQ(WakeTime, 1000); // the wait keeps its deadline
  EXPECT_EQ(InterruptedWait, 0);
  EXPECT_EQ(InInterrupt, 0);
  now = 1000;
  RunSlice();
  EXPECT_EQ(Number(u"DONE"), 1);
}

// A timed wait ends at its deadline however long the routines that run during it take:
// a 20 ms routine every 30 ms does not stretch PAUSE 500 (or CPU SLEEP 0.5). The clock
// moves on 1 ms at every reading, so the routine's busy wait takes simulated time.
TEST_F(Interrupts, RoutinesDuringATimedWaitDoNotStretchIt) {
  for (const char16_t* wait : {u"PAUSE 500", u"CPU SLEEP 0.5"}) {
    SCOPED_TRACE(TextToUtf8(wait));
    now = 0;
    SetClockSourceForTests([this] { return now++; });
    Start((Text(u"SETTICK 30, T\nT0 = TIMER\n") + wait +
           u"\nE = TIMER - T0\nEND\nSUB T\n  N = N + 1\n  S = TIMER\n"
           u"  DO WHILE TIMER < S + 20 : LOOP\nEND SUB")
              .c_str());
    for (int i = 0; i < 100000 && RunState != kStopped; ++i) RunSlice();
    ASSERT_EQ(RunState, kStopped);
    EXPECT_GE(Number(u"E"), 500);
    EXPECT_LT(Number(u"E"), 560);
    EXPECT_GE(Number(u"N"), 15); // the routine ran all through the wait
  }
}

// A Pause of the run while a routine runs holds the deadline of the wait it cut short:
// the paused time does not count toward the wait.
TEST_F(Interrupts, PausingInsideTheRoutineHoldsTheCutWait) {
  Start(u"SETTICK 100, T\nPAUSE 1000\nDONE = 1\nEND\nSUB T\nN = N + 1\nN = N + 1\nEND SUB");
  Slices();
  ASSERT_EQ(WakeTime, 1000);
  now = 100;
  PauseProgram();
  StepProgram(kStepOne);
  RunSlice(); // the tick cuts the wait; T runs one statement and the step pauses
  ASSERT_EQ(Paused, 1);
  ASSERT_EQ(InInterrupt, 1);
  ASSERT_EQ(Number(u"N"), 1);
  now = 5100;
  ContinueRun();
  Slices();
  EXPECT_EQ(InInterrupt, 0);
  // The routine finished; the pause stopped the tick's clock too, so the five paused
  // seconds made no tick late.
  EXPECT_EQ(Number(u"N"), 2);
  EXPECT_EQ(RunState, kTimedWait);
  EXPECT_EQ(WakeTime, 6000);
}

// A pause stops the clock of every timed interrupt: SETTICK, the ADC's conversion and
// the PID samples fall due after the program's own running time, however long it was
// held; what was due when the pause began is served at once.
TEST_F(Interrupts, APauseStopsTheClockOfEveryTimedInterrupt) {
  Start(u"DIM pid(13), a!(99) : pid(8) = 0.05\nMATH PID INIT 1, pid(), Pd\nMATH PID START 1\n"
        u"ADC OPEN 1000, 1, Ad\nADC START a!()\nSETTICK 200, Tk\nDO : LOOP\n"
        u"SUB Pd\n  p = p + 1\nEND SUB\nSUB Ad\n  ad = ad + 1\nEND SUB\n"
        u"SUB Tk\n  t = t + 1\nEND SUB\n");
  Slices();
  const auto counts = [] {
    return std::vector<double>{Number(u"P"), Number(u"AD"), Number(u"T")};
  };
  const std::vector<double> none{-12345, -12345, -12345};
  PauseProgram();
  now = 10000;
  ContinueRun();
  Slices();
  EXPECT_EQ(counts(), none);
  now = 10060; // 60 ms of running: one PID sample
  Slices();
  EXPECT_EQ(counts(), (std::vector<double>{1, -12345, -12345}));
  now = 10110; // the ADC's 100 ms block is done
  Slices();
  EXPECT_EQ(counts(), (std::vector<double>{2, 1, -12345}));
  // Held with the tick due: Continue serves it first, however long the pause.
  now = 10210;
  PauseProgram();
  now = 20000;
  ContinueRun();
  Slices();
  EXPECT_EQ(counts(), (std::vector<double>{4, 1, 1}));
  // A timer set while the program is held (a command typed meanwhile) counts from the
  // pause as well.
  PauseProgram();
  now = 30000;
  ExecuteStatement(u"SETTICK 100, Tk, 2");
  now = 40000;
  ContinueRun();
  EXPECT_EQ(SetTickDue[2], 40100);
}

// A wait cut short by an interrupt whose routine cannot start goes on with its rest,
// and no stale remainder is left for a later interrupt.
TEST_F(Interrupts, WaitCutByAnUnstartableInterruptResumes) {
  Start(u"PAUSE 1000\nDONE = 1\nEND\nSUB T\nN = N + 1\nEND SUB");
  Slices();
  now = 200;
  PinTable[4].PinIntRoutine = u"NOWHERE";
  PinTable[4].PinIntPending = 1;
  RunSlice();
  EXPECT_EQ(RunState, kTimedWait);
  EXPECT_EQ(WakeTime, 1000);
  EXPECT_EQ(InterruptedWait, 0);
  EXPECT_EQ(FindVariable(u"DONE"), nullptr);
  // A later interrupt that does start returns to the same wait, not a stale one.
  now = 400;
  PinTable[4].PinIntRoutine = u"T";
  PinTable[4].PinIntPending = 1;
  RunSlice();
  EXPECT_EQ(Number(u"N"), 1);
  EXPECT_EQ(RunState, kTimedWait);
  EXPECT_EQ(WakeTime, 1000);
  now = 1000;
  RunSlice();
  EXPECT_EQ(Number(u"DONE"), 1);
}

// Interrupts do not nest: a flag raised while a routine runs waits for its return.
TEST_F(Interrupts, NoInterruptStartsInsideAnother) {
  Start(u"FOR I = 1 TO 20 : NEXT\nEND\nSUB A\nS$ = S$ + \"a\"\nS$ = S$ + \"A\"\nEND SUB\n"
        u"SUB B\nS$ = S$ + \"b\"\nEND SUB");
  PinTable[1].PinIntRoutine = u"A";
  PinTable[1].PinIntPending = 1;
  EXPECT_EQ(StartNextInterrupt(), 1);
  PinTable[3].PinIntRoutine = u"B";
  PinTable[3].PinIntPending = 1;
  EXPECT_EQ(StartNextInterrupt(), 0); // inside A
  Slices();
  EXPECT_EQ(String(u"S$"), u"aAb");
}

// A late simulation tick fires once and re-bases the timer.
TEST_F(Interrupts, LateSetTickFiresOnceAndRebases) {
  Start(u"SETTICK 100, T, 3\nDO : LOOP\nSUB T\nEND SUB");
  RunSlice();
  EXPECT_EQ(SetTickDue[3], 100);
  SetTickStep(350);
  EXPECT_EQ(SetTickPending[3], 1);
  EXPECT_EQ(SetTickDue[3], 450);
  SetTickPending[3] = 0;
  SetTickStep(449);
  EXPECT_EQ(SetTickPending[3], 0);
  SetTickStep(460); // a little late: the next due time keeps its step
  EXPECT_EQ(SetTickPending[3], 1);
  EXPECT_EQ(SetTickDue[3], 550);
}

// A period too long to add to the clock waits for ever instead of firing at once.
TEST_F(Interrupts, SetTickPeriodNearTheLimitNeverFires) {
  now = 5000;
  Start(u"SETTICK 9223372036854774784, T, 2\nDO : LOOP\nSUB T\nEND SUB");
  RunSlice();
  EXPECT_EQ(SetTickDue[2], 5000 + kMaxWaitMs);
  SetTickStep(6000);
  EXPECT_EQ(SetTickPending[2], 0);
}

// ON KEY runs its routine as long as keys wait; the routine reads them with INKEY$.
TEST_F(Interrupts, OnKeyRepeatsWhileKeysWait) {
  Start(u"ON KEY K\nDO WHILE LEN(S$) < 3 : LOOP\nON KEY 0\nEND\n"
        u"SUB K\nC = C + 1\nS$ = S$ + INKEY$\nEND SUB");
  KeyBuffer = u"xyz";
  Slices();
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(String(u"S$"), u"xyz");
  EXPECT_EQ(Number(u"C"), 3);
}

TEST_F(Interrupts, OnKeyAsciiTakesItsKeyFromTheBuffer) {
  OnKeyCode = 65;
  KeyBuffer = u"xAyA";
  OnKeyAsciiStep();
  EXPECT_EQ(KeyBuffer, u"xyA");
  EXPECT_EQ(OnKeyCodePending, 1);
  OnKeyCodePending = 0;
  KeyBuffer = u"xy";
  OnKeyAsciiStep();
  EXPECT_EQ(OnKeyCodePending, 0);
  OnKeyCode = 0;
  KeyBuffer.clear();
}

TEST_F(Interrupts, StatementForms) {
  struct Case {
    const char16_t* statement;
    const char16_t* status; // "" = runs without error
  };
  const Case cases[] = {
      {u"ON KEY MySub", u""},
      {u"ON KEY Here", u""},
      {u"ON KEY 0", u""},
      {u"ON KEY 27, MySub", u""},
      {u"ON KEY 27, 0", u""},
      {u"ON KEY Unset", u""}, // an unset variable: 0 turns ON KEY off
      {u"ON KEY 300, MySub", u"Error in line 1: ON KEY: the key code must be 1 to 255"},
      {u"ON KEY 5", u"Error in line 1: Use ON KEY target, ON KEY 0, or ON KEY ascii, target"},
      {u"ON KEY 5 6", u"Error in line 1: Use ON KEY target, ON KEY 0, or ON KEY ascii, target"},
      {u"ON KEY 27, NOWHERE", u"Error in line 1: Interrupt routine NOWHERE not found"},
      {u"ON KEY 27, 5", u"Error in line 1: ON KEY: the interrupt SUB or label is missing"},
      {u"SETTICK 100, NOWHERE", u"Error in line 1: SETTICK routine NOWHERE not found"},
      {u"SETTICK 100, MySub, 5", u"Error in line 1: SETTICK number must be 1 to 4"},
      {u"SETTICK 100 MySub", u"Error in line 1: Expected ,"},
      {u"SETTICK 0, 0, 2", u""},
      {u"SETTICK 50, Here, 4", u""},
      {u"IRETURN", u"Error in line 1: IRETURN without an interrupt"},
  };
  for (const Case& c : cases) {
    EditorTextStandIn = Text(c.statement) + u"\nEND\nSUB MySub\nEND SUB\nHere:";
    RunProgram();
    for (int i = 0; i < 5 && RunState == kRunning; ++i) RunSlice();
    const Text expected = *c.status ? Text(c.status) : Text(u"Program ended (END)");
    EXPECT_EQ(StatusText(), expected) << TextToUtf8(c.statement);
  }
}

TEST_F(Interrupts, OnKeySettingsTakeEffectUntilTheRunEnds) {
  Start(u"ON KEY MySub\nON KEY 27, MySub\nON KEY 0\nPAUSE 10\nEND\nSUB MySub\nEND SUB");
  RunSlice();
  ASSERT_EQ(RunState, kTimedWait);
  EXPECT_EQ(OnKeySub, u"");
  EXPECT_EQ(OnKeyCode, 27);
  EXPECT_EQ(OnKeyCodeSub, u"MYSUB");
  // The hardware reset at the end of the run clears them.
  StopRunningProgram();
  EXPECT_EQ(OnKeyCode, 0);
  EXPECT_EQ(OnKeyCodeSub, u"");
}

// IRETURN and END SUB both end an interrupt SUB; EXIT SUB too.
TEST_F(Interrupts, InterruptSubEndsByIreturnOrExitSub) {
  Start(u"FOR I = 1 TO 20 : NEXT\nEND\nSUB A\nS$ = S$ + \"a\"\nIRETURN\nS$ = S$ + \"x\"\n"
        u"END SUB\nSUB B\nS$ = S$ + \"b\"\nEXIT SUB\nEND SUB");
  PinTable[1].PinIntRoutine = u"A";
  PinTable[1].PinIntPending = 1;
  PinTable[2].PinIntRoutine = u"B";
  PinTable[2].PinIntPending = 1;
  Slices();
  EXPECT_EQ(StatusText(), u"Program ended (END)");
  EXPECT_EQ(String(u"S$"), u"ab");
  EXPECT_EQ(InInterrupt, 0);
  EXPECT_EQ(Number(u"I"), 21);
}

// The two target parsers that device statements use for their interrupt routines.
TEST_F(Interrupts, InterruptTargetParsers) {
  Start(u"PAUSE 10\nSUB MySub\nEND SUB\nHere:");
  struct Case {
    const char16_t* text;
    const char16_t* name;
    const char16_t* error; // "" = none
  };
  const Case targets[] = {
      {u"0", u"", u""},
      {u"  MySub", u"MYSUB", u""},
      {u"here", u"HERE", u""},
      {u"", u"", u""},
      {u"Nowhere", u"NOWHERE", u"There is no SUB or label NOWHERE"},
  };
  for (const Case& c : targets) {
    ClearError();
    SetStatementText(c.text);
    EXPECT_EQ(ParseInterruptTarget(), c.name) << TextToUtf8(c.text);
    EXPECT_EQ(ErrorPending ? ErrorMessage : Text(), c.error) << TextToUtf8(c.text);
  }
  ClearError();
  SetStatementText(u"MySub");
  EXPECT_EQ(ExpectSubOrLabel(u"GUI INTERRUPT"), 1);
  EXPECT_EQ(LastSubOrLabel, u"MYSUB");
  SetStatementText(u"Nope");
  EXPECT_EQ(ExpectSubOrLabel(u"GUI INTERRUPT"), 0);
  EXPECT_EQ(ErrorMessage, u"GUI INTERRUPT: no SUB or label called NOPE");
  const struct {
    const char16_t *text, *error;
  } unnamed[] = {
      {u"\"x\", H", u"GUI INTERRUPT: no SUB or label called \"x\""},
      {u" f(1, 2), 3", u"GUI INTERRUPT: no SUB or label called F"},
      {u"(1, 2), 3", u"GUI INTERRUPT: no SUB or label called (1, 2)"},
      {u"  ", u"GUI INTERRUPT: expected the name of a SUB or label"},
  };
  for (const auto& c : unnamed) {
    ClearError();
    SetStatementText(c.text);
    EXPECT_EQ(ExpectSubOrLabel(u"GUI INTERRUPT"), 0);
    EXPECT_EQ(ErrorMessage, c.error) << TextToUtf8(c.text);
  }
  ClearError();
}

// The run loop looks at the sources only after statements that may have raised one; an
// assignment is not such a statement, but a FUNCTION it calls may be: ON KEY inside it,
// with a key waiting, is served before the statement after the assignment.
TEST_F(Interrupts, RaisedInsideAFunctionIsServedAfterTheCallingStatement) {
  Start(u"S$ = \"\"\nX = F()\nS$ = S$ + \"y\"\nEND\n"
        u"FUNCTION F()\nON KEY K\nF = 1\nEND FUNCTION\n"
        u"SUB K\nS$ = S$ + \"k\" + INKEY$\nON KEY 0\nEND SUB");
  KeyBuffer = u"a";
  Slices();
  EXPECT_EQ(String(u"S$"), u"kay");
}

// An interrupt that begins between the return of a SUB called from a single-line IF's part
// and the parts after the call runs first; then those parts run, once. Its routine a SUB
// or a label.
TEST_F(Interrupts, InterruptBetweenAReturnAndTheRestOfASingleLineIf) {
  for (const char16_t* routine : {u"T", u"TL"}) {
    Start(u"IF 1 THEN S : S$ = S$ + \"rest,\"\nS$ = S$ + \"after,\"\nEND\n"
          u"TL:\nS$ = S$ + \"t,\"\nIRETURN\n"
          u"SUB S\nS$ = S$ + \"s,\"\nEND SUB\nSUB T\nS$ = S$ + \"t,\"\nEND SUB\n");
    PauseProgram();
    for (int step = 0; step < 3; ++step) { // the IF, S's two statements
      StepProgram(kStepOne);
      RunSlice();
    }
    ASSERT_EQ(CurrentLine, 1);
    ASSERT_EQ(String(u"S$"), u"s,");
    SetTickRoutine[1] = routine;
    SetTickPending[1] = 1;
    RunProgram(); // continue
    Slices();
    EXPECT_EQ(RunState, kStopped);
    EXPECT_EQ(String(u"S$"), u"s,t,rest,after,") << TextToUtf8(routine);
  }
}

// An interrupt that starts between a block IF whose condition fails and its ELSE (the
// IF has jumped there) comes back to an ELSE still reached by that jump: its block runs.
// The routine's own first statement is not taken for one reached by a jump.
TEST_F(Interrupts, ElseReachedByItsIfRunsAfterAnInterruptCutsInBeforeIt) {
  for (const char16_t* routine : {u"SUB T\nN = N + 1\nEND SUB", u"T:\nN = N + 1\nIRETURN"}) {
    TickAfterFirstJump(u"IF X THEN\nA = 1\nELSE\nB = 1\nEND IF\nEND\n" + Text(routine), 3);
    EXPECT_EQ(Number(u"N"), 1);
    EXPECT_EQ(Number(u"B"), 1) << TextToUtf8(routine);
    EXPECT_EQ(Number(u"A"), -12345);
  }
}

// An interrupt that cuts in between a SELECT CASE and its first CASE and leaves a SELECT
// of its own by EXIT SUB or IRETURN: the program's CASEs still test the program's value.
TEST_F(Interrupts, RoutineLeavingItsSelectKeepsTheProgramsSelectValue) {
  for (const char16_t* routine :
       {u"SUB T\nSELECT CASE 1\nCASE 1\nEXIT SUB\nEND SELECT\nEND SUB",
        u"T:\nSELECT CASE 1\nCASE 1\nIRETURN\nEND SELECT\nIRETURN"}) {
    TickAfterFirstJump(u"SELECT CASE 2\nCASE 1\nA = 1\nCASE 2\nB = 1\nEND SELECT\n"
                       u"SELECT CASE 3\nCASE 3\nC = 1\nEND SELECT\nEND\n" +
                           Text(routine),
                       2);
    EXPECT_EQ(Number(u"A"), -12345) << TextToUtf8(routine);
    EXPECT_EQ(Number(u"B"), 1) << TextToUtf8(routine);
    EXPECT_EQ(Number(u"C"), 1) << TextToUtf8(routine);
  }
}

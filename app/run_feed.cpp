/*
 * Types answers into a waiting INPUT and enforces the deadline: the main loop gets here through
 * its done test, nested loops through the hook, and RunFeed carries the state between them.
 */
#include "app/run_feed.h"

#include <algorithm>
#include <cstdio>

#include "app/main_loop.h"
#include "core/clock.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "core/text.h"
#include "interpreter/run_control.h"
#include "language/input_statement.h"
#include "platform/ui/ui.h"

namespace tav {

namespace {

// One line of standard input without its line end (LF or CR LF); false at the end.
bool ReadStdinLine(std::string& line) {
  line.clear();
  int c;
  while ((c = std::getc(stdin)) != EOF && c != '\n') line.push_back(char(c));
  // A last line without LF, such as abc, still counts.
  if (c == EOF && line.empty()) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

} // namespace

void LookInsideNestedLoop() {
  AnswerInputIfAsked();
  if (RunState != kStopped && NowMs() >= RunFeed.Deadline) {
    RunFeed.TimedOutInside = true;
    StopRunningProgram();
  }
}

void AnswerInputIfAsked() {
  RunFeedState& f = RunFeed;
  if (RunState != kWaitingInput || Paused || f.AnsweredRequest == InputRequestCount) return;
  std::string line;
  if (f.Next >= f.Lines.size() && f.FromStdin && ReadStdinLine(line)) f.Lines.push_back(line);
  if (f.Next < f.Lines.size()) {
    SetGadgetText(GadgetConsoleInput, Utf8ToText(f.Lines[f.Next++]));
    WindowEvent enter;
    enter.Kind = EventKind::Menu;
    enter.Window = WindowConsole;
    enter.MenuId = MenuIdConsoleEnter;
    PostEvent(enter);
    // Marked at once, because the posted Enter is handled later and the run still waits until
    // then.
    f.AnsweredRequest = InputRequestCount;
  }
}

bool RunUntilStoppedOrDeadline() {
  // A deadline already passed gives 0, since a negative timeout would mean no limit.
  const bool done = RunMainLoopUntil(
      [] {
        AnswerInputIfAsked();
        return RunState == kStopped && PendingAction == kActionNone;
      },
      std::max<int64_t>(0, RunFeed.Deadline - NowMs()), 5);
  // A run stopped in a nested loop passes the done test too; the flag still reports it as timed
  // out.
  return done && !RunFeed.TimedOutInside;
}

} // namespace tav

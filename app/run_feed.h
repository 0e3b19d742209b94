// An unattended run of the program in the editor (basrun, the fuzz target): the answers
// typed into INPUT as it asks, and a deadline that ends the run, both looked after by the
// main loop and by the loop of its own that a FUNCTION runs while it waits (PAUSE, INPUT,
// a COM line), which the main loop does not see.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tav {

struct RunFeedState {
  std::vector<std::string> Lines; // the answers, in order
  size_t Next = 0;                // the next answer to type
  bool FromStdin = false;         // once Lines are used up, read answers from standard input
  // Each INPUT that waits is answered once; the count tells one wait from the next even
  // when the program reaches its next INPUT within the same pass.
  int64_t AnsweredRequest = -1;
  int64_t Deadline = 0; // NowMs() at which the run is stopped
  // The deadline passed while a FUNCTION or a command-box line held the run in a loop of
  // its own: the run was stopped there.
  bool TimedOutInside = false;
};
inline RunFeedState RunFeed;

// INPUT waits: the next answer goes into the console's input box, as typed.
void AnswerInputIfAsked();

// The nested loops' hook (NestedPumpHook, set by the caller for the whole unattended
// session, command-box lines included): answers INPUT there and stops the run once the
// deadline has passed.
void LookInsideNestedLoop();

// Runs the main loop until the program stops (and nothing is pending) or the deadline
// passes, answering INPUT meanwhile; false on the deadline (the run is then still going,
// unless it was stopped inside a nested loop).
bool RunUntilStoppedOrDeadline();

} // namespace tav

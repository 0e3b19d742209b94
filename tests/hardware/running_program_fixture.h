// A program run from a stand-in editor text on the headless toolkit, driven slice by slice
// by the test; message dialogs are answered Yes.
#pragma once
#include <gtest/gtest.h>

#include "core/run_state.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "platform/ui/headless/headless_ui.h"
#include "shell/event_dispatch.h"
#include "shell/message_dialog.h"

namespace tav::test {

// Up to n slices of the running program; none while it is paused.
inline void Slices(int n) {
  for (int i = 0; i < n && RunState != kStopped; ++i)
    if (!Paused) RunSlice();
}

class RunningProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    HeadlessResetUi();
    ResetEventDispatch();
    SetMessageDialogPolicy({true, DialogAnswerChoice::Yes});
  }
  void TearDown() override {
    StopRunningProgram();
    SetMessageDialogPolicy({});
    HeadlessResetUi();
    ResetEventDispatch();
  }
  // Runs program until it waits in its main loop.
  void Start(const char16_t* program) {
    EditorTextStandIn = program;
    RunProgram();
    Slices(3);
    ASSERT_EQ(RunState, kRunning);
  }
};

} // namespace tav::test

// Tavrino started on the headless toolkit with a program in the code editor, for the
// debugger's tests: runs go through the real main loop, so breakpoints, Break On rows and
// the views work as the user meets them.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "editor/code_editor.h"
#include "interpreter/run_control.h"
#include "interpreter/variables.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/message_dialog.h"
#include "shell/status_bar.h"
#include "support/program_state.h"

namespace tav {

class DebuggerTest : public ::testing::Test {
protected:
  void SetUp() override {
    Folder = std::filesystem::path(::testing::TempDir()) /
             ("tav_debugger_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder / "config");
    ::setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
    ::setenv("HOME", Folder.c_str(), 1);
    HeadlessResetUi();
    HeadlessSetMonitors({UiRect{0, 0, 1920, 1080}});
    RunState = kStopped;
    Paused = 0;
    PendingAction = kActionNone;
    test::ForgetProgramFile();
    SetMessageDialogPolicy({true, DialogAnswerChoice::Yes});
    StartOptions options;
    options.Headless = true;
    options.OpenNoProgram = true;
    ASSERT_EQ(StartTavrino(options), 0);
  }
  void TearDown() override {
    StopRunningProgram();
    SetMessageDialogPolicy(MessageDialogPolicy{});
    ShutdownFacilities();
    HeadlessResetUi();
    std::filesystem::remove_all(Folder);
  }

  void Program(const char* text) { SetEditorText(Utf8ToText(text)); }
  // Runs (or continues) until the program pauses or ends.
  void RunUntilStop(int64_t timeoutMs = 3000) {
    RunProgram();
    RunMainLoopUntil([] { return RunState == kStopped || Paused; }, timeoutMs, 0);
  }
  double Number(const char16_t* key) {
    const Variable* v = FindVariable(key);
    return v ? v->number : -12345;
  }

  std::filesystem::path Folder;
};

} // namespace tav

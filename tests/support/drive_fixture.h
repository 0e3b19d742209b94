// Tavrino started headless with no program in a fresh folder of its own: "config" holds
// its settings, "A" is drive A: and "pc" the PC folder transfers start in. Every message
// dialog is noted in Dialogs ("title: text") and answered with DialogAnswer.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/host.h"
#include "core/run_state.h"
#include "core/settings_record.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "language/drives.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"
#include "shell/message_dialog.h"
#include "shell/program_file.h"
#include "support/files.h"
#include "support/program_state.h"

namespace tav::test {

class StartedWithDriveTest : public ::testing::Test {
protected:
    // The folder is prefix and the process number, below the test's temporary folder.
    explicit StartedWithDriveTest(const char* prefix) : Prefix(prefix) {}
    void SetUp() override {
        Folder =
            std::filesystem::path(::testing::TempDir()) / (Prefix + std::to_string(::getpid()));
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder / "config");
        std::filesystem::create_directories(Folder / "A");
        std::filesystem::create_directories(Folder / "pc");
        ::setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
        HeadlessResetUi();
        RunState = kStopped;
        ForgetProgramFile();
        StartOptions options;
        options.Headless = true;
        options.OpenNoProgram = true;
        ASSERT_EQ(StartTavrino(options), 0);
        DriveARoot = Utf8ToText((Folder / "A").string() + "/");
        Settings.Board.LastTransferFolder = Utf8ToText((Folder / "pc").string() + "/");
        SavedDialog = Host.MessageDialog;
        Dialogs.clear();
        DialogAnswer = AnswerYes;
        SetMessageDialogPolicy({true, DialogAnswerChoice::No});
        Host.MessageDialog = [](const Text& title, const Text& text, int) {
            Dialogs.push_back(title + u": " + text);
            return DialogAnswer;
        };
    }
    void TearDown() override {
        Host.MessageDialog = SavedDialog;
        SetMessageDialogPolicy({});
        NestedLoopDepth = 0; // a test may leave a statement "still executing"
        StopRunningProgram();
        ProgramModified = 0;
        BootselMode = 0;
        LibraryText.clear();
        ShutdownFacilities();
        HeadlessResetUi();
        std::filesystem::remove_all(Folder);
    }
    // Handles event, runs the main loop until the program and any pending action are
    // done, and gives the console lines that came meanwhile.
    static std::vector<std::string> ConsoleLinesAfter(const WindowEvent& event) {
        const size_t before = ConsoleLines().size();
        HandleEvent(event);
        RunMainLoopUntil([] { return RunState == kStopped && PendingAction == kActionNone; },
                         5000, 1);
        FlushConsoleOutput();
        std::vector<std::string> added;
        const std::vector<Text> lines = ConsoleLines();
        for (size_t i = before; i < lines.size(); ++i)
            added.push_back(TextToUtf8(lines[i]));
        return added;
    }
    std::filesystem::path Drive(const std::string& name) const { return Folder / "A" / name; }
    std::string Pc(const std::string& name) const { return (Folder / "pc" / name).string(); }

    inline static std::vector<Text> Dialogs;
    inline static int DialogAnswer = AnswerYes;
    std::string Prefix;
    std::filesystem::path Folder;
    int (*SavedDialog)(const Text&, const Text&, int) = nullptr;
};

} // namespace tav::test

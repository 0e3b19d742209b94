// The AUTOSAVE window and Flash_Nuke's question on the real wx back end.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/clock.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "editor/code_editor.h"
#include "language/drives.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/message_dialog.h"
#include "shell/status_bar.h"

namespace tav {
namespace {

class AutosaveFlashNukeGui : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = std::filesystem::path(::testing::TempDir()) /
                 ("tav_gui_autosave_" + std::to_string(::getpid()));
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder / "config");
        std::filesystem::create_directories(Folder / "A");
        ::setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
        FlushEvents();
        // A dialog nobody answers would hold the test; the question test shows its own.
        SetMessageDialogPolicy({true, DialogAnswerChoice::FirstButton});
        ASSERT_EQ(StartTavrino(StartOptions{}), 0);
        DriveARoot = Utf8ToText((Folder / "A").string() + "/");
        Settle(300);
    }
    void TearDown() override {
        SetMessageDialogShownHook({});
        SetMessageDialogPolicy({});
        RunExitSequence();
        int64_t end = NowMs() + 100;
        while (NowMs() < end)
            WaitWindowEvent(10);
        FlushEvents();
        std::filesystem::remove_all(Folder);
    }
    static void Settle(int ms) { RunMainLoopUntil([] { return false; }, ms); }
    static void TypeCommand(const Text& line) {
        SetGadgetText(GadgetCommandBox, line);
        WindowEvent enter;
        enter.Kind = EventKind::Menu;
        enter.Window = WindowCommand;
        enter.MenuId = MenuIdCommandEnter;
        PostEvent(enter);
        Settle(200);
    }
    static bool ConsoleEndsWith(const Text& line) {
        FlushConsoleOutput();
        const std::vector<Text> lines = ConsoleLines();
        return !lines.empty() && lines.back() == line;
    }
    std::filesystem::path Folder;
};

TEST_F(AutosaveFlashNukeGui, TypedProgramRunsOnF2AndEscCancels) {
    TypeCommand(u"AUTOSAVE");
    ASSERT_TRUE(RunMainLoopUntil([] { return IsWindowVisible(WindowAutosave); }, 3000));
    EXPECT_EQ(GetGadgetText(GadgetAutosaveHint),
              u"Paste or type the program, then Save (F1). Save and Run = F2, Cancel = Esc.");
    SetActiveGadget(GadgetAutosaveText);
    SimulateTyping(GadgetAutosaveText, u"PRINT \"typed\"\n");
    Settle(100);
    ASSERT_TRUE(SimulateKeyPress(WindowAutosave, KeyF2));
    EXPECT_TRUE(RunMainLoopUntil([] { return ConsoleEndsWith(u"typed"); }, 5000));
    EXPECT_FALSE(IsWindowVisible(WindowAutosave));
    EXPECT_EQ(EditorGetAllText(), u"PRINT \"typed\"\n");

    TypeCommand(u"AUTOSAVE");
    ASSERT_TRUE(RunMainLoopUntil([] { return IsWindowVisible(WindowAutosave); }, 3000));
    SimulateTyping(GadgetAutosaveText, u"PRINT \"never\"\n");
    ASSERT_TRUE(SimulateKeyPress(WindowAutosave, KeyEscape));
    EXPECT_TRUE(RunMainLoopUntil(
        [] { return ConsoleEndsWith(u"AUTOSAVE cancelled: program memory unchanged"); }, 3000));
    EXPECT_FALSE(IsWindowVisible(WindowAutosave));
    EXPECT_EQ(EditorGetAllText(), u"PRINT \"typed\"\n");
}

TEST_F(AutosaveFlashNukeGui, FlashNukeAsksFirstAndNoKeepsEverything) {
    std::ofstream(Folder / "A" / "keep.bas") << "PRINT 1\r\n";
    Text shown;
    SetMessageDialogPolicy({});
    SetMessageDialogShownHook([&shown](const MessageDialogView& view) {
        shown = GetGadgetText(view.TextArea);
        SimulateGadgetClick(view.Buttons.at(1)); // No
    });
    WindowEvent nuke;
    nuke.Kind = EventKind::Menu;
    nuke.Window = WindowMain;
    nuke.MenuId = MenuIdFlashNuke;
    PostEvent(nuke);
    ASSERT_TRUE(RunMainLoopUntil([&shown] { return !shown.empty(); }, 5000));
    Settle(100);
    EXPECT_EQ(shown.rfind(u"Erase the simulated Pico completely, like flash_nuke.uf2?", 0), 0u);
    EXPECT_NE(shown.find(u"This can't be undone."), Text::npos);
    EXPECT_TRUE(std::filesystem::exists(Folder / "A" / "keep.bas"));
}

} // namespace
} // namespace tav

// The AUTOSAVE window and Flash_Nuke's question on the real wx back end.
#include <fstream>

#include "gui_fixture.h"
#include "language/drives.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/message_dialog.h"
#include "shell/status_bar.h"

namespace tav {
namespace {

class AutosaveFlashNukeGui : public GuiTavrinoTest {
protected:
    AutosaveFlashNukeGui() { SettleAfterStartMs = 300; }
    void SetUp() override {
        // A dialog nobody answers would hold the test; the question test shows its own.
        SetMessageDialogPolicy({true, DialogAnswerChoice::FirstButton});
        GuiTavrinoTest::SetUp();
        std::filesystem::create_directories(Folder / "A");
        DriveARoot = Utf8ToText((Folder / "A").string() + "/");
    }
    static void TypeCommand(const Text& line) {
        SetGadgetText(GadgetCommandBox, line);
        PostEvent(test::MenuEvent(MenuIdCommandEnter, WindowCommand));
        Settle(200);
    }
    static bool ConsoleEndsWith(const Text& line) {
        FlushConsoleOutput();
        const std::vector<Text> lines = ConsoleLines();
        return !lines.empty() && lines.back() == line;
    }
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
    PostEvent(test::MenuEvent(MenuIdFlashNuke));
    ASSERT_TRUE(RunMainLoopUntil([&shown] { return !shown.empty(); }, 5000));
    Settle(100);
    EXPECT_EQ(shown.rfind(u"Erase the simulated Pico completely, like flash_nuke.uf2?", 0), 0u);
    EXPECT_NE(shown.find(u"This can't be undone."), Text::npos);
    EXPECT_TRUE(std::filesystem::exists(Folder / "A" / "keep.bas"));
}

} // namespace
} // namespace tav

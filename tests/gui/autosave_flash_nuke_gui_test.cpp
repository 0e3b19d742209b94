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
    }
    static bool ConsoleEndsWith(const Text& line) {
        FlushConsoleOutput();
        const std::vector<Text> lines = ConsoleLines();
        return !lines.empty() && lines.back() == line;
    }
};

TEST_F(AutosaveFlashNukeGui, TypedProgramRunsOnF2AndEscCancels) {
    TypeCommand(u"AUTOSAVE");
    // On the screen and active before anything is typed into it, as for a user.
    ASSERT_TRUE(SettleUntil(
        [] { return OnScreen(WindowAutosave) && GetActiveWindow() == WindowAutosave; }));
    // A pump more: the activations that follow the window's showing must be over before F2
    // hides it, or one of them brings it back after the run (a fault of its own, not of
    // what this test checks).
    Settle(300);
    EXPECT_EQ(GetGadgetText(GadgetAutosaveHint),
              u"Paste or type the program, then Save (F1). Save and Run = F2, Cancel = Esc.");
    SetActiveGadget(GadgetAutosaveText);
    SimulateTyping(GadgetAutosaveText, u"PRINT \"typed\"\n");
    ASSERT_TRUE(SettleUntil(
        [] { return GetGadgetText(GadgetAutosaveText).find(u"PRINT \"typed\"") != Text::npos; }));
    ASSERT_TRUE(SimulateKeyPress(WindowAutosave, KeyF2));
    EXPECT_TRUE(SettleUntil([] { return ConsoleEndsWith(u"typed"); }));
    EXPECT_FALSE(IsWindowVisible(WindowAutosave));
    EXPECT_EQ(EditorGetAllText(), u"PRINT \"typed\"\n");

    TypeCommand(u"AUTOSAVE");
    ASSERT_TRUE(SettleUntil([] { return OnScreen(WindowAutosave); }));
    SimulateTyping(GadgetAutosaveText, u"PRINT \"never\"\n");
    ASSERT_TRUE(SimulateKeyPress(WindowAutosave, KeyEscape));
    EXPECT_TRUE(SettleUntil(
        [] { return ConsoleEndsWith(u"AUTOSAVE cancelled: program memory unchanged"); }));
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
    // The question is answered inside the menu's own handling, which is over once the
    // main loop's pass that saw it returns: a No that erased anything has done so by now.
    ASSERT_TRUE(SettleUntil([&shown] { return !shown.empty(); }));
    EXPECT_EQ(shown.rfind(u"Erase the simulated Pico completely, like flash_nuke.uf2?", 0), 0u);
    EXPECT_NE(shown.find(u"This can't be undone."), Text::npos);
    EXPECT_TRUE(std::filesystem::exists(Folder / "A" / "keep.bas"));
}

} // namespace
} // namespace tav

/*
 * Checks the main and console toolbars once BuildShellWindows has made them: button texts and
 * tips, which commands each run state allows, and when the copy button follows the console's
 * selection. Run states are applied directly through ApplyRunButtonStates, so no program has to
 * run. The toolbar and the menu bar use the same ids, which lets one table check both.
 */
#include "windows_fixture.h"

namespace tav {
namespace {

using Toolbars = ShellWindowsTest;

TEST_F(Toolbars, MainToolbarButtonsCarryTextTipAndMode) {
    BuildShellWindows();
    ASSERT_TRUE(ToolBarExists(ToolbarMain));
    EXPECT_EQ(GetToolBarButtonText(ToolbarMain, MenuIdStepOver), u"Step Over");
    EXPECT_EQ(GetToolBarToolTip(ToolbarMain, MenuIdCheck),
              u"Check the whole program for faults without running it (Ctrl+F7)");
    EXPECT_EQ(GetToolBarButtonText(ToolbarMain, MenuIdBreak), u"Break");
    SetToolBarButtonState(ToolbarMain, MenuIdTrace, true);
    EXPECT_TRUE(GetToolBarButtonState(ToolbarMain, MenuIdTrace)); // a toggle stays pressed
    EXPECT_EQ(GetToolBarButtonText(ToolbarConsole, MenuIdConsoleColours), u"Colours");
}

TEST_F(Toolbars, RunStateEnablesButtonsAndRelabelsBreak) {
    BuildShellWindows();
    // Whether the command is enabled in each of the three run states.
    struct Row {
        int Id;
        bool Stopped, Running, Paused;
    };
    const Row rows[] = {
        {MenuIdNew, true, false, false},   {MenuIdOpen, true, false, false},
        {MenuIdCheck, true, false, false}, {MenuIdDeploy, true, false, false},
        {MenuIdRun, true, false, true},    {MenuIdPause, false, true, false},
        {MenuIdBreak, false, true, true},  {MenuIdStop, false, true, true},
        {MenuIdStep, true, false, true},   {MenuIdStepOver, true, false, true},
        {MenuIdSave, true, true, true},    {MenuIdTrace, true, true, true},
    };
    // The two arguments for each state, in the order of Row's columns: stopped, running, then
    // paused, which is running with the second flag set as well.
    const int states[3][2] = {{0, 0}, {1, 0}, {1, 1}};
    for (int s = 0; s < 3; ++s) {
        ApplyRunButtonStates(states[s][0], states[s][1]);
        for (const Row& r : rows) {
            const bool on = s == 0 ? r.Stopped : s == 1 ? r.Running : r.Paused;
            EXPECT_EQ(!IsToolBarButtonDisabled(ToolbarMain, r.Id), on) << r.Id << " state " << s;
            EXPECT_EQ(!IsMenuItemDisabled(MenuBarMain, r.Id), on) << r.Id << " state " << s;
        }
    }
    // The loop ended in the paused state, so Break now reads Continue on the button, in its tip
    // and in the menu.
    EXPECT_EQ(GetToolBarButtonText(ToolbarMain, MenuIdBreak), u"Continue");
    EXPECT_EQ(GetToolBarToolTip(ToolbarMain, MenuIdBreak), u"Continue the program (Esc)");
    EXPECT_EQ(GetMenuItemText(MenuBarMain, MenuIdBreak), u"&Continue\tEsc");
    EXPECT_TRUE(IsMenuItemDisabled(MenuBarMain, MenuIdReload));
    EXPECT_FALSE(IsMenuItemDisabled(MenuBarMain, MenuIdCut));
    // Going back from paused to running must restore the Break label and disable Cut, which was
    // available while paused.
    ApplyRunButtonStates(1, 0);
    EXPECT_EQ(GetToolBarButtonText(ToolbarMain, MenuIdBreak), u"Break");
    EXPECT_EQ(GetMenuItemText(MenuBarMain, MenuIdBreak), u"&Break\tEsc");
    EXPECT_TRUE(IsMenuItemDisabled(MenuBarMain, MenuIdCut));
}

TEST_F(Toolbars, CopySelectedFollowsTheConsoleSelection) {
    BuildShellWindows();
    ConsoleWriteLine(u"hello world");
    FlushConsoleOutput();
    // The button starts out enabled; it takes the first update to match it to the empty selection.
    EXPECT_FALSE(IsToolBarButtonDisabled(ToolbarConsole, MenuIdConsoleCopySelected));
    UpdateCopySelectedButton(); // first tick: nothing selected
    EXPECT_TRUE(IsToolBarButtonDisabled(ToolbarConsole, MenuIdConsoleCopySelected));
    // Selects the five characters of "hello".
    SetTextSelection(GadgetConsoleOutput, 0, 5);
    UpdateCopySelectedButton();
    EXPECT_FALSE(IsToolBarButtonDisabled(ToolbarConsole, MenuIdConsoleCopySelected));
    // Changed only when the selection state changes.
    DisableToolBarButton(ToolbarConsole, MenuIdConsoleCopySelected, true);
    // The selection is still 0 to 5, so an update that set the button every time would enable it
    // again here.
    UpdateCopySelectedButton();
    EXPECT_TRUE(IsToolBarButtonDisabled(ToolbarConsole, MenuIdConsoleCopySelected));
}

} // namespace
} // namespace tav

/*
 * Builds the toolbars of the main window and the console, then keeps their buttons in step with
 * the program and the console selection. Both build functions create a toolbar and add its buttons
 * through AddToolbarButton. Later, UpdateRunButtons turns the globals RunState and Paused into two
 * flags for ApplyRunButtonStates, which sets toolbar buttons and menu items from one table. Copy
 * Selected is handled apart, through the remembered CopySelectedEnabled. Both update paths test
 * that a toolbar or menu exists before touching it, so they may run before it is built.
 */
#include "shell/toolbars.h"

#include "core/ids.h"
#include "core/run_state.h"
#include "editor/code_editor.h"
#include "editor/find_replace.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/toolbar_icons.h"

namespace tav {
Image DrawToolbarIcon(int id) { return DrawToolbarIconImage(id); }

// The drawing lambda holds id by value, so it stays valid when the toolbar calls it long after
// this function has returned.
void AddToolbarButton(int id, const Text& text, const Text& tooltip, int mode, int toolbar) {
    // The icon is drawn when the toolbar shows it, so a run without windows draws none.
    ToolBarButton(toolbar, id, [id] { return DrawToolbarIcon(id); }, text, mode);
    ToolBarToolTip(toolbar, id, tooltip);
}

void SendToolbarButtonText(int toolbar, int id, const Text& text) {
    SetToolBarButtonText(toolbar, id, text);
}

// The width is fixed first and the label set afterwards, also when fixing failed, so the button
// ends up showing text and not widestText.
int FixToolbarButtonWidth(int toolbar, int id, const Text& widestText, const Text& text) {
    const bool fixed = FixToolBarButtonWidth(toolbar, id, widestText);
    SetToolBarButtonText(toolbar, id, text);
    return fixed ? 0 : 1;
}

void BuildMainToolbar() {
    if (!CreateToolBar(ToolbarMain, WindowMain, 24))
        return;
    const int tb = ToolbarMain;
    AddToolbarButton(MenuIdNew, u"New", u"New program (Ctrl+N)", 0, tb);
    AddToolbarButton(MenuIdOpen, u"Open", u"Open a .bas file (Ctrl+O)", 0, tb);
    AddToolbarButton(MenuIdSave, u"Save", u"Save (Ctrl+S)", 0, tb);
    ToolBarSeparator(tb);
    AddToolbarButton(MenuIdCheck, u"Check",
                     u"Check the whole program for faults without running it (Ctrl+F7)", 0, tb);
    AddToolbarButton(MenuIdDeploy, u"Deploy",
                     u"Check the program and send it to a real Pico on a serial port (F2)", 0, tb);
    AddToolbarButton(MenuIdRun, u"Run", u"Run, or continue after Pause (F5)", 0, tb);
    AddToolbarButton(MenuIdPause, u"Pause", u"Pause the program (F6)", 0, tb);
    AddToolbarButton(MenuIdBreak, u"Break", u"Break into the program (Esc)", 0, tb);
    AddToolbarButton(MenuIdStop, u"Stop", u"Stop the program (Shift+F5)", 0, tb);
    ToolBarSeparator(tb);
    AddToolbarButton(MenuIdStep, u"Step", u"Run one statement, going into SUBs (F7)", 0, tb);
    AddToolbarButton(MenuIdStepOver, u"Step Over",
                     u"Run the next line, SUB calls and all, then stop (F10). Shift+F10 skips "
                     u"the line without running it",
                     0, tb);
    ToolBarSeparator(tb);
    // The one button with mode 1: it stays pressed while tracing is on, the others spring back.
    AddToolbarButton(MenuIdTrace, u"Trace", u"Follow the code line by line (F8)", 1, tb);
    // Break and Continue share one width, so relabelling never moves the buttons.
    FixToolbarButtonWidth(tb, MenuIdBreak, u"Continue", u"Break");
}

void BuildConsoleToolbar() {
    if (!CreateToolBar(ToolbarConsole, WindowConsole, 24))
        return;
    const int tb = ToolbarConsole;
    AddToolbarButton(MenuIdConsoleClear, u"Clear", u"Clear the console", 0, tb);
    AddToolbarButton(MenuIdConsoleCopySelected, u"Copy Selected",
                     u"Copy the selected console text", 0, tb);
    AddToolbarButton(MenuIdConsoleCopyAll, u"Copy All", u"Copy the whole console to the clipboard",
                     0, tb);
    AddToolbarButton(MenuIdConsoleSave, u"Save", u"Save the console text to a file", 0, tb);
    ToolBarSeparator(tb);
    AddToolbarButton(MenuIdSendCtrlC, u"Ctrl+C",
                     u"Send Ctrl+C to the real Pico (when monitoring it)", 0, tb);
    // Added disabled, as it has a use only while a real Pico is monitored. ApplyRunButtonStates
    // has no rule for this id, so starting or stopping a program leaves it alone.
    DisableToolBarButton(tb, MenuIdSendCtrlC, true);
    ToolBarSeparator(tb);
    AddToolbarButton(MenuIdConsoleFont, u"Font",
                     u"Choose the console font (saved for next time)", 0, tb);
    AddToolbarButton(MenuIdConsoleColours, u"Colours",
                     u"Choose the console's text and background colours (saved for next time)", 0,
                     tb);
    // Forgets the state given to an earlier button. Were a 0 kept here, the next update with
    // nothing selected would return early and the new button would never be disabled.
    CopySelectedEnabled = -1;
}

void ApplyRunButtonStates(int running, int paused) {
    const bool run = running != 0;
    // Paused counts only while a program runs: (0, 1) is handled just like (0, 0).
    const bool pause = run && paused != 0;
    struct Rule {
        int Id;
        bool Enabled;
        bool OnToolbar;
    };
    // One row per command, so button and menu item cannot disagree. Running (1, 0) enables Pause,
    // Break and Stop but disables Run, Step and Cut; paused (1, 1) enables Run, Step and Cut
    // again, disables Pause and still keeps New and Open off. Rows with OnToolbar false have a
    // menu item only.
    const Rule rules[] = {
        {MenuIdNew, !run, true},
        {MenuIdOpen, !run, true},
        {MenuIdCheck, !run, true},
        {MenuIdDeploy, !run, true},
        {MenuIdRun, !run || pause, true},
        {MenuIdPause, run && !pause, true},
        {MenuIdBreak, run, true},
        {MenuIdStop, run, true},
        {MenuIdStep, !run || pause, true},
        {MenuIdStepOver, !run || pause, true},
        {MenuIdSave, true, true},
        {MenuIdTrace, true, true},
        {MenuIdReload, !run, false},
        {MenuIdCloseFile, !run, false},
        {MenuIdCut, !run || pause, false},
        {MenuIdPaste, !run || pause, false},
        {MenuIdUndo, !run || pause, false},
        {MenuIdRedo, !run || pause, false},
    };
    for (const Rule& r : rules) {
        if (r.OnToolbar && ToolBarExists(ToolbarMain))
            DisableToolBarButton(ToolbarMain, r.Id, !r.Enabled);
        if (MenuExists(MenuBarMain))
            DisableMenuItem(MenuBarMain, r.Id, !r.Enabled);
    }
    if (ToolBarExists(ToolbarMain)) {
        SendToolbarButtonText(ToolbarMain, MenuIdBreak, pause ? u"Continue" : u"Break");
        ToolBarToolTip(ToolbarMain, MenuIdBreak,
                       pause ? u"Continue the program (Esc)" : u"Break into the program (Esc)");
    }
    if (MenuExists(MenuBarMain))
        SetMenuItemText(MenuBarMain, MenuIdBreak, pause ? u"&Continue\tEsc" : u"&Break\tEsc");
    // The board can be changed only while no program runs, paused or not.
    if (GadgetExists(GadgetBoardButton))
        DisableGadget(GadgetBoardButton, run);
}

void UpdateCopySelectedButton() { UpdateCopySelectedButton(ConsoleSelection()); }

void UpdateCopySelectedButton(int textSelected) {
    const int state = textSelected ? 1 : 0;
    // The missing toolbar is tested before the state is stored, so a selection made before the
    // toolbar exists is not taken as already shown.
    if (state == CopySelectedEnabled || !ToolBarExists(ToolbarConsole))
        return;
    CopySelectedEnabled = state;
    DisableToolBarButton(ToolbarConsole, MenuIdConsoleCopySelected, state == 0);
}

void UpdateRunButtons() {
    ApplyRunButtonStates(RunState != kStopped, Paused);
    ApplyEditorReadOnly();
    UpdateFindReplaceButtons();
}

} // namespace tav

/*
 * Takes a pasted or typed program from a window into the editor. Opening stores the two options in
 * shared variables and empties the paste area; finishing hides the window, reads those options
 * back, and either appends the text or loads it in place of the old program. The window must be
 * shown for finishing to act, so a second finish in a row does nothing.
 */
#include "shell/autosave.h"

#include "core/host.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "core/text_file.h"
#include "editor/code_editor.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "language/drives.h"
#include "language/program_commands.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/main_window.h"
#include "shell/module_detect.h"
#include "shell/program_file.h"
#include "shell/status_bar.h"

namespace tav {

namespace {

// Pending output is flushed first, so the message lands after what the program already printed.
void ConsoleLine(const Text& text) {
    FlushPendingOutput();
    Host.ConsoleWriteLine(text);
}

} // namespace

void OpenAutosaveWindow(int crunch, int append) {
    if (!WindowExists(WindowAutosave))
        return;
    AutosaveCrunch = crunch;
    AutosaveAppend = append;
    Text hint = u"Paste or type the program, then Save (F1). Save and Run = F2, Cancel = Esc.";
    if (crunch)
        hint += u"  CRUNCH: comments and blank lines are taken out.";
    if (append)
        hint += u"  APPEND: added to the end of the program.";
    SetGadgetText(GadgetAutosaveHint, hint);
    SetGadgetText(GadgetAutosaveText, Text());
    HideWindow(WindowAutosave, false);
    ActivateWindow(WindowAutosave);
    SetActiveGadget(GadgetAutosaveText);
}

void FinishAutosave(int mode) {
    if (!WindowExists(WindowAutosave) || !IsWindowShown(WindowAutosave))
        return;
    HideWindow(WindowAutosave, true);
    if (WindowExists(WindowMain))
        ActivateWindow(WindowMain);
    // Cancelling returns before the run is stopped, so a running program carries on.
    if (mode == 0) {
        ConsoleLine(u"AUTOSAVE cancelled: program memory unchanged");
        return;
    }
    Text text = LineEndsToLf(GetGadgetText(GadgetAutosaveText));
    if (AutosaveCrunch)
        text = CrunchProgramText(text);
    if (RunState != kStopped) {
        FlushPendingOutput();
        Host.MarkExecutingLine(0);
        EndRun(u"Stopped");
    }
    if (AutosaveAppend) {
        // The added newline keeps the first pasted line off the last existing one: "END" plus
        // "PRINT 1" would otherwise become "ENDPRINT 1".
        Text program = EditorGetAllText();
        if (!program.empty() && program.back() != u'\n')
            program += u'\n';
        program += text;
        SetEditorText(WithCrlf(program));
        ProgramModified = EditorGetAllText() != LoadedProgramText ? 1 : 0;
        UpdateMainTitle();
        DetectUsedModules();
    } else {
        if (!LoadProgramText(text, Text())) {
            ConsoleLine(u"AUTOSAVE cancelled: program memory unchanged");
            return;
        }
        ClearProgramState();
    }
    // Measured on the whole editor text, so after an append the size includes the earlier program.
    const Text size = DecimalText(Utf8SizeWithCrlf(EditorGetAllText()));
    ConsoleLine(u"Saved " + size + u" bytes");
    Host.LogActivity(u"AUTOSAVE (" + size + u" bytes)");
    // The restart is only queued here, with an empty command line; mode 1 prescans instead.
    if (mode == 2) {
        PendingAction = kActionRestartRun;
        PendingActionArg = 0;
        NextRunCommandLine.clear();
    } else {
        PrescanEditorProgram();
    }
}

} // namespace tav

// The code editor gadget on the headless toolkit, for the editor's tests: a fresh start
// and the editor window, called from each fixture's SetUp around what it adds.
#pragma once
#include "core/ids.h"
#include "core/run_state.h"
#include "core/settings_record.h"
#include "editor/code_editor.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/status_bar.h"

namespace tav::test {

// The toolkit, the settings and the status bar fresh, no program running or paused.
inline void ResetForEditorTest() {
    HeadlessResetUi();
    ResetSettings(Settings);
    ResetStatusBar();
    RunState = kStopped;
    Paused = 0;
}

// The main window at (x, y) holding the code editor, set up with the keywords.
inline void OpenCodeEditor(int x = 0, int y = 0) {
    OpenWindow(WindowMain, x, y, 900, 700, u"Tavrino", WindowTitleBar);
    CreateGadget(GadgetKind::CodeEditor, GadgetCodeEditor, GadgetParent(WindowMain), 0, 0, 800,
                 600);
    SetupEditor();
    SetEditorKeywords();
}

} // namespace tav::test

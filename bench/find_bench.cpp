// Times Find Next through a 10,000-line program and Replace All of its 10,000 matches
// (one undo action), in the headless code editor.
#include <chrono>
#include <cstdio>

#include "core/ids.h"
#include "editor/code_editor.h"
#include "editor/find_replace.h"
#include "platform/ui/ui.h"
#include "shell/settings.h"
#include "shell/status_bar.h"

using namespace tav;

namespace {

// Fills a headless editor with kLines equal lines holding one match each, then sets the Find
// window's gadgets, which steer FindNext and FindReplaceAll. The line count is thus also the
// number of matches expected.
constexpr int kLines = 10000;

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main() {
    ResetSettings(Settings);
    OpenWindow(WindowMain, 0, 0, 900, 700, u"Tavrino", WindowTitleBar);
    CreateGadget(GadgetKind::CodeEditor, GadgetCodeEditor, GadgetParent(WindowMain), 0, 0, 800,
                 600);
    SetupEditor();
    SetEditorKeywords();
    Text program;
    for (int i = 0; i < kLines; ++i)
        program += u"  total = total + value(i) ' add it\n";
    SetEditorText(program);

    OpenFindReplaceWindow();
    SetGadgetText(GadgetFindText, u"value");
    SetGadgetState(GadgetFindSkipComments, 1);
    // Wrapping must be off: the loop below ends when FindNext fails after the last match, and with
    // wrapping it would start over.
    SetGadgetState(GadgetFindAutoWrap, 0);
    SciGotoPos(GadgetCodeEditor, 0);
    auto start = std::chrono::steady_clock::now();
    int found = 0;
    while (FindNext(0))
        ++found;
    const double findMs = Ms(std::chrono::steady_clock::now() - start);
    std::printf("Find Next through %d matches: %.1f ms (%.2f us each)\n", found, findMs,
                1000.0 * findMs / std::max(found, 1));

    SetGadgetState(GadgetReplaceWith, 1);
    // The new word contains the old one, so a replacement that searched its own output would match
    // again.
    SetGadgetText(GadgetReplaceText, u"values");
    start = std::chrono::steady_clock::now();
    FindReplaceAll();
    const double replaceMs = Ms(std::chrono::steady_clock::now() - start);
    std::printf("%s in %.1f ms; target under 1000 ms\n", TextToUtf8(StatusText()).c_str(),
                replaceMs);
    SciUndo(GadgetCodeEditor);
    // A single SciUndo was called, so the texts agree only if all replacements form one undo step.
    const bool undone = EditorGetAllText() == program;
    std::printf("one Undo restores the text: %s\n", undone ? "yes" : "no");
    // The find time is printed but does not affect the exit code.
    return found == kLines && replaceMs < 1000.0 && undone ? 0 : 1;
}

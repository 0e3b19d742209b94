/*
 * Brings the shared editor state back to its defaults with nothing running, then builds a fresh
 * editor on it, and runs a small event loop for the tests. In that loop only the listed event
 * kinds reach HandleEvent; the others are taken off and dropped.
 */
#include "editor_window.h"

#include <algorithm>

#include "core/clock.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "editor/code_editor.h"
#include "shell/event_dispatch.h"
#include "shell/settings.h"

namespace tav {

bool OpenEditorWindow(int window, int x, int y, int width, int height, const Text& title,
                      int editorWidth, int editorHeight) {
    ResetSettings(Settings);
    RunState = kStopped;
    Paused = 0;
    // The gadget number is fixed, so an editor left by an earlier test goes before the number is
    // used again.
    if (GadgetExists(GadgetCodeEditor))
        FreeGadget(GadgetCodeEditor);
    if (OpenWindow(window, x, y, width, height, title, WindowTitleBar) != window)
        return false;
    if (CreateGadget(GadgetKind::CodeEditor, GadgetCodeEditor, GadgetParent(window), 0, 0,
                     editorWidth, editorHeight) != GadgetCodeEditor)
        return false;
    SetupEditor();
    return true;
}

void PumpEvents(int ms, std::initializer_list<EventKind> handled) {
    const int64_t end = NowMs() + ms;
    while (NowMs() < end) {
        WindowEvent e = WaitWindowEvent(10);
        if (std::find(handled.begin(), handled.end(), e.Kind) != handled.end())
            HandleEvent(e);
    }
}

bool PumpEventsUntil(const std::function<bool()>& done, std::initializer_list<EventKind> handled,
                     int ms) {
    const int64_t end = NowMs() + ms;
    for (;;) {
        // Asked before the deadline on each pass, so a state reached during the last wait still
        // counts.
        if (done())
            return true;
        if (NowMs() >= end)
            return false;
        WindowEvent e = WaitWindowEvent(10);
        if (std::find(handled.begin(), handled.end(), e.Kind) != handled.end())
            HandleEvent(e);
    }
}

} // namespace tav

// A code editor in a window of its own, as the editor's GUI tests use it (the settings
// reset, no program running, the editor gadget made afresh and set up), and waiting on
// the window events.
#pragma once
#include <functional>
#include <initializer_list>

#include "core/text.h"
#include "platform/ui/ui.h"

namespace tav {

// Opens window at (x, y) with the code editor gadget of width x height in it and sets the
// editor up; false when the window or the gadget could not be made.
bool OpenEditorWindow(int window, int x, int y, int width, int height, const Text& title,
                      int editorWidth, int editorHeight);

// The bound of a test's wait for a state: far more than a loaded machine needs, since the
// wait ends as soon as the state holds (only a failing check waits this long).
inline constexpr int kGenerousWaitMs = 30000;

// Waits ms milliseconds on the window events, handing those of the kinds given to
// HandleEvent as the main loop would. A pump only: a check waits with PumpEventsUntil.
void PumpEvents(int ms, std::initializer_list<EventKind> handled);
// Waits on the window events as PumpEvents does until done() holds; false when it did not
// within ms. done() is asked first, so a state that holds already costs no wait.
bool PumpEventsUntil(const std::function<bool()>& done, std::initializer_list<EventKind> handled,
                     int ms = kGenerousWaitMs);

} // namespace tav

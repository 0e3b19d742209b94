// A code editor in a window of its own, as the editor's GUI tests use it (the settings
// reset, no program running, the editor gadget made afresh and set up), and waiting on
// the window events.
#pragma once
#include <initializer_list>

#include "core/text.h"
#include "platform/ui/ui.h"

namespace tav {

// Opens window at (x, y) with the code editor gadget of width x height in it and sets the
// editor up; false when the window or the gadget could not be made.
bool OpenEditorWindow(int window, int x, int y, int width, int height, const Text& title,
                      int editorWidth, int editorHeight);

// Waits ms milliseconds on the window events, handing those of the kinds given to
// HandleEvent as the main loop would.
void PumpEvents(int ms, std::initializer_list<EventKind> handled);

} // namespace tav

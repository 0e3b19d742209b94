// The two toolbars: toolbar 0 on the main window (file, check, deploy and run control) and
// toolbar 1 on the console (console actions). A button sends the menu event of its id.
#pragma once
#include "core/text.h"
#include "platform/ui/image.h"

namespace tav {

// The state last given to the console's Copy Selected button (116): -1 is neither state, so
// the first update always applies.
inline int CopySelectedEnabled = -1;

// A button's picture (24 x 24, white background, the id's shapes; plain white for an id
// without shapes).
Image DrawToolbarIcon(int id);

// Adds a button with its picture, text and tooltip to a toolbar (mode 0 normal, 1 a
// toggle that stays pressed). The picture is drawn when the toolbar is shown (a white
// picture stands in should it come out empty).
void AddToolbarButton(int id, const Text& text, const Text& tooltip, int mode, int toolbar);

// Replaces one button's text in place.
void SendToolbarButtonText(int toolbar, int id, const Text& text);
// Keeps the button as wide as widestText needs, then shows text. 0 on success, 1 when the
// width could not be fixed (the button stays sized to its text).
int FixToolbarButtonWidth(int toolbar, int id, const Text& widestText, const Text& text);

// Toolbar 0 on window 0 and toolbar 1 on window 1 with their buttons.
void BuildMainToolbar();
void BuildConsoleToolbar();

// Enables the run-control buttons of toolbar 0 and their menu items by the run state
// (running: the run state is not 0; paused: running with Paused set), and shows Break or
// Continue on button and menu item 109 (the toolbar keeps its width).
void ApplyRunButtonStates(int running, int paused);

// The run buttons of the toolbar and their menu items follow the run state, and the
// code editor is read-only while a program runs unpaused.
void UpdateRunButtons();

// Timer 1, while the console is shown: button 116 is enabled exactly while console text is
// selected; changed only when the selection state changes (CopySelectedEnabled).
void UpdateCopySelectedButton();
// The same with the selection state given (1 when console text is selected).
void UpdateCopySelectedButton(int textSelected);

} // namespace tav

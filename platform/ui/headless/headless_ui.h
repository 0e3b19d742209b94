// Extra calls of the headless toolkit back end for tests: the world outside the program
// (mouse, monitors, user drags) and a look at what was shown.
#pragma once
#include "platform/ui/ui.h"

#include <vector>

namespace tav {

// Closes every window, frees menus, toolbars, fonts and timers and empties the event queue
// and the clipboard, so a test starts clean.
void HeadlessResetUi();
void HeadlessSetMouse(int screenX, int screenY, bool leftButtonDown);
void HeadlessSetMouseButtons(bool left, bool right, bool middle);
void HeadlessSetMonitors(const std::vector<UiRect>& monitors);
// The gadget the user is dragging in (-1: none), for GadgetHasMouseCapture.
void HeadlessSetMouseCapture(int gadget);
// The last pop-up menu shown with DisplayPopupMenu, and its window (-1 when none).
int HeadlessLastPopupMenu();
int HeadlessLastPopupWindow();
// One line per requester shown: kind, ": ", title (and the answer given).
const std::vector<Text>& HeadlessRequesterLog();
// The menu as text: one line per item, indented by two blanks per level; "-" a separator;
// items as "id text", with " [x]" when checked and " [disabled]" when disabled.
Text HeadlessMenuDump(int menu);
// The folder ShowFolderInFileManager was last asked to show ("" when none).
Text HeadlessLastFolderShown();
// A web view's page as the browser engine would get it: the tavrino: address it is served
// under ("" before the first page), and what a request for an address gets (the document
// of the page served there, nothing for any other address).
Text HeadlessWebViewAddress(int gadget);
Text HeadlessWebViewRequest(const Text& address);

} // namespace tav

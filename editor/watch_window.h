// The Watch window (window 32): expressions the user watches while the program runs or is
// paused, each with its current value and type, worked out without changing what the
// program sees. The list is kept in the settings (WatchList).
#pragma once
#include "core/text.h"

namespace tav {

inline int WatchWindowShown = 0;

// show 1 builds the window on first use and shows it; 0 hides it.
void ShowWatchWindow(int show);
void LayoutWatchWindow();
void AddWatch(const Text& text);
// The editor's selection on one line, or the word at the caret (context menu Add Watch).
void AddWatchFromSelection();
void RemoveWatch();
void RefreshWatchWindow();
// The value text of an expression; type gets "Number", "String" or "" (not worked out).
Text EvaluateWatchExpression(const Text& expression, Text& type);

} // namespace tav

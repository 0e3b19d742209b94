// The program scan that tells which simulated modules a program needs, the opening of
// their windows when a program is loaded, the Modules dialog (window 31) and the Window
// menu's module items.
#pragma once
#include <string_view>

#include "core/ids.h"

namespace tav {

// Set by the last scan, one flag per module (1 to 12); entry 0 unused.
inline int ModuleUsed[ModuleCount + 1] = {};

// 1 when word occurs in text with no name character (letter, digit, "_" or ".") just
// before or after it; case-sensitive (callers pass upper-cased text and words).
int ContainsWholeWord(std::u16string_view text, std::u16string_view word);
// The words of a program's text (comments left out) that need each module: sets
// ModuleUsed for the text. Module 9 (WiFi Sim) counts only when webMite is set.
void ScanUsedModules(std::u16string_view programText, bool webMite);
// Scans the code editor's program, then rebuilds the menu bar when the module key
// changed (or there is no menu bar yet).
void DetectUsedModules();
// The console when the program prints or reads keys, and, with Open Used Modules On Load,
// the windows of the modules the last scan found that are not shown yet.
void OpenUsedModuleWindows();
// Before a run: both of the above, so a program typed in (or pasted, or dropped) runs with
// the same windows shown as when it was opened from a file.
void ShowWindowsForRun();
// After a board is chosen: both of the above.
void DetectAndOpenUsedModules();
// Window > Modules...: window 31 with a box per module at the mouse.
void OpenModulesDialog();
// A module item of the Window menu: hides the module's window when shown, else shows it
// and brings it forward.
void ToggleModuleWindow(int module, int window);

} // namespace tav

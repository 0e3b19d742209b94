// The AUTOSAVE window (window 11): the user pastes or types a program into it, then
// Save (F1), Save and Run (F2) or Cancel (Esc) takes it into program memory or not.
#pragma once

namespace tav {

inline int AutosaveCrunch = 0; // the open window's options
inline int AutosaveAppend = 0;

// Shows the window with an empty paste area and the hint for the options.
void OpenAutosaveWindow(int crunch, int append);
// mode 0 cancel, 1 save, 2 save and run; nothing when the window is not open.
void FinishAutosave(int mode);

} // namespace tav

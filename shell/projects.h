// Projects: a folder on the PC that holds an MMBasic program together with its own drive
// A: folder. Opening one points drive A: at the project's folder for it (by default
// "Drive A" inside the project folder) and, when asked, opens its main program; closing
// it gives drive A: back to the user's own folder.
//
// The project file lies in the project folder and is named after it (Arm/Arm.tavproj).
// It has the settings file's form, with one group Project: Name, Main (the main program,
// relative to the project folder) and DriveA (relative to the project folder unless
// absolute; missing or empty means "Drive A").
//
// The open project's file path is Settings.Program.ProjectFilePath (settings key
// Options/Project): the menu bar shows it and the settings file keeps it as it stands.
#pragma once
#include "core/text.h"

namespace tav {

// The folder of the open project file with a trailing "/"; "" when none is open.
Text ProjectFolder();
// The part of path after ProjectFolder when path lies in it (compared in lower case);
// "" when no project is open or path lies elsewhere.
Text PathRelativeToProject(const Text &path);
// Stores the program in the editor as the project's Main, when it lies in the project
// folder. A project file that is gone or cannot be written is skipped silently.
void SaveProjectMainFile();
// 1 when the project file exists and was opened, 0 when it does not exist (nothing
// changes then). loadMain 1 also opens the project's main program.
int OpenProject(const Text &path, int loadMain);
// Project > Open Project..., Project > New Project..., Project > Close Project.
void OpenProjectDialog();
void NewProject();
void CloseProject();

// The start-up step: reopens the project of the settings without its main program;
// when it is gone, the menu bar is built again without it.
void ReopenProjectAtStart();

} // namespace tav

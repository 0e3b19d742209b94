// The program file in the code editor: its path and whether the editor's text changed
// since it was loaded or saved. The program-file commands (open, save, reload, recent
// files, the title) keep these up to date; until they are built, the dispatcher marks
// the program modified when the user edits the code editor, so closing asks first.
#pragma once
#include "core/text.h"

namespace tav {

inline Text CurrentProgramFile;  // full path; empty = untitled
inline int ProgramModified = 0;  // 1 when the editor text differs from LoadedProgramText
inline Text LoadedProgramText;   // the editor text as last loaded or saved (LF line ends)
inline Text LoadedFileStamp;     // the file's size and date when last loaded or saved

} // namespace tav

// The code editor's program file forgotten between tests in one process: a start of
// Tavrino keeps whatever file an earlier test opened or saved (and its watch then asks
// about that file once the earlier test's folder is gone).
#pragma once
#include "shell/program_file.h"

namespace tav::test {

inline void ForgetProgramFile() {
    CurrentProgramFile.clear();
    ProgramModified = 0;
    LoadedProgramText.clear();
    LoadedFileStamp.clear();
}

} // namespace tav::test

// The commands that act on the program as a whole: NEW, LIST, SAVE, LOAD, RUN, CHAIN,
// EDIT, AUTOSAVE, UPDATE FIRMWARE, CPU and OPTION LIST, and the crunching of program
// text. The program in memory is the code editor's text: saving writes it, loading
// replaces it through the host. Commands that replace or restart the program only set
// the pending action, so the change happens once the current statement has unwound.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/text.h"

namespace tav {

// The statement handler for NEW, LIST, SAVE, LOAD, RUN, CHAIN, EDIT, AUTOSAVE, UPDATE
// and CPU: keyword (any case) first, then the text after it.
void CmdProgram(std::u16string_view keyword, std::u16string_view rest);
// OPTION LIST, the cursor after LIST: the board line and the options that are set.
void CmdOptionList();
// Each line's TABs made blanks, comments, REM lines and empty lines dropped, runs of
// blanks outside strings made one; every kept line ends with LF.
Text CrunchProgramText(std::u16string_view text);

// ".bas" added when needed (fullName), the PC path made (pcPath) and the file read.
// False with an error raised when the name cannot be used or the file cannot be read
// ("File not found: " + fullName).
bool ReadProgramFile(std::u16string_view name, Text& fullName, Text& pcPath, Text& text);

// from's bytes onto to, unchanged, through a temporary file and a rename; false when
// from cannot be read or to cannot be written (to is then as it was).
bool CopyFileBytes(const Text& from, const Text& to);

// Decimal text of n.
Text DecimalText(int64_t n);

} // namespace tav

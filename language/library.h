// The LIBRARY: a second program kept in flash (library.bas in the flash folder) whose
// lines the loader puts in front of every program. LibraryText itself lives with the
// statement table (interpreter/program_table.h).
#pragma once
#include <string_view>

namespace tav {

// LIBRARY SAVE | DELETE | LIST [ALL] [#f] | LOAD f$ [, f$ ...] | DISK SAVE f$ | DISK LOAD f$
void CmdLibrary(std::u16string_view rest);
// library.bas made to match LibraryText (deleted when it is empty); "Cannot write the
// library" raised when it cannot be written.
void SaveLibraryFile();

} // namespace tav

// VAR SAVE, VAR RESTORE and VAR CLEAR: chosen variables kept in savedvars.txt in the
// flash folder, which outlives runs, resets and restarts until VAR CLEAR or until a new
// program comes into the editor.
//
// One line per saved variable entry, ended by CR LF: the variable key, then TAB and the
// is-string flag, the is-integer flag, the number of dimensions, the two upper bounds,
// the 64 bits of the number in hexadecimal and the text as four hexadecimal digits per
// character, every field followed by TAB.
#pragma once
#include <map>
#include <string_view>

#include "core/text.h"

namespace tav {

using SavedVariableMap = std::map<Text, Text>; // key -> the fields after it

// VAR SAVE var [, var ...] | VAR RESTORE | VAR CLEAR
void CmdVar(std::u16string_view rest);
// Empties map, then fills it from savedvars.txt (a missing file gives none).
void ReadSavedVariables(SavedVariableMap& map);
// Writes map to savedvars.txt; 0 with an error raised when it is too big or cannot be
// written.
int SavedVariablesFile(const SavedVariableMap& map);
// The text of a string field: four hexadecimal digits per character.
Text HexToText(std::u16string_view hex);
// Deletes savedvars.txt when it exists.
void DeleteSavedVariables();

} // namespace tav

// The Variables view (list gadget 8 of the main window): one row for every variable,
// array, element, structure and member that the interpreter's call levels hold, with its
// type, value, pin and scope; a double click on a row changes the value.
#pragma once
#include <vector>

#include "core/text.h"

namespace tav {

// Each row's name, "|" and scope, joined with CR: tells whether the set of rows is the
// same as at the last refresh, so only changed cells need new text.
inline Text VariablesListKeys;

// Every text followed by CR.
Text JoinWithCR(const std::vector<Text>& texts);
// Brings the Break On selectors and the Variables view up to date with the call levels.
void RefreshVariablesWindow();
// Asks for a new value of the selected row's variable and stores it.
void EditVariableValue();

} // namespace tav

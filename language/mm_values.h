// The read-only MM. names (MM.VER, MM.DEVICE$, MM.HRES ...) and MM.INFO( ) / MM.INFO$( ):
// what a program can ask about the simulated board, its options, drives and the run.
// The values belong to the parts that produce them; this file only reads them.
#pragma once
#include "core/text.h"
#include "core/value.h"

#include <string_view>

namespace tav {

constexpr double kFirmwareVersion = 7.0; // MM.VER and MM.INFO(VERSION)

// The value SAVE PERSISTENT stored: kept until Tavrino closes (MM.PERSISTENT).
inline int64_t PersistentValue = 0;

// name (upper case with its suffix, e.g. "MM.VER"): 1 with result filled when it is one
// of the MM. values (all but MM.ERRNO, MM.ERRMSG$ and MM.I2C, which the operand parser
// answers itself); 0 with result untouched otherwise. Nothing after the name is read.
int FuncMmValue(std::u16string_view name, Value& result);
// MM.INFO( item ) and MM.INFO$( item ): the cursor after the name. The item decides
// whether the result is a number or a string, whichever name was used.
void FuncMmInfo(Value& result);

} // namespace tav

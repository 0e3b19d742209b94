// Help > What works... (window 19): what the simulator runs. The statement and function
// lists come from the interpreter's own tables, so they always match what it accepts.
#pragma once
#include "core/text.h"

namespace tav {

// The whole text; every line ends with CR LF.
Text BuildWhatWorksText();
// Builds window 19 when it does not exist, puts the text in it, shows and activates it.
void ShowWhatWorks();

} // namespace tav

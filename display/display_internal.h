// Between the display's own files: the Display window's parts that panel changes touch, and
// the notices the display gives outside a running program.
#pragma once
#include "core/text.h"

namespace tav {

// Sets the panel and orientation choosers (gadgets 278, 279) to the current panel.
void SyncDisplayChoosers();
// A message box titled "Tavrino - Display" (the CS pin list's faults).
void ShowDisplayMessage(const Text& message);
void ShowDisplayStatus(const Text& message);
void LogDisplayActivity(const Text& message);

} // namespace tav

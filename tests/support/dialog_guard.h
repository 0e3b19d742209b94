// No message dialog in a test waits for a person: one shown while the test has no hook
// of its own to answer it fails the test and is closed as the close box would close it.
#pragma once
#include <vector>

#include "core/text.h"

namespace tav::test {

// Puts the guard back as the dialog hook (every test starts with it; a test that sets a
// hook of its own and wants it gone again calls this in place of an empty hook).
void InstallDialogGuard();
// For a test that expects dialogs: each one shown is noted in seen ("title: text") and
// closed as the close box would close it.
void CloseDialogsNoting(std::vector<Text> &seen);

} // namespace tav::test

// The shell's side of the host interface (core/host.h): fills every entry with the real
// console, status bar, message dialog, event dispatcher, code editor, checker and
// debugger. Start-up calls it first; so do basrun and the test programs.
#pragma once

namespace tav {

void InstallShellHost();

} // namespace tav

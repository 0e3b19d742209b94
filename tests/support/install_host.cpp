// Every test program runs the engine with the shell's real host services, as Tavrino
// and basrun do after start-up, so a test that never starts Tavrino still sees console
// output, status texts and dialogs.
#include "shell/host_services.h"

namespace {
const bool HostInstalled = (tav::InstallShellHost(), true);
} // namespace

// Check and Deploy: puts the program of the code editor onto a real board and starts it,
// one step after another in the deploy window (window 18), every byte in the log.
#pragma once
#include <string>

#include "core/text.h"

namespace tav {

// Shows (1) or hides (0) the deploy window; showing refreshes the board line and ports.
void ShowDeployWindow(int show);
// Command 198 (F2): shows the window and deploys at once to a remembered port that is
// plugged in.
void StartDeployFromMenu();
void CheckAndDeploy();
void SetDeployBusy(int busy);
void ResetDeploySteps();
void ListComPorts();
// The editor's text with LF line ends and no trailing line end.
std::string DeployProgramText();
} // namespace tav

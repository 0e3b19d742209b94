/*
 * Types a program into the board's AUTOSAVE command line by line, ends it with Ctrl+Z and returns
 * 1 if the prompt comes back without an error, otherwise 0.
 */
#include "core/text.h"
#include "deploy/serial_link.h"
#include "deploy/transfers.h"
#include "shell/settings.h"

namespace tav {

int SendByAutosave(const std::string &text, bool crunch) {
    std::vector<std::string> lines;
    size_t pos = 0;
    for (;;) {
        size_t lf = text.find('\n', pos);
        lines.push_back(text.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos));
        if (lf == std::string::npos)
            break;
        pos = lf + 1;
    }
    ResetDeployLogBudget();
    Deploy.PicoReceivedText.clear();
    SendDeployText(crunch ? "AUTOSAVE CRUNCH\r" : "AUTOSAVE\r", "");
    DeployWait(400);
    // Checked before the first program line goes out: if the command was refused, the lines would
    // be typed at the prompt.
    if (UpperString(CleanPicoText(Deploy.PicoReceivedText)).find("ERROR") != std::string::npos)
        return 0;
    size_t total = lines.size();
    for (size_t i = 1; i <= total; ++i) {
        SendDeployText(lines[i - 1] + "\r", "");
        DeployWait(Settings.Deploy.DeployLineDelay);
        if (DeployStopped()) {
            SendDeployText("\x03", "");
            return 0;
        }
        if (i % 10 == 0)
            SetDeployStep(3, "AUTOSAVE line " + std::to_string(i) + " of " + std::to_string(total));
    }
    // Clearing here limits the last search to what arrives from now on; an echoed program line
    // such as ON ERROR SKIP would otherwise count as a failure.
    Deploy.PicoReceivedText.clear();
    SendDeployText("\x1A", "<1A> (Ctrl+Z: end of AUTOSAVE)");
    if (!WaitForPicoPrompt(8000))
        return 0;
    return UpperString(CleanPicoText(Deploy.PicoReceivedText)).find("ERROR") == std::string::npos ? 1 : 0;
}

} // namespace tav

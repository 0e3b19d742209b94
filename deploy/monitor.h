// The console as a small terminal on a real board: what the board prints is shown in the
// console (control sequences filtered), and what the user types goes to the board key by
// key. Check and Deploy lends the port away from it and hands it an open port after RUN.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/serial/serial_port.h"

namespace tav {

struct PicoTerminalState {
    bool MonitoringRealPico = false;
    SerialPort MonitorPort; // open port; closed when none
    std::string MonitorPortName;
    std::vector<uint8_t> MonitorReadBuffer;
    Text PicoTerminalLine;  // the board's current, incomplete line
    bool PicoTerminalLineShown = false;
    bool PicoTerminalCrPending = false;
    int PicoTerminalEscState = 0; // 0 text, 1 after ESC, 2 inside ESC "["
    std::string PicoTerminalEscParams;
};

extern PicoTerminalState PicoTerminal;

// handle: an open port handed over by Check and Deploy, or a closed one (opens DeployPort).
int StartRealPicoMonitor(SerialPort handle);
void StopRealPicoMonitor(const std::string &reason);
void PollRealPicoMonitor();
// The monitor carries bytes, not UTF-8: each byte (0 to 255) is one character of that code
// both ways, whatever the rest of the link to the board does.
void SendToRealPico(const std::string &bytes);
void PicoTerminalFilter(const std::string &bytes);
void ShowPicoTerminalLine();
void CommitPicoTerminalLine();
void SetMonitorShortcuts(bool on);
void UpdateConsoleTitle();

// The monitor's share of event dispatch: the console's input box, its keys and the check
// box. Returns true when the event was the monitor's.
bool MonitorHandleMenu(int menuId);
void MonitorInputChanged();
void MonitorCheckBoxChanged();

} // namespace tav

// The web server's WEB sub-commands: WEB TCP INTERRUPT | READ | SEND | CLOSE and WEB
// TRANSMIT PAGE | FILE | CODE.
#include "core/parse_state.h"
#include "wifi/wifi.h"

namespace tav {

void CmdWebTcpServer() {
    RaiseError(u"That WEB command is not simulated yet");
}

void CmdWebTransmit() {
    RaiseError(u"That WEB command is not simulated yet");
}

void ResetWebServerRunState() {}

} // namespace tav

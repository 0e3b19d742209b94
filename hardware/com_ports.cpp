/*
 * Carries text between a running program and the Serial Terminal window. Program output collects
 * in ComTransmitText until a line end completes it, then becomes a log row; FlushComOutput logs
 * what is left without one. Text typed by the user goes the other way, into ComReceiveText, but
 * only while ComOwnerFile shows the port as open. The remaining procedures show, lay out and reset
 * this state, and do nothing to gadgets or windows that do not exist.
 */
#include "hardware/com_ports.h"

#include "core/host.h"
#include "core/ids.h"
#include "hardware/hardware.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <string>

namespace tav {

namespace {

bool ValidPort(int port) { return port >= 1 && port <= kComPortCount; }

Text PortName(int port) { return u"COM" + DecimalText(port); }

const bool kSerialTerminalRegistered = [] {
    ModuleShowProcedure[ModuleSerialTerminal] = ShowSerialTerminalWindow;
    return true;
}();

} // namespace

void ComPortWrite(int port, std::u16string_view text) {
    if (!ValidPort(port))
        return;
    Text& buffer = ComTransmitText[port];
    buffer += text;
    size_t from = 0;
    for (;;) {
        const size_t cr = buffer.find(u'\r', from);
        const size_t lf = buffer.find(u'\n', from);
        // A mark that is not found counts as the largest value, so the minimum is the nearer line
        // end, or npos when neither is left.
        const size_t end = std::min(cr, lf);
        if (end == Text::npos)
            break;
        SerialTerminalLog(port, u">", std::u16string_view(buffer).substr(from, end - from));
        // Steps over CR LF as one line end. For "AB", CR, LF, "C" the end is at 2, "AB" is logged,
        // from becomes 4 and "C" waits for the next call.
        from = end + (end == cr && lf == cr + 1 ? 2 : 1);
    }
    buffer.erase(0, from);
}

void FlushComOutput(int port) {
    if (!ValidPort(port) || ComTransmitText[port].empty())
        return;
    SerialTerminalLog(port, u">", ComTransmitText[port]);
    ComTransmitText[port].clear();
}

void SerialTerminalLog(int port, std::u16string_view mark, std::u16string_view text) {
    if (!GadgetExists(GadgetSerialLog))
        return;
    AddGadgetItem(GadgetSerialLog, -1, PortName(port) + u" " + Text(mark) + u" " + Text(text));
    // Rows leave from the top, so the log keeps the newest ones.
    while (CountGadgetItems(GadgetSerialLog) > kSerialTerminalRows)
        RemoveGadgetItem(GadgetSerialLog, 0);
    ScrollTextToEnd(GadgetSerialLog);
}

void SerialTerminalSend() {
    if (!GadgetExists(GadgetSerialSendText))
        return;
    // Any state other than 1, the second entry, means COM1.
    const int port = GetGadgetState(GadgetSerialPort) == 1 ? 2 : 1;
    Text text = GetGadgetText(GadgetSerialSendText);
    if (GadgetExists(GadgetSerialAddCr) && GetGadgetState(GadgetSerialAddCr))
        text += u'\r';
    // Tested after the CR is added, so an empty box with "Add CR" ticked still sends a lone CR.
    if (text.empty())
        return;
    if (ComOwnerFile[port]) {
        ComReceiveText[port] += text;
        // The program receives the CR; only the logged copy drops it.
        Text shown;
        for (char16_t c : text)
            if (c != u'\r')
                shown += c;
        SerialTerminalLog(port, u"<", shown);
    } else {
        SerialTerminalLog(port, u"*", u"not open in the program - nothing received");
    }
    SetGadgetText(GadgetSerialSendText, Text());
    SetActiveGadget(GadgetSerialSendText);
}

void ShowSerialTerminalWindow(int show) {
    if (!WindowExists(WindowSerialTerminal))
        return;
    SerialTerminalShown = show ? 1 : 0;
    if (show) {
        if (GetWindowState(WindowSerialTerminal) == WindowState::Minimized)
            SetWindowState(WindowSerialTerminal, WindowState::Normal);
        HideWindow(WindowSerialTerminal, false, false);
    } else {
        HideWindow(WindowSerialTerminal, true);
    }
    Host.UpdateMenuChecks();
}

void LayoutSerialTerminalWindow() {
    if (!WindowExists(WindowSerialTerminal))
        return;
    const int w = WindowWidth(WindowSerialTerminal);
    const int h = WindowHeight(WindowSerialTerminal);
    ResizeGadget(GadgetSerialOnTop, 6, 4, 122, 22);
    ResizeGadget(GadgetSerialFont, 132, 3, 80, 24);
    // Takes 30 pixels off for the top row and 34 for the bottom one: a height of 300 leaves 236
    // for the log. The minimum of 20 keeps its height positive in a very small window.
    ResizeGadget(GadgetSerialLog, 0, 30, w, std::max(h - 34 - 30, 20));
    const int y = h - 29;
    ResizeGadget(GadgetSerialPort, 4, y, 70, 26);
    ResizeGadget(GadgetSerialSendText, 78, y, std::max(w - 288 - 78, 40), 26);
    ResizeGadget(GadgetSerialAddCr, w - 206, y + 3, 70, 20);
    ResizeGadget(GadgetSerialSend, w - 132, y, 62, 26);
    ResizeGadget(GadgetSerialClear, w - 66, y, 62, 26);
}

// ComOwnerFile is not touched here, nor are the rows already in the log.
void ResetComPorts() {
    for (int port = 1; port <= kComPortCount; ++port) {
        ComReceiveText[port].clear();
        ComTransmitText[port].clear();
    }
    GpsComPort = 0;
    GpsTimeZone = 0;
}

} // namespace tav

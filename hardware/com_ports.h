// The board's serial ports COM1 and COM2 as a program sees them: no real serial port is
// touched. What the program prints to a port is shown in the Serial Terminal window (4),
// one row per line; what the user sends from that window waits in the port's receive
// text until INPUT #, LINE INPUT #, INPUT$ or EOF read it. The terminal keeps one log
// for both ports; each row names the port and the direction.
//
// The file layer (language/file_numbers.h) opens and closes the ports under BASIC file
// numbers and reads the receive text; everything else here is the window's side.
#pragma once
#include "core/text.h"

namespace tav {

constexpr int kComPortCount = 2;       // COM1 and COM2
constexpr int kSerialTerminalRows = 2000; // the log's limit; the oldest rows go first

// Indexed by the port number, 1 or 2 (entry 0 unused).
inline int ComOwnerFile[kComPortCount + 1] = {};  // file number holding the port, 0 closed
inline Text ComReceiveText[kComPortCount + 1];    // sent by the terminal, not read yet
inline Text ComTransmitText[kComPortCount + 1];   // printed, waiting for its line end

// The port opened AS GPS (0 none) and the time zone given with it, in hours.
inline int GpsComPort = 0;
inline double GpsTimeZone = 0;
// Shows the GPS port's state in the GPS window when that window exists; the GPS
// window's owner points this at its own procedure.
inline void (*RefreshGpsStatus)() = [] {};
// Moves the simulated receiver along its track to the present moment before its place
// is read (STAR); the GPS receiver's owner points this at its own procedure.
inline void (*AdvanceGpsPosition)() = [] {};

// Adds text printed to the port to its output and logs each complete line with ">":
// CR, LF and CR LF each end one line.
void ComPortWrite(int port, std::u16string_view text);
// Logs the port's unfinished output line (when there is one) and empties it.
void FlushComOutput(int port);
// One log row: "COM" + port + " " + mark + " " + text; at most kSerialTerminalRows.
void SerialTerminalLog(int port, std::u16string_view mark, std::u16string_view text);
// The window's Send button and its Enter key: the input box's text (with a CR when "Add
// CR" is ticked) goes to the chosen port's receive text when the program has the port
// open, else a "not open" notice is logged.
void SerialTerminalSend();
// Empties both ports' texts and forgets the GPS port: the state at the start of a run.
void ResetComPorts();

// The Serial Terminal window (4): 1 while shown.
inline int SerialTerminalShown = 0;
// 1 shows the window (restored when minimised, without taking the focus), 0 hides it;
// keeps SerialTerminalShown and the menus' ticks. Nothing when the window does not exist.
void ShowSerialTerminalWindow(int show);
// Places the window's gadgets for its size: the log fills the middle, the port, the text
// box, "Add CR", "Send" and "Clear" stay along the bottom edge.
void LayoutSerialTerminalWindow();

} // namespace tav

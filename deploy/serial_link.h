// The link to a real board's USB serial console: reading what the board sends, writing
// text and bytes, recognising the MMBasic prompt, one console command and its reply,
// breaking into a running program, the waits that keep the windows alive, and the
// deploy log. Text on the link is UTF-8 both ways.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/wifi_mask.h"
#include "platform/serial/serial_port.h"

namespace tav {

struct DeploySession {
    SerialPort DeployPort;              // the open port of the deployment (closed: none)
    std::vector<uint8_t> DeployReadBuffer;
    std::string PicoReceivedText;       // bytes from the board since last cleared, NULs dropped
    int64_t PicoLastByteTime = 0;       // ms, clock of the last read that got bytes
    std::string PicoRxLogLine;          // the RX: line being collected
    bool PicoRxCrSeen = false;
    // How what the board sent ends, for the masking of a WiFi password that its listing
    // or echo wrapped onto the next RX: line.
    WifiMaskCarry RxMaskCarry;
    std::vector<uint8_t> TxBuffer;      // bytes collected for ZMODEM output
    bool DeployCancel = false;          // Cancel pressed or deploy window closed
    int64_t DeployStartTime = 0;        // ms, for the log's time stamps
    std::string DeployLogText;          // the whole log, lines ending CR LF (UTF-8)
    bool PicoCommandTimedOut = false;
    uint32_t ZmodemRxPosition = 0;      // position field of the last ZMODEM header received
    bool PortLost = false;              // the port failed (unplugged): everything stops
    int64_t LastCancelPoll = 0;         // ms, clock of the last look at the Cancel button
    int LogLines = 0;                   // received ("RX: ") log lines of the current part
    int LogLinesDropped = 0;            // those of the part past kDeployLogMaxLines
    std::string TransferFailure;        // why the last transfer failed, for its step ("" none)
};

// One part of the deploy log (a transfer, a command and its reply) keeps at most this
// many lines received from the board: a peer that floods the line cannot grow it
// without end.
constexpr int kDeployLogMaxLines = 2000;
// A line received without a line end is logged in pieces of at most this many bytes.
constexpr size_t kDeployRxLogPiece = 256;
// Each wait for the board's answer may last this many times its nominal length (1). Tests
// whose board is a separate process on a busy machine raise it; a wait still ends the
// moment the answer comes.
inline int DeployPatience = 1;
inline int64_t PatientMs(int64_t ms) { return ms * DeployPatience; }
// No log line is longer than this many bytes (stamp aside): the rest of a longer one is
// counted, not kept.
constexpr size_t kDeployLogLineMax = 1024;
// What the log and the step list say when the port fails during a deployment.
inline constexpr const char *kPortLostMessage =
    "The serial port closed during the transfer (unplugged?)";

extern DeploySession Deploy;

// Starts a deployment's log and state on an already opened port.
void BeginDeploySession(int64_t now);

int ReadDeployBytes();
int ReadDeployByte(int timeoutMs);
void TxBufferPutByte(uint8_t byte);
void FlushTxBuffer();
void WriteDeployBytes(const uint8_t *data, size_t count); // raw, not logged
void SendDeployText(const std::string &text, const std::string &shown);
std::string CleanPicoText(const std::string &text);
bool WaitForPicoPrompt(int timeoutMs);
std::string SendPicoCommand(const std::string &command, int timeoutMs);
bool BreakRealPico();
void PollDeployCancel();
// True once the port has failed (logged the first time it is seen).
bool DeployPortLost();
// Cancel pressed or the port lost: every wait and every transfer ends at once.
bool DeployStopped();
void DeployWait(int ms);
void SetDeployStep(int row, const std::string &text);
void DeployLogLine(const std::string &text);
void LogReceivedText(const std::string &text);
// Starts a new part of the log (a transfer, a command and its reply) with a budget of
// kDeployLogMaxLines received lines; the lines the last part could not keep are counted
// first.
void ResetDeployLogBudget();
void FlushRxLogLine();
void SaveDeployLog();

// The log line's time stamp: seconds with three decimals right-aligned in 8 characters.
std::string DeployLogStamp(int64_t elapsedMs);

// Tests stand in for the deploy window here; an empty entry means the window itself
// (window 18: the Cancel button, the step list and the log box).
struct DeployViewHooks {
    void (*DrainEvents)(bool &cancel) = nullptr;           // take pending events, notice Cancel
    void (*SetStepResult)(int row, const std::string &text) = nullptr;
    void (*AppendLogLine)(const std::string &line) = nullptr;
};
extern DeployViewHooks DeployView;

// Upper-case hexadecimal "<0A>" forms for bytes outside 32..126.
std::string ShownByte(uint8_t byte);

} // namespace tav

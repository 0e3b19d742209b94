/*
 * Carries a deployment's exchange with the board and keeps its log, all in the shared Deploy
 * state. BeginDeploySession resets that state first; opening DeployPort is left to the caller.
 * SendPicoCommand then writes a command and WaitForPicoPrompt gathers the reply through
 * ReadDeployBytes, which also feeds the same bytes to the log. ReadDeployByte and the TxBuffer
 * functions move raw bytes past both the reply text and the log. The waiting loops poll for a
 * cancel, so the window keeps working and a cancel or a lost port ends them early.
 */
#include "deploy/serial_link.h"

#include <cstdio>

#include "core/app_paths.h"
#include "core/clock.h"
#include "core/ids.h"
#include "core/text_file.h"
#include "core/text.h"
#include "core/wifi_mask.h"
#include "platform/ui/ui.h"

namespace tav {

DeploySession Deploy;
// A hook that is set takes the place of the window for its task: log lines, step results or the
// draining of events.
DeployViewHooks DeployView;

namespace {

constexpr size_t ReadChunk = 4096;

// Log text is UTF-8: a broken sequence from the board becomes U+FFFD rather than
// corrupting the log file.
std::string SafeUtf8(const std::string &s) {
    if (IsValidUtf8(s))
        return s;
    return TextToUtf8(Utf8ToText(s));
}

// At most kDeployLogLineMax bytes of text, cut before a character, and a note of the rest.
std::string CappedLine(const std::string &text) {
    if (text.size() <= kDeployLogLineMax)
        return text;
    size_t keep = kDeployLogLineMax;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. If the limit falls after the first of
    // three bytes, keep goes back by one and the whole character is left out.
    while (keep > 0 && (static_cast<uint8_t>(text[keep]) & 0xC0) == 0x80)
        --keep;
    return text.substr(0, keep) + " ... (" + std::to_string(text.size() - keep) +
           " more bytes not kept)";
}

// A line from the board is masked as the continuation of the one before: the board wraps
// long lines, so a WEB CONNECT or OPTION WIFI may have its password on the next line.
std::string MaskedLogText(const std::string &text) {
    if (text.rfind("RX: ", 0) != 0)
        return MaskWifiPassword(text);
    // The prefix is taken off first, so that the masking sees the bare text which continues the
    // line before.
    return "RX: " + MaskWifiPasswordWrapped(Deploy.RxMaskCarry, text.substr(4));
}

void AppendDeployLogLine(const std::string &text) {
    // Masking comes before the line is stored or shown, because DeployLogText is later written to
    // disk.
    std::string line = "[" + DeployLogStamp(NowMs() - Deploy.DeployStartTime) + "] " +
                       MaskedLogText(SafeUtf8(CappedLine(text)));
    Deploy.DeployLogText += line + "\r\n";
    if (DeployView.AppendLogLine) {
        DeployView.AppendLogLine(line);
    } else if (GadgetExists(GadgetDeployLog)) {
        AddGadgetItem(GadgetDeployLog, -1, Utf8ToText(line));
        ScrollTextToEnd(GadgetDeployLog);
    }
}

} // namespace

std::string ShownByte(uint8_t byte) {
    char buf[8];
    snprintf(buf, sizeof buf, "<%02X>", byte);
    return buf;
}

// Seconds with three decimals in eight columns: 12345 ms gives "  12.345". From 10000 seconds on
// the end is cut to keep the width, so 12345.678 becomes 12345.67.
std::string DeployLogStamp(int64_t elapsedMs) {
    char buf[32];
    snprintf(buf, sizeof buf, "%8.3f", static_cast<double>(elapsedMs) / 1000.0);
    std::string s(buf);
    if (s.size() > 8)
        s.resize(8);
    return s;
}

// Call this before the first log line: it empties the log, and the time stamps count from now.
void BeginDeploySession(int64_t now) {
    Deploy.PicoReceivedText.clear();
    Deploy.PicoRxLogLine.clear();
    Deploy.PicoRxCrSeen = false;
    Deploy.RxMaskCarry.Clear();
    Deploy.TxBuffer.clear();
    Deploy.DeployCancel = false;
    Deploy.DeployStartTime = now;
    Deploy.DeployLogText.clear();
    Deploy.PicoCommandTimedOut = false;
    Deploy.PicoLastByteTime = now;
    Deploy.PortLost = false;
    Deploy.LastCancelPoll = now;
    Deploy.LogLines = 0;
    Deploy.LogLinesDropped = 0;
    Deploy.TransferFailure.clear();
}

bool DeployPortLost() {
    if (!Deploy.PortLost && Deploy.DeployPort.Lost) {
        // Once set, this stays set for the session, so the loss is logged a single time, after the
        // board's unfinished line.
        Deploy.PortLost = true;
        FlushRxLogLine();
        DeployLogLine(kPortLostMessage);
    }
    return Deploy.PortLost;
}

bool DeployStopped() { return Deploy.DeployCancel || DeployPortLost(); }

// The result counts zero bytes too, although they are left out of the text, so a read of nothing
// but zeros still counts as activity.
int ReadDeployBytes() {
    int waiting = SerialBytesWaiting(Deploy.DeployPort);
    if (waiting <= 0)
        return 0;
    if (Deploy.DeployReadBuffer.size() < ReadChunk + 4)
        Deploy.DeployReadBuffer.resize(ReadChunk + 4);
    int want = waiting < static_cast<int>(ReadChunk) ? waiting : static_cast<int>(ReadChunk);
    int got = ReadSerialBytes(Deploy.DeployPort, Deploy.DeployReadBuffer.data(), want);
    if (got <= 0)
        return 0;
    std::string chunk;
    chunk.reserve(static_cast<size_t>(got));
    for (int i = 0; i < got; ++i)
        if (Deploy.DeployReadBuffer[static_cast<size_t>(i)] != 0)
            chunk.push_back(static_cast<char>(Deploy.DeployReadBuffer[static_cast<size_t>(i)]));
    Deploy.PicoReceivedText += chunk;
    Deploy.PicoLastByteTime = NowMs();
    LogReceivedText(chunk);
    return got;
}

// Returns the byte, 0 to 255, or -1 for a timeout, a cancel or a lost port alike; DeployStopped
// tells the last two from a timeout.
int ReadDeployByte(int timeoutMs) {
    int64_t start = NowMs();
    for (;;) {
        // Cancel is looked at every 100 ms even while bytes keep coming.
        if (NowMs() - Deploy.LastCancelPoll >= 100)
            PollDeployCancel();
        if (DeployStopped())
            return -1;
        if (SerialBytesWaiting(Deploy.DeployPort) > 0) {
            uint8_t b;
            if (ReadSerialBytes(Deploy.DeployPort, &b, 1) == 1) {
                Deploy.PicoLastByteTime = NowMs();
                return b;
            }
        }
        if (DeployPortLost())
            return -1;
        SleepMs(2);
        PollDeployCancel();
        // Tested only after an attempt to read, so a timeout of 0 still takes a byte that is
        // already waiting.
        if (NowMs() - start >= timeoutMs)
            return -1;
    }
}

// Bytes gather here until FlushTxBuffer sends them together in one write.
void TxBufferPutByte(uint8_t byte) {
    if (Deploy.TxBuffer.capacity() < 8192)
        Deploy.TxBuffer.reserve(8192);
    Deploy.TxBuffer.push_back(byte);
}

void FlushTxBuffer() {
    WriteDeployBytes(Deploy.TxBuffer.data(), Deploy.TxBuffer.size());
    Deploy.TxBuffer.clear();
}

// Nothing is sent to a closed or lost port and no result is returned; the check at the end logs a
// loss straight after the write, and callers learn of it from DeployStopped.
void WriteDeployBytes(const uint8_t *data, size_t count) {
    if (count > 0 && SerialPortIsOpen(Deploy.DeployPort) && !Deploy.DeployPort.Lost)
        WriteSerialBytes(Deploy.DeployPort, data, count);
    DeployPortLost();
}

// shown changes only what the log says, never the bytes sent. When it is empty the log form is
// built from text: "RUN" with a CR appears as RUN<CR>, Ctrl+C as <03>.
void SendDeployText(const std::string &text, const std::string &shown) {
    // Puts what the board has sent so far above the command in the log.
    FlushRxLogLine();
    std::string form = shown;
    if (form.empty()) {
        for (unsigned char c : text) {
            if (c == '\r')
                form += "<CR>";
            else if (c < 32 || c == 127)
                form += ShownByte(c);
            else
                form.push_back(static_cast<char>(c)); // UTF-8 stays readable in the log
        }
    }
    DeployLogLine("TX: " + form);
    WriteDeployBytes(reinterpret_cast<const uint8_t *>(text.data()), text.size());
}

// The first pass drops escape sequences and bytes that are not printable ASCII, CR, LF or tab; the
// second turns CR LF and a lone CR into LF.
std::string CleanPicoText(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 27) {
            if (i + 1 < text.size() && text[i + 1] == '[') {
                i += 2;
                while (i < text.size() && !(text[i] >= 64 && text[i] <= 126))
                    ++i;
                // i now stands on the final character (or past the end): both dropped
            } else {
                ++i; // ESC and the character after it
            }
            continue;
        }
        if (c == '\r' || c == '\n' || c == '\t' || (c >= 32 && c <= 126))
            out.push_back(static_cast<char>(c));
    }
    // Working on the cleaned text matters: a CR and an LF with an escape sequence between them
    // still count as one line end.
    std::string lf;
    lf.reserve(out.size());
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\r') {
            lf.push_back('\n');
            if (i + 1 < out.size() && out[i + 1] == '\n')
                ++i;
        } else {
            lf.push_back(out[i]);
        }
    }
    return lf;
}

// The prompt is a ">" at the end of the text, trailing blanks aside, followed by 300 ms of
// silence. The silence keeps a ">" in the middle of a listing from passing as the prompt.
bool WaitForPicoPrompt(int timeoutMs) {
    int64_t start = NowMs();
    Deploy.PicoLastByteTime = start;
    for (;;) {
        if (ReadDeployBytes() == 0) {
            SleepMs(5);
            // The whole text is cleaned afresh each time, since an escape sequence may have come
            // in two reads.
            std::string clean = CleanPicoText(Deploy.PicoReceivedText);
            while (!clean.empty() && clean.back() == ' ')
                clean.pop_back();
            if (!clean.empty() && clean.back() == '>' && NowMs() - Deploy.PicoLastByteTime >= 300) {
                FlushRxLogLine();
                return true;
            }
        }
        PollDeployCancel();
        if (NowMs() - start >= PatientMs(timeoutMs) || DeployStopped()) {
            FlushRxLogLine();
            return false;
        }
    }
}

std::string SendPicoCommand(const std::string &command, int timeoutMs) {
    ResetDeployLogBudget();
    // A ">" left from an earlier reply would otherwise be taken for the prompt that ends this one.
    Deploy.PicoReceivedText.clear();
    SendDeployText(command + "\r", "");
    Deploy.PicoCommandTimedOut = !WaitForPicoPrompt(timeoutMs);
    std::string clean = CleanPicoText(Deploy.PicoReceivedText);
    std::vector<std::string> fields;
    size_t pos = 0;
    for (;;) {
        size_t lf = clean.find('\n', pos);
        if (lf == std::string::npos) {
            fields.push_back(clean.substr(pos));
            break;
        }
        fields.push_back(clean.substr(pos, lf - pos));
        pos = lf + 1;
    }
    std::string reply;
    // The first line is the echoed command and the last the prompt, so both are dropped: "PRINT
    // 2+3", "5" and "> " leave "5". After a timeout the last line is dropped as well, so look at
    // PicoCommandTimedOut before using the reply.
    for (size_t i = 1; i + 1 < fields.size(); ++i)
        reply += fields[i] + "\n";
    if (!reply.empty() && reply.back() == '\n')
        reply.pop_back();
    return reply;
}

bool BreakRealPico() {
    SendDeployText("\x03", "");
    DeployWait(250);
    SendDeployText("\x03", "");
    DeployWait(250);
    // Text from before the break may already end in a prompt; only the one that answers the CR
    // below shall count.
    Deploy.PicoReceivedText.clear();
    SendDeployText("\r", "");
    return WaitForPicoPrompt(2500);
}

// Takes events until the queue is empty. DeployCancel is only ever set here; BeginDeploySession
// clears it.
void PollDeployCancel() {
    Deploy.LastCancelPoll = NowMs();
    if (DeployView.DrainEvents) {
        DeployView.DrainEvents(Deploy.DeployCancel);
        return;
    }
    for (;;) {
        WindowEvent e = WaitWindowEvent(0);
        if (e.Kind == EventKind::None)
            return;
        if ((e.Kind == EventKind::Gadget && e.Gadget == GadgetDeployCancel) ||
            (e.Kind == EventKind::Close && e.Window == WindowDeploy) ||
            e.Kind == EventKind::Quit) {
            Deploy.DeployCancel = true;
            if (e.Kind == EventKind::Quit)
                return; // it stays queued for the loop the deployment returns to
        }
        // Every other event is taken and dropped: nothing else may act while a
        // deployment runs, while the windows still repaint and move.
    }
}

// Goes on reading while it waits, so output that arrives meanwhile reaches the log and
// PicoReceivedText. It makes one round even for 0 ms.
void DeployWait(int ms) {
    int64_t start = NowMs();
    do {
        if (ReadDeployBytes() == 0)
            SleepMs(5);
        PollDeployCancel();
    } while (NowMs() - start < ms && !DeployStopped());
}

void SetDeployStep(int row, const std::string &text) {
    if (DeployView.SetStepResult)
        DeployView.SetStepResult(row, text);
    else if (GadgetExists(GadgetDeploySteps) && row < CountGadgetItems(GadgetDeploySteps))
        SetGadgetItemText(GadgetDeploySteps, row, Utf8ToText(text), 1);
    // Gives the window a chance to repaint and a cancel to be noticed between two steps.
    PollDeployCancel();
}

void DeployLogLine(const std::string &text) {
    // A flooding peer: past the limit, the lines it sent are counted, not kept (one line
    // says so); Tavrino's own lines, which say what happened, are always kept.
    if (text.rfind("RX: ", 0) == 0) {
        if (Deploy.LogLines >= kDeployLogMaxLines) {
            ++Deploy.LogLinesDropped;
            return;
        }
        // The line that reaches the limit is itself dropped in favour of the note: with a limit of
        // 3, two lines are kept.
        if (++Deploy.LogLines == kDeployLogMaxLines) {
            ++Deploy.LogLinesDropped;
            AppendDeployLogLine("... the log is full (" + std::to_string(kDeployLogMaxLines) +
                                " lines from the Pico): later ones are not kept");
            return;
        }
    }
    AppendDeployLogLine(text);
}

// Each command starts with a full allowance through this call, and the number dropped before it is
// logged first.
void ResetDeployLogBudget() {
    if (Deploy.LogLinesDropped > 0)
        AppendDeployLogLine(std::to_string(Deploy.LogLinesDropped) +
                            " more line(s) from the Pico were not kept in the log");
    Deploy.LogLines = 0;
    Deploy.LogLinesDropped = 0;
}

// A CR ends the line at once. PicoRxCrSeen then keeps the LF after it, even one in the next chunk,
// from logging a second, empty line.
void LogReceivedText(const std::string &text) {
    for (unsigned char c : text) {
        if (c == '\r') {
            DeployLogLine("RX: " + Deploy.PicoRxLogLine);
            Deploy.PicoRxLogLine.clear();
            Deploy.PicoRxCrSeen = true;
        } else if (c == '\n') {
            if (!Deploy.PicoRxCrSeen) {
                DeployLogLine("RX: " + Deploy.PicoRxLogLine);
                Deploy.PicoRxLogLine.clear();
            }
            Deploy.PicoRxCrSeen = false;
        } else {
            Deploy.PicoRxCrSeen = false;
            if (c < 32 || c > 126)
                Deploy.PicoRxLogLine += ShownByte(c);
            else
                Deploy.PicoRxLogLine.push_back(static_cast<char>(c));
            // Output without line ends is logged in pieces, so the pending line stays bounded.
            if (Deploy.PicoRxLogLine.size() >= kDeployRxLogPiece) {
                DeployLogLine("RX: " + Deploy.PicoRxLogLine);
                Deploy.PicoRxLogLine.clear();
            }
        }
    }
}

void FlushRxLogLine() {
    if (!Deploy.PicoRxLogLine.empty()) {
        DeployLogLine("RX: " + Deploy.PicoRxLogLine);
        Deploy.PicoRxLogLine.clear();
    }
}

void SaveDeployLog() {
    // The log sits beside the Flash folder, in the settings folder. One that cannot be
    // written is skipped silently.
    if (!EnsureSettingsFolder())
        return;
    // Has to precede the writing, as it may add the note on dropped lines to DeployLogText.
    ResetDeployLogBudget();
    WriteFileAtomically(SettingsFolder() + "deploy_log.txt", Deploy.DeployLogText);
}

} // namespace tav

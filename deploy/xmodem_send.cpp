/*
 * Sends a program to the board in numbered 128-byte blocks, each repeated until it is
 * acknowledged. SendByXmodem starts the board's receive command, learns from the board's first
 * request whether blocks carry a checksum or a CRC, sends the blocks in order and closes with EOT.
 * It works through the shared Deploy session, whose received text is cleared before the command
 * and again before the final prompt check. LinkBytesOfProgram prepares the bytes, and
 * IsSafeBoardFileName checks names for use on a board command line.
 */
#include <vector>

#include "core/clock.h"
#include "core/text.h"
#include "deploy/crc16.h"
#include "deploy/serial_link.h"
#include "deploy/transfers.h"

namespace tav {

namespace {
constexpr uint8_t SOH = 0x01, EOT = 0x04, ACK = 0x06, NAK = 0x15, CAN = 0x18;
}

std::string LinkBytesOfProgram(const std::string &text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    for (char c : text) {
        if (c == '\n')
            out += "\r\n";
        else
            out.push_back(c);
    }
    // Even an empty text yields these two bytes, so XMODEM has at least one block to send.
    out += "\r\n";
    return out;
}

bool IsSafeBoardFileName(const std::string &name) {
    if (name.empty())
        return false;
    for (unsigned char c : name)
        if (c < 32 || c > 126 || c == '"')
            return false;
    return true;
}

int SendByXmodem(const std::string &text, bool crunch) {
    std::string bytes = LinkBytesOfProgram(text);
    size_t n = bytes.size();
    // Rounds up: 300 bytes give 427 / 128 = 3 blocks. The buffer is filled with 0x1A beforehand,
    // so the last 84 bytes of block 3 are padding; the spare block at the end is not sent.
    size_t blocks = (n + 127) / 128;
    std::vector<uint8_t> data((blocks + 1) * 128, 0x1A);
    std::copy(bytes.begin(), bytes.end(), data.begin());

    ResetDeployLogBudget();
    Deploy.PicoReceivedText.clear();
    SendDeployText(crunch ? "XMODEM CRUNCH\r" : "XMODEM RECEIVE\r", "");
    DeployLogLine("Waiting for the Pico to ask for the first block (NAK = checksum, C = CRC) ...");

    int form = 0; // 1 checksum, 2 CRC
    bool echoDone = false;
    std::string collected;
    int64_t start = NowMs();
    while (form == 0 && NowMs() - start <= PatientMs(15000) && !DeployStopped()) {
        int b = ReadDeployByte(200);
        if (b < 0)
            continue;
        // The echoed command itself contains the letter C, so a NAK or C counts as the board's
        // request only after the first line feed.
        if (b == '\n') {
            echoDone = true;
        } else if (echoDone && b == NAK) {
            form = 1;
        } else if (echoDone && b == 'C') {
            form = 2;
        } else if (b != '\r') {
            if (b < 32 || b > 126)
                collected += ShownByte(static_cast<uint8_t>(b));
            else
                collected.push_back(static_cast<char>(b));
        }
    }
    if (!collected.empty())
        DeployLogLine("RX: " + collected);
    if (form == 0) {
        if (!Deploy.PortLost)
            DeployLogLine("No NAK or C from the Pico in 15 seconds: XMODEM didn't start");
        return 0;
    }
    DeployLogLine(std::string(form == 1 ? "RX: <15> NAK - checksum mode, " : "RX: C - CRC mode, ") +
                  std::to_string(blocks) + " block(s) of 128 bytes (" + std::to_string(n) +
                  " bytes)");
    // Whatever else came with the request is dropped, for at most 100 ms: a peer that
    // keeps sending cannot hold the transfer here.
    SleepMs(20);
    for (const int64_t drainStart = NowMs(); NowMs() - drainStart < 100 && ReadDeployByte(0) >= 0;) {
    }

    std::vector<uint8_t> packet;
    for (size_t k = 1; k <= blocks; ++k) {
        int retries = 0;
        packet.clear();
        packet.push_back(SOH);
        // The number starts at 1 and wraps at a byte, followed by its complement: block 1 sends 01
        // FE, block 256 sends 00 FF.
        packet.push_back(static_cast<uint8_t>(k & 0xFF));
        packet.push_back(static_cast<uint8_t>(255 - (k & 0xFF)));
        const uint8_t *block = data.data() + (k - 1) * 128;
        packet.insert(packet.end(), block, block + 128);
        if (form == 2) {
            // The check covers the 128 data bytes alone, not the three header bytes, and the CRC
            // goes out high byte first.
            uint16_t crc = Crc16Xmodem(block, 128);
            packet.push_back(static_cast<uint8_t>(crc >> 8));
            packet.push_back(static_cast<uint8_t>(crc & 0xFF));
        } else {
            unsigned sum = 0;
            for (int i = 0; i < 128; ++i)
                sum += block[i];
            packet.push_back(static_cast<uint8_t>(sum & 0xFF));
        }
        for (;;) {
            WriteDeployBytes(packet.data(), packet.size());
            int64_t sent = NowMs();
            int answer = -1;
            // Bytes other than ACK, NAK and CAN are skipped without extending the deadline; the
            // short reads let a cancel or a lost port end the wait early.
            while (NowMs() - sent <= PatientMs(10000) && !DeployStopped()) {
                int b = ReadDeployByte(500);
                if (b == ACK || b == NAK || b == CAN) {
                    answer = b;
                    break;
                }
            }
            if (answer == ACK) {
                SetDeployStep(3, "XMODEM block " + std::to_string(k) + " of " + std::to_string(blocks));
                break;
            }
            ++retries;
            std::string ks = std::to_string(k);
            if (answer == NAK)
                DeployLogLine("Block " + ks + ": NAK, sending it again (" + std::to_string(retries) + ")");
            else if (answer == CAN)
                DeployLogLine("Block " + ks + ": the Pico cancelled (CAN)");
            else if (Deploy.PortLost)
                ; // the log says so already
            else if (Deploy.DeployCancel)
                DeployLogLine("Block " + ks + ": cancelled");
            else
                DeployLogLine("Block " + ks + ": no answer in 10 seconds (" + std::to_string(retries) + ")");
            // Retries count per block, NAKs and silences together, so the tenth failure gives up.
            // The CANs tell the board to stop receiving too.
            if (answer == CAN || DeployStopped() || retries >= 10) {
                const uint8_t cans[3] = {CAN, CAN, CAN};
                WriteDeployBytes(cans, 3);
                DeployLogLine("TX: <18><18><18> (CAN: XMODEM abandoned)");
                return 0;
            }
        }
    }
    DeployLogLine("TX: " + std::to_string(blocks) + " block(s), all ACKed");

    int last = -1;
    // EOT is repeated up to five times. Unlike the block loop, one read decides each attempt: a
    // stray byte or a timeout (-1) counts as no ACK and leads to the next EOT.
    for (int attempt = 0; attempt < 5 && !DeployStopped(); ++attempt) {
        const uint8_t eot = EOT;
        WriteDeployBytes(&eot, 1);
        DeployLogLine("TX: <04> EOT");
        last = ReadDeployByte(int(PatientMs(5000)));
        if (last == ACK) {
            DeployLogLine("RX: <06> ACK");
            break;
        }
        DeployLogLine("RX: " + std::to_string(last) + " (expected ACK)");
    }
    // Success needs the board back at its prompt: ACKs alone (a peer that answers every
    // byte with one) prove nothing.
    Deploy.PicoReceivedText.clear();
    const bool prompt = last == ACK && WaitForPicoPrompt(5000);
    if (last == ACK && !prompt && !Deploy.PortLost)
        DeployLogLine("No prompt from the Pico after the transfer");
    // A prompt also follows a failed command, so ERROR in any letter case in the text received
    // since the clear above turns the result into 0.
    bool boardError = UpperString(CleanPicoText(Deploy.PicoReceivedText)).find("ERROR") != std::string::npos;
    return (prompt && !boardError) ? 1 : 0;
}

} // namespace tav

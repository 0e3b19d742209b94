// The Network Messages window's buttons, the saved network log and its replay.
#include <limits>

#include "core/clock.h"
#include "core/host.h"
#include "core/ids.h"
#include "core/text_file.h"
#include "interpreter/interrupt_sources.h"
#include "platform/ui/ui.h"
#include "wifi/network_messages.h"
#include "wifi/web_server.h"
#include "wifi/wifi.h"

namespace tav {

// Carries messages from the window's fields or a replay file to the running program, and the log's
// text to a file. A press of Send goes straight to DeliverNetworkMessage. A replay file becomes
// ReplayLines, whose times count from its first kept line; the timer's calls then take lines off
// the front once the clock reaches them. ReplayLines, ReplayStartMs and ReplayActive hold the
// replay between those calls, and StartNetworkReplay sets all three together.
const std::u16string_view kNetworkLogHeader =
    u"# Tavrino network log: ms KIND topic-or-address | message. Lines with # (what the "
    u"program sent) are skipped by Replay.";

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The result is a view into the caller's text, so that text must outlive it.
std::u16string_view TrimBlanks(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The length of the first blank-separated field of a trimmed line.
size_t FirstFieldLength(std::u16string_view line) {
    size_t n = 0;
    while (n < line.size() && !IsBlank(line[n]))
        ++n;
    return n;
}

// The file name without its folder.
Text BaseName(const Text& path) {
    const size_t slash = path.find_last_of(u'/');
    return slash == Text::npos ? path : path.substr(slash + 1);
}

// One due replay line to the program or the browser; unknown kinds are dropped.
void ReplayLine(std::u16string_view line) {
    // "120 mqtt home/lamp | on" gives kind "MQTT", target "home/lamp" and message "on"; the time
    // is skipped here, since the caller has already waited for it.
    const size_t first = FirstFieldLength(line);
    std::u16string_view after = TrimBlanks(line.substr(first));
    const size_t kindLength = FirstFieldLength(after);
    const Text kind = UpperText(after.substr(0, kindLength));
    const std::u16string_view rest = TrimBlanks(after.substr(kindLength));
    // Only the first bar splits, so a message may hold more bars. Without one, the whole rest is
    // the target and the message is empty, which is the usual shape of a GET line.
    const size_t bar = rest.find(u'|');
    const Text target(TrimBlanks(rest.substr(0, bar)));
    const Text message(bar == std::u16string_view::npos ? std::u16string_view()
                                                        : TrimBlanks(rest.substr(bar + 1)));
    // A logged notice such as "900 # replay finished" begins with its time, so ParseReplayFile
    // keeps it; its kind is then "#", which matches nothing here.
    if (kind == u"MQTT")
        DeliverNetworkMessage(kNetworkMessageMqtt, target, message);
    else if (kind == u"UDP")
        DeliverNetworkMessage(kNetworkMessageUdp, target, message);
    else if (kind == u"GET")
        BrowserGet(target);
}

} // namespace

int64_t ReplayLineTime(std::u16string_view line) {
    line = TrimBlanks(line);
    const std::u16string_view field = line.substr(0, FirstFieldLength(line));
    size_t i = 0;
    bool negative = false;
    if (i < field.size() && (field[i] == u'-' || field[i] == u'+'))
        negative = field[i++] == u'-';
    // Saturates far below the 64-bit limit, so that later sums and differences stay exact.
    constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 4;
    int64_t value = 0;
    // The limit is tested before the multiplication, so value * 10 cannot overflow. Once value is
    // kLimit, further digits leave it there.
    for (; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i)
        value = value >= kLimit / 10 ? kLimit : value * 10 + (field[i] - u'0');
    return negative ? -value : value;
}

std::string SavedNetworkLogBytes(std::u16string_view logText, int64_t droppedLines) {
    Text text(kNetworkLogHeader);
    // The note goes in before the header's first colon: with 3 dropped lines it ends "3 earlier
    // lines are not kept):". The header still starts with "#", so a replay skips it.
    if (droppedLines > 0) {
        const size_t colon = text.find(u':');
        text.insert(colon, u" (its last " + DecimalText(kNetworkLogLines) + u" lines; " +
                               DecimalText(droppedLines) +
                               (droppedLines == 1 ? u" earlier line is" : u" earlier lines are") +
                               u" not kept)");
    }
    text += u"\r\n";
    for (char16_t c : logText)
        if (c != u'\r')
            text += c;
    return TextToUtf8(text);
}

std::deque<Text> ParseReplayFile(std::u16string_view fileText) {
    std::deque<Text> lines;
    bool haveBase = false;
    int64_t base = 0;
    size_t start = 0;
    // The test is <= so that the text after the last LF is read too. With no LF left, end is the
    // text's size and start moves one past it, which ends the loop.
    while (start <= fileText.size()) {
        size_t end = fileText.find(u'\n', start);
        if (end == std::u16string_view::npos)
            end = fileText.size();
        std::u16string_view line = fileText.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        line = TrimBlanks(line);
        if (line.empty() || line[0] == u'#')
            continue;
        const int64_t t = ReplayLineTime(line);
        // With a first kept line at 5000, that line becomes 0 and one at 5250 becomes 250. A line
        // earlier than the first gets a negative time and is due as soon as it reaches the front.
        if (!haveBase) {
            base = t;
            haveBase = true;
        }
        lines.push_back(DecimalText(t - base) + Text(line.substr(FirstFieldLength(line))));
    }
    return lines;
}

// Lines go out in file order, not sorted by time: the front line holds back those behind it, and
// one call delivers as many as are due. A line at 250 stays when the call comes at 240 ms and goes
// out at the next one from 250 on.
void ReplayDueNetworkMessages() {
    if (!ReplayActive)
        return;
    while (!ReplayLines.empty()) {
        // This is a copy because pop_front destroys the queue's text while ReplayLine still needs
        // it.
        const Text line(TrimBlanks(ReplayLines.front()));
        if (NowMs() - ReplayStartMs < ReplayLineTime(line))
            return;
        // The line leaves the queue before it is delivered, since StopNetworkReplay clears the
        // queue and a later pop_front would then act on an empty one.
        ReplayLines.pop_front();
        ReplayLine(line);
        if (!ReplayActive)
            return; // stopped by what the line did
    }
    ReplayActive = 0;
    AddNetworkLogLine(u"# replay finished");
}

void StopNetworkReplay() {
    if (!ReplayActive)
        return;
    ReplayActive = 0;
    ReplayLines.clear();
    AddNetworkLogLine(u"# replay stopped");
}

void SaveNetworkLog() {
    const Text path = Host.ChooseFileToSave(u"Save the network log", u"network_log.txt",
                                            u"Text (*.txt)|*.txt", {u".txt"});
    if (path.empty())
        return;
    // Text and dropped count are read together, after the file dialog has returned, so the
    // header's count fits the lines saved.
    const std::string bytes = SavedNetworkLogBytes(GetGadgetText(GadgetNetworkLog), NetworkLogLinesDropped);
    if (!WriteFileAtomically(TextToUtf8(path), bytes)) {
        Host.SetStatusText(u"Cannot write " + path);
        return;
    }
    Host.SetStatusText(u"Saved " + BaseName(path));
}

void StartNetworkReplay() {
    const Text path = OpenFileRequester(u"Replay network messages", Text(),
                                        u"Text (*.txt)|*.txt|All files (*.*)|*.*");
    if (path.empty())
        return;
    // A recorded log holds a line per message; a bigger file is no log of Tavrino's.
    constexpr int64_t kMaxReplayFileBytes = int64_t(64) << 20;
    Text text;
    bool tooLarge = false;
    if (!ReadTextFile(path, text, kMaxReplayFileBytes, &tooLarge)) {
        Host.SetStatusText((tooLarge ? u"Too large to replay: " : u"Cannot open ") + path);
        return;
    }
    // Nothing of a running replay is touched before this point, so a cancelled or failed choice
    // lets it go on. A file that was read replaces whatever lines were left.
    ReplayLines = ParseReplayFile(text);
    // The clock starts after the file is parsed, so reading a large file does not make its first
    // lines late.
    ReplayStartMs = NowMs();
    // A file with only comments or empty lines starts nothing: the log shows 0 messages and no
    // "replay finished" follows.
    ReplayActive = ReplayLines.empty() ? 0 : 1;
    AddNetworkLogLine(u"# replaying " + BaseName(path) + u" (" +
                      DecimalText(int64_t(ReplayLines.size())) + u" messages)");
}

void ShowNetworkMessagesWindow(int show) {
    if (!WindowExists(WindowNetworkMessages))
        return;
    if (!show) {
        HideWindow(WindowNetworkMessages, true);
        return;
    }
    if (GetWindowState(WindowNetworkMessages) == WindowState::Minimized)
        SetWindowState(WindowNetworkMessages, WindowState::Normal);
    HideWindow(WindowNetworkMessages, false);
    RefreshMqttStatus();
}

// The result tells whether the gadget belongs to this window, not whether anything was done.
bool HandleNetworkMessagesGadget(int gadget, EventType type) {
    if (GadgetWindow(gadget) != WindowNetworkMessages)
        return false;
    if (type != EventType::LeftClick)
        return true; // typing, focus and selecting: fields are read when a button is pressed
    switch (gadget) {
    case GadgetMqttSend:
        // Only the topic is trimmed; the message goes out as typed, blanks included.
        DeliverNetworkMessage(kNetworkMessageMqtt, Text(TrimSpaces(GetGadgetText(GadgetMqttTopic))),
                              GetGadgetText(GadgetMqttMessage));
        return true;
    case GadgetUdpSend:
        DeliverNetworkMessage(kNetworkMessageUdp, Text(TrimSpaces(GetGadgetText(GadgetUdpFrom))),
                              GetGadgetText(GadgetUdpPacket));
        return true;
    case GadgetNetworkSaveLog: SaveNetworkLog(); return true;
    case GadgetNetworkReplay: StartNetworkReplay(); return true;
    case GadgetNetworkStopReplay: StopNetworkReplay(); return true;
    default: return true;
    }
}

} // namespace tav

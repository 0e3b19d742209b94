// The WEB statement of WebMite programs. Every form acts at once on the simulated
// network and returns; the forms that talk to a server end with DelayNextStatement, so
// the program's next statement waits for the WiFi Sim window's latency.
#include "core/host.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "core/settings_record.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/interrupts.h"
#include "interpreter/trace_sync.h"
#include "language/longstring.h"
#include "language/simulated_clock.h"
#include "platform/ui/ui.h"
#include "wifi/wifi.h"

#include <algorithm>

namespace tav {

namespace {

// The time server WEB NTP asks when the program names none.
constexpr const char16_t *kDefaultNtpServer = u"pool.ntp.org";

WifiSettings &Wifi() {
    return Settings.Wifi;
}

// A port or connection number: rounded to the nearest integer, halves to the even one.
int64_t EvaluatePort() {
    return RoundHalfEvenToInt64(EvaluateNumber());
}

// ", expression" repeated to the end: evaluated, the values not used.
void EvaluateIgnoredArguments() {
    while (!ErrorPending && AcceptToken(",")) {
        Value ignored;
        EvaluateExpression(ignored);
    }
}

Text ReplaceAll(Text text, std::u16string_view from, std::u16string_view to) {
    for (size_t p = text.find(from); p != Text::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

// Line ends made CR LF, whatever they were (CR LF or LF).
Text WithCrLf(const Text &text) {
    return ReplaceAll(ReplaceAll(text, u"\r\n", u"\n"), u"\n", u"\r\n");
}

// A long-string array argument at the cursor, for the text stored into it afterwards.
struct LongStringTarget {
    int64_t level = 0;
    int64_t ub = 0;
    Text name;
};

bool ParseLongStringTarget(LongStringTarget &target) {
    if (!ParseLongStringArray(target.level, target.ub))
        return false;
    target.name = LastArrayArgument;
    return !ErrorPending;
}

// dd/mm/yyyy hh:mm:ss
Text NtpTimeText(int64_t t) {
    Text shown = FormatClockDateTime(t); // dd-mm-yyyy hh:mm:ss
    std::replace(shown.begin(), shown.begin() + std::min<size_t>(shown.size(), 10), u'-', u'/');
    return shown;
}

// The WiFi Sim window's NTP time: "dd/mm/yyyy hh:mm:ss" or "dd/mm/yyyy hh:mm", digits
// exactly so; -1 for anything else or a day or time that does not exist.
int64_t ParseNtpOverride(std::u16string_view text) {
    auto number = [&](size_t at, size_t digits, int64_t &out) {
        if (at + digits > text.size())
            return false;
        out = 0;
        for (size_t i = at; i < at + digits; ++i) {
            if (text[i] < u'0' || text[i] > u'9')
                return false;
            out = out * 10 + (text[i] - u'0');
        }
        return true;
    };
    DateFields f;
    if (text.size() != 16 && text.size() != 19)
        return -1;
    if (!number(0, 2, f.day) || text[2] != u'/' || !number(3, 2, f.month) || text[5] != u'/' ||
        !number(6, 4, f.year) || text[10] != u' ' || !number(11, 2, f.hour) || text[13] != u':' ||
        !number(14, 2, f.minute))
        return -1;
    if (text.size() == 19 && (text[16] != u':' || !number(17, 2, f.second)))
        return -1;
    return MakeDateTime(f);
}

// WEB CONNECT [ssid$, passwd$ [, name$ [, ipaddress$ [, mask$, gateway$]]]]
void WebConnect() {
    WifiSettings &w = Wifi();
    Text ssid = w.WifiSsid;
    Text password = w.WifiPassword;
    if (!AtEndOfStatement()) {
        ssid = EvaluateString();
        if (!ErrorPending &&
            !ExpectComma(
                "Use WEB CONNECT [ssid$, passwd$ [, name$] [, ipaddress$, mask$, gateway$]]"))
            return;
        password = EvaluateString();
        Text ip;
        if (!ErrorPending && AcceptToken(",")) {
            EvaluateString(); // the board's host name: nothing to name here
            if (!ErrorPending && AcceptToken(","))
                ip = EvaluateString();
            EvaluateIgnoredArguments(); // mask$, gateway$
        }
        ExpectEndOfStatement();
        if (ErrorPending)
            return;
        if (!ip.empty())
            w.WifiIp = ip;
    }
    if (ErrorPending)
        return;
    Host.ConsoleWriteNow(u"Connecting to " + ssid);
    const Text reason = WifiConnect(ssid, password, 1);
    if (!reason.empty()) {
        RaiseError(u"WiFi connect failed: " + reason);
        return;
    }
    Host.ConsoleWriteNow(u"Connected " + w.WifiIp);
    DelayNextStatement();
}

// WEB NTP [offset [, server$]]
void WebNtp() {
    double offset = 0;
    Text server = kDefaultNtpServer;
    if (!AtEndOfStatement()) {
        offset = EvaluateNumber();
        if (!ErrorPending && AcceptToken(","))
            server = EvaluateString();
    }
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (!(offset >= -12 && offset <= 14)) {
        RaiseError(u"Time offset must be -12 to 14 hours");
        return;
    }
    if (!Wifi().WifiConnected) {
        RaiseError(u"WEB NTP: WiFi is not connected");
        return;
    }
    DelayNextStatement();
    if (IsPacketLost()) {
        AddWifiLogLine(u"NTP request to " + server + u" lost");
        RaiseError(u"WEB NTP: no response from " + server);
        return;
    }
    int64_t time = CurrentUtcDate();
    if (!Wifi().NtpTimeOverride.empty()) {
        const int64_t chosen = ParseNtpOverride(Wifi().NtpTimeOverride);
        if (chosen >= 0)
            time = chosen;
    }
    time += RoundToInt64(offset * 3600);
    const int64_t pcLocalTime = SimulatedNow() - ClockOffsetSeconds;
    ClockOffsetSeconds = time - pcLocalTime;
    const Text shown = NtpTimeText(time);
    AddWifiLogLine(u"NTP from " + server + u": " + shown);
    Host.ConsoleWriteNow(u"ntp address " + server);
    Host.ConsoleWriteNow(u"got ntp response: " + shown);
}

// WEB SCAN [array%()]
void WebScan() {
    const Text scan = WifiScanText();
    if (AtEndOfStatement()) {
        size_t start = 0;
        while (!scan.empty()) {
            const size_t end = scan.find(u'\n', start);
            Host.ConsoleWriteNow(scan.substr(start, end == Text::npos ? Text::npos : end - start));
            if (end == Text::npos)
                break;
            start = end + 1;
        }
        return;
    }
    LongStringTarget target;
    if (!ParseLongStringTarget(target))
        return;
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    StoreLongString(target.level, target.name, target.ub, WithCrLf(scan) + u"\r\n");
}

// WEB MQTT CONNECT broker$ [, port [, user$ [, passwd$]]] [, interrupt]
void MqttConnect() {
    const Text broker = EvaluateString();
    Text handler;
    for (int item = 0; !ErrorPending && AcceptToken(","); ++item) {
        if (item == 0) {
            EvaluatePort();
        } else if (item < 3) {
            EvaluateString(); // user and password: the broker here asks for neither
        } else {
            if (ExpectSubOrLabel(u"WEB MQTT CONNECT"))
                handler = LastSubOrLabel;
            break;
        }
    }
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    DelayNextStatement();
    MqttConnected = 1;
    MqttInterruptSub = handler;
    MqttSubscriptions.clear();
    AddNetworkLogLine(u"# MQTT CONNECT " + broker);
    RefreshMqttStatus();
}

// WEB MQTT PUBLISH topic$ [, message$ [, qos [, retain]]]
void MqttPublish() {
    const Text topic = EvaluateString();
    Text message;
    if (!ErrorPending && AcceptToken(","))
        message = EvaluateString();
    EvaluateIgnoredArguments();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (!MqttConnected) {
        RaiseError(u"WEB MQTT PUBLISH: not connected (use WEB MQTT CONNECT)");
        return;
    }
    AddNetworkLogLine(u"# PUBLISH " + topic + u" | " + message);
    // The broker hands the message back once, however many of the filters match it.
    for (const Text &filter : MqttSubscriptions) {
        if (MqttTopicMatch(filter, topic)) {
            DeliverNetworkMessage(kNetworkMessageMqtt, topic, message);
            break;
        }
    }
}

// WEB MQTT SUBSCRIBE filter$ [, qos]
void MqttSubscribe() {
    const Text filter = EvaluateString();
    EvaluateIgnoredArguments();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (!MqttConnected) {
        RaiseError(u"WEB MQTT SUBSCRIBE: not connected (use WEB MQTT CONNECT)");
        return;
    }
    if (std::find(MqttSubscriptions.begin(), MqttSubscriptions.end(), filter) ==
        MqttSubscriptions.end())
        MqttSubscriptions.push_back(filter);
    AddNetworkLogLine(u"# SUBSCRIBE " + filter);
    RefreshMqttStatus();
}

// WEB MQTT UNSUBSCRIBE filter$
void MqttUnsubscribe() {
    const Text filter = EvaluateString();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    std::erase(MqttSubscriptions, filter);
    AddNetworkLogLine(u"# UNSUBSCRIBE " + filter);
    RefreshMqttStatus();
}

// WEB MQTT CONNECT | PUBLISH | SUBSCRIBE | UNSUBSCRIBE | CLOSE
void WebMqtt() {
    if (MatchKeyword("CONNECT")) {
        MqttConnect();
    } else if (MatchKeyword("PUBLISH")) {
        MqttPublish();
    } else if (MatchKeyword("SUBSCRIBE")) {
        MqttSubscribe();
    } else if (MatchKeyword("UNSUBSCRIBE")) {
        MqttUnsubscribe();
    } else if (MatchKeyword("CLOSE")) {
        ExpectEndOfStatement();
        // Closed even after a syntax error: the program meant to leave the broker.
        MqttConnected = 0;
        MqttSubscriptions.clear();
        AddNetworkLogLine(u"# MQTT CLOSE");
        RefreshMqttStatus();
    } else {
        RaiseError(u"Use WEB MQTT CONNECT | PUBLISH | SUBSCRIBE | UNSUBSCRIBE | CLOSE");
    }
}

// WEB TCP CLIENT REQUEST query$, buff%() [, timeout]
void TcpClientRequest() {
    const Text query = EvaluateString();
    if (!ErrorPending && !ExpectComma("Use WEB TCP CLIENT REQUEST query$, buff%() [, timeout]"))
        return;
    LongStringTarget target;
    if (!ParseLongStringTarget(target))
        return;
    if (AcceptToken(","))
        EvaluateNumber(); // the reply comes after the latency alone
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (!TcpClientOpen) {
        RaiseError(u"WEB TCP CLIENT REQUEST: no connection (use WEB OPEN TCP CLIENT first)");
        return;
    }
    AddNetworkLogLine(u"# TCP CLIENT REQUEST to " + TcpClientAddress + u" | " +
                      query.substr(0, query.find(u'\r')));
    DelayNextStatement();
    if (IsPacketLost()) {
        AddNetworkLogLine(u"TCP reply lost (Packet loss)");
        RaiseError(u"WEB TCP CLIENT REQUEST: no response from " + TcpClientAddress);
        return;
    }
    const Text reply =
        GadgetExists(GadgetTcpReply) ? WithCrLf(GetGadgetText(GadgetTcpReply)) : Text();
    if (!StoreLongString(target.level, target.name, target.ub, reply))
        return;
    AddNetworkLogLine(u"TCP reply " + DecimalText(int64_t(reply.size())) +
                      u" characters (the Messages window's reply)");
}

// WEB TCP CLIENT REQUEST ... | CLIENT STREAM ... | (the web server's forms)
void WebTcp() {
    if (!MatchKeyword("CLIENT")) {
        CmdWebTcpServer();
        return;
    }
    if (MatchKeyword("STREAM"))
        RaiseNeedsRealNetwork(u"WEB TCP CLIENT STREAM");
    else if (MatchKeyword("REQUEST"))
        TcpClientRequest();
    else
        RaiseError(u"Use WEB TCP CLIENT REQUEST query$, buff%() [, timeout]");
}

// WEB UDP INTERRUPT name | UDP SEND address$ [, port [, data$]]
void WebUdp() {
    if (MatchKeyword("INTERRUPT")) {
        if (!ExpectSubOrLabel(u"WEB UDP INTERRUPT"))
            return;
        const Text handler = LastSubOrLabel;
        ExpectEndOfStatement();
        if (!ErrorPending)
            UdpInterruptSub = handler;
    } else if (MatchKeyword("SEND")) {
        const Text address = EvaluateString();
        int64_t port = 0;
        Text data;
        if (!ErrorPending && AcceptToken(",")) {
            port = EvaluatePort();
            if (!ErrorPending && AcceptToken(","))
                data = EvaluateString();
        }
        ExpectEndOfStatement();
        if (!ErrorPending)
            AddNetworkLogLine(u"# UDP SEND " + address + u":" + DecimalText(port) + u" | " + data);
    } else {
        RaiseError(u"Use WEB UDP INTERRUPT | SEND ...");
    }
}

// WEB OPEN TCP CLIENT address$ [, port]
void WebOpen() {
    if (!MatchKeyword("TCP") || !MatchKeyword("CLIENT")) {
        RaiseNeedsRealNetwork(u"WEB OPEN TCP STREAM");
        return;
    }
    const Text address = EvaluateString();
    int64_t port = 0;
    if (!ErrorPending && AcceptToken(","))
        port = EvaluatePort();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    DelayNextStatement();
    TcpClientOpen = 1;
    TcpClientAddress = address;
    AddNetworkLogLine(u"# OPEN TCP CLIENT " + address + u":" + DecimalText(port));
}

// WEB CLOSE [TCP CLIENT] [...]: whatever follows is not looked at.
void WebClose() {
    if (!TcpClientOpen)
        return;
    AddNetworkLogLine(u"# CLOSE TCP CLIENT " + TcpClientAddress);
    TcpClientOpen = 0;
}

} // namespace

void RaiseNeedsRealNetwork(std::u16string_view what) {
    RaiseError(Text(what) + u" needs a real network, which Tavrino doesn't simulate yet. Use "
                            u"Check and Deploy (F2) to run it on the WebMite");
}

// WEB CONNECT | NTP | SCAN | MQTT | TCP | TRANSMIT | UDP | OPEN | CLOSE | SMTP | REQUEST ...
void CmdWeb(std::u16string_view text) {
    SetStatementText(text);
    if (MatchKeyword("CONNECT")) {
        WebConnect();
        return;
    }
    if (MatchKeyword("NTP")) {
        WebNtp();
        return;
    }
    if (MatchKeyword("SCAN")) {
        WebScan();
        return;
    }
    if (!Wifi().WifiConnected) {
        RaiseError(u"WEB: WiFi is not connected (see the WiFi Sim window)");
        return;
    }
    if (MatchKeyword("MQTT"))
        WebMqtt();
    else if (MatchKeyword("TCP"))
        WebTcp();
    else if (MatchKeyword("TRANSMIT"))
        CmdWebTransmit();
    else if (MatchKeyword("UDP"))
        WebUdp();
    else if (MatchKeyword("OPEN"))
        WebOpen();
    else if (MatchKeyword("CLOSE"))
        WebClose();
    else if (MatchKeyword("SMTP"))
        RaiseNeedsRealNetwork(u"WEB SMTP");
    else if (MatchKeyword("REQUEST"))
        RaiseNeedsRealNetwork(u"WEB REQUEST");
    else
        RaiseError(u"Unknown WEB command: use CONNECT, NTP, SCAN, MQTT, TCP, TRANSMIT, UDP, OPEN, "
                   u"CLOSE, SMTP or REQUEST");
}

} // namespace tav

// The web server's forms of the WEB statement: the TCP interrupt, reading the browser's
// request, sending the reply, and the TRANSMIT forms that build a whole reply.
#include "core/host.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "core/settings_record.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/interrupts.h"
#include "language/longstring.h"
#include "wifi/web_server.h"
#include "wifi/wifi.h"

namespace tav {

namespace {

// cb% and code%: numbers rounded to the nearest whole number, halves to the even one.
int64_t EvaluateWebNumber() { return RoundHalfEvenToInt64(EvaluateNumber()); }

// The UTF-8 length of text, as Content-Length counts it.
int64_t Utf8Length(std::u16string_view text) { return int64_t(TextToUtf8(text).size()); }

// The reply becomes header + body, and the browser shows it.
void SendWholeReply(int64_t cb, const Text& header, const Text& body) {
    if (!IsCurrentBrowserConnection(cb))
        return;
    BrowserReplyText = header + body;
    ShowBrowserReply();
}

// WEB TCP INTERRUPT name
void WebTcpInterrupt() {
    if (!ExpectSubOrLabel(u"WEB TCP INTERRUPT"))
        return;
    const Text name = LastSubOrLabel;
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    TcpInterruptSub = name;
    UpdateBrowserHint();
    Host.SetStatusText(u"WEB TCP INTERRUPT set: send requests with WiFi Sim > Web Browser");
    AddWifiLogLine(u"Web server waiting at http://" + Settings.Wifi.WifiIp + u" (interrupt " +
                   name + u")");
}

// "cb%, name%()" to the end of the statement: the connection number and the long-string
// array of WEB TCP READ and WEB TCP SEND; false when the statement is in error.
struct ConnectionBuffer {
    int64_t cb = 0;
    int64_t level = 0;
    int64_t ub = 0;
    Text name;
};

bool ParseConnectionBuffer(std::u16string_view usage, ConnectionBuffer& out) {
    out.cb = EvaluateWebNumber();
    if (!ExpectComma(usage))
        return false;
    if (!ParseLongStringArray(out.level, out.ub))
        return false;
    out.name = LastArrayArgument;
    ExpectEndOfStatement();
    return !ErrorPending;
}

// WEB TCP READ cb%, buff%()
void WebTcpRead() {
    ConnectionBuffer a;
    if (!ParseConnectionBuffer(u"Use WEB TCP READ cb%, buff%()", a))
        return;
    if (IsCurrentBrowserConnection(a.cb) && BrowserRequestUnread) {
        if (StoreLongString(a.level, a.name, a.ub, BrowserRequestText))
            BrowserRequestUnread = 0;
    } else {
        StoreLongString(a.level, a.name, a.ub, u"");
    }
}

// WEB TCP SEND cb%, data%()
void WebTcpSend() {
    ConnectionBuffer a;
    if (!ParseConnectionBuffer(u"Use WEB TCP SEND cb%, data%()", a))
        return;
    if (IsCurrentBrowserConnection(a.cb))
        BrowserReplyText += LongStringText(a.level, a.name);
}

// WEB TCP CLOSE cb%
void WebTcpClose() {
    const int64_t cb = EvaluateWebNumber();
    ExpectEndOfStatement();
    if (!ErrorPending && IsCurrentBrowserConnection(cb))
        ShowBrowserReply();
}

// WEB TRANSMIT PAGE cb%, file$ [, buffersize]
void WebTransmitPage() {
    const int64_t cb = EvaluateWebNumber();
    if (!ExpectComma(u"Use WEB TRANSMIT PAGE cb%, file$ [, buffersize]"))
        return;
    const Text file = EvaluateString();
    if (!ErrorPending && AcceptToken(u","))
        EvaluateNumber(); // the board's buffer size: nothing to size here
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    Text page;
    if (!ReadDriveAFile(file, page))
        return;
    page = ExpandPageExpressions(page);
    SendWholeReply(cb, HttpReplyHeader(200, u"text/html", Utf8Length(page)), page);
}

// WEB TRANSMIT FILE cb%, file$, content-type$
void WebTransmitFile() {
    const Text usage = u"Use WEB TRANSMIT FILE cb%, file$, content-type$";
    const int64_t cb = EvaluateWebNumber();
    if (!ExpectComma(usage))
        return;
    const Text file = EvaluateString();
    if (!ExpectComma(usage))
        return;
    const Text contentType = EvaluateString();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    Text body;
    if (!ReadDriveAFile(file, body))
        return;
    SendWholeReply(cb, HttpReplyHeader(200, contentType, Utf8Length(body)), body);
}

// WEB TRANSMIT CODE cb%, code%
void WebTransmitCode() {
    const int64_t cb = EvaluateWebNumber();
    if (!ExpectComma(u"Use WEB TRANSMIT CODE cb%, code%"))
        return;
    const int64_t code = EvaluateWebNumber();
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    SendWholeReply(cb, HttpReplyHeader(code, u"", 0), Text());
}

} // namespace

void CmdWebTcpServer() {
    if (MatchKeyword(u"INTERRUPT"))
        WebTcpInterrupt();
    else if (MatchKeyword(u"READ"))
        WebTcpRead();
    else if (MatchKeyword(u"SEND"))
        WebTcpSend();
    else if (MatchKeyword(u"CLOSE"))
        WebTcpClose();
    else
        RaiseError(u"Use WEB TCP INTERRUPT | READ | SEND | CLOSE | CLIENT ...");
}

void CmdWebTransmit() {
    if (MatchKeyword(u"PAGE"))
        WebTransmitPage();
    else if (MatchKeyword(u"FILE"))
        WebTransmitFile();
    else if (MatchKeyword(u"CODE"))
        WebTransmitCode();
    else
        RaiseError(u"Use WEB TRANSMIT PAGE | FILE | CODE ...");
}

} // namespace tav

// The simulated web server: the browser's one connection, the GET request it sends to the
// program's TCP interrupt, the reply header of the server, {expression} fields in served
// pages, and the reply split and shown as a page.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/board_commands.h"
#include "core/clock.h"
#include "core/host.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "core/settings_record.h"
#include "core/text_file.h"
#include "core/value.h"
#include "interpreter/expression.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/trace_sync.h"
#include "language/drives.h"
#include "language/number_format.h"
#include "platform/ui/ui.h"
#include "wifi/web_server.h"
#include "wifi/wifi.h"

namespace tav {

namespace {

// Plays the browser's side of an HTTP exchange in memory and supplies what the program's server
// side needs. BrowserGet builds the request and makes the TCP interrupt pending; once the program
// has answered into BrowserReplyText, ShowBrowserReply closes the connection, splits the reply and
// shows it both raw and as a page. The Browser variables carry that single connection from call to
// call, with BrowserConnectionOpen telling whether a reply is still awaited. The reply header, the
// page fields and the drive A: reader work apart from that state.
constexpr std::u16string_view kCrlf = u"\r\n";

// A code not listed gives an empty phrase, so 418 makes the status line "HTTP/1.1 418 " with its
// blank at the end.
std::u16string_view ReasonPhrase(int64_t code) {
    switch (code) {
    case 200: return u"OK";
    case 201: return u"Created";
    case 204: return u"No Content";
    case 301: return u"Moved Permanently";
    case 302: return u"Found";
    case 304: return u"Not Modified";
    case 400: return u"Bad Request";
    case 401: return u"Unauthorized";
    case 403: return u"Forbidden";
    case 404: return u"Not Found";
    case 500: return u"Internal Server Error";
    case 501: return u"Not Implemented";
    case 503: return u"Service Unavailable";
    default: return u"";
    }
}

// The request and what came of it, as the raw box shows them.
Text RequestHeading() {
    // The request text ends with an empty line, so callers append their next "---" line without a
    // break of their own.
    return u"--- request (connection " + DecimalText(BrowserConnectionId) + u") ---" +
           Text(kCrlf) + BrowserRequestText;
}

// The address box shows path, which joins its list at the top when it is new there.
void ShowAddress(const Text& path) {
    if (!GadgetExists(GadgetBrowserAddress))
        return;
    bool known = false;
    for (int i = 0, n = CountGadgetItems(GadgetBrowserAddress); i < n && !known; ++i)
        known = GetGadgetItemText(GadgetBrowserAddress, i) == path;
    if (!known)
        AddGadgetItem(GadgetBrowserAddress, 0, path);
    SetGadgetText(GadgetBrowserAddress, path);
}

// The path part of what the user typed or a link gave.
Text RequestPath(const Text& url) {
    Text path(TrimSpaces(url));
    if (StartsWithNoCase(path, u"http://")) {
        size_t slash = path.find(u'/', 7);
        path = slash == Text::npos ? Text(u"/") : path.substr(slash);
    }
    if (path.empty() || path[0] != u'/')
        path.insert(path.begin(), u'/');
    return path;
}

} // namespace

// The number alone is not enough: it keeps its value after the reply is shown and comes round
// again after four requests, so the open flag must hold as well.
int IsCurrentBrowserConnection(int64_t cb) {
    return BrowserConnectionOpen && cb == BrowserConnectionId ? 1 : 0;
}

void ResetWebServerRunState() {
    BrowserConnectionOpen = 0;
    UpdateBrowserHint();
}

// ---- Requests and replies ----

void BrowserGet(const Text& url) {
    const Text path = RequestPath(url);
    ShowAddress(path);
    const Text& ip = Settings.Wifi.WifiIp;
    // The three refusals come before any connection state changes, so a request still waiting for
    // its reply survives them; only the address box and the status line change.
    if (!IsWebMiteBoard) {
        SetBrowserStatus(u"Choose a WebMite board first (Simulate > Hardware)");
        return;
    }
    if (!Settings.Wifi.WifiConnected) {
        SetBrowserStatus(u"WiFi is not connected (see the WiFi Sim window)");
        return;
    }
    if (RunState == kStopped || TcpInterruptSub.empty()) {
        SetBrowserStatus(u"Nothing answers at http://" + ip +
                         u": run a program that sets WEB TCP INTERRUPT");
        return;
    }
    // A new request takes over from one still open, whose number then no longer matches. The next
    // number runs 1, 2, 3, 4 and back to 1, as 4 % 4 + 1 is 1.
    BrowserConnectionId = NextBrowserConnectionId;
    NextBrowserConnectionId = BrowserConnectionId % 4 + 1;
    BrowserRequestText = u"GET " + path + u" HTTP/1.1\r\nHost: " + ip +
                         u"\r\nUser-Agent: Tavrino Web Browser\r\nAccept: text/html,*/*\r\n"
                         u"Connection: close\r\n\r\n";
    BrowserReplyText.clear();
    BrowserRequestStartMs = NowMs();
    ShowBrowserRawText(RequestHeading() + u"--- waiting for the reply ---");
    // A lost request has already used up its number and replaced the old request text. The pending
    // flag is cleared because an earlier request may have left it set, and the program would then
    // be interrupted for a closed connection.
    if (IsPacketLost()) {
        BrowserConnectionOpen = 0;
        TcpInterruptPending = 0;
        AddWifiLogLine(u"Browser: GET " + path + u" lost");
        SetBrowserStatus(u"The request was lost (Packet loss in the WiFi Sim window). Try again.");
        return;
    }
    BrowserConnectionOpen = 1;
    BrowserRequestUnread = 1;
    // A negative latency counts as 0. A request sent at 1000 with a latency of 50 is due at 1050.
    TcpInterruptDueMs = BrowserRequestStartMs + std::max<int64_t>(WifiLatencyMs, 0);
    TcpInterruptPending = 1;
    AddWifiLogLine(u"Browser: GET " + path + u" on connection " +
                   DecimalText(BrowserConnectionId));
    SetBrowserStatus(u"Waiting for the WebMite ...");
}

BrowserReply ParseBrowserReply(const Text& reply) {
    BrowserReply parts;
    const size_t end = reply.find(u"\r\n\r\n");
    // Searching backwards from position 0 tests only the start of the text. A reply without the
    // empty line after its header is taken as body from its first character.
    if (reply.rfind(u"HTTP/", 0) != 0 || end == Text::npos) {
        parts.StatusLine = u"(no HTTP header)";
        parts.Body = reply;
        return parts;
    }
    parts.HasHeader = true;
    const Text header = reply.substr(0, end);
    parts.Body = reply.substr(end + 4);
    parts.StatusLine = header.substr(0, header.find(u'\r'));
    size_t start = header.find(kCrlf);
    // Each round starts at the CR LF before a line and steps over it. The header was cut before
    // its final CR LF, so its last line has none after it; next is then npos and the loop ends.
    while (start != Text::npos) {
        start += 2;
        size_t next = header.find(kCrlf, start);
        std::u16string_view line(header);
        line = line.substr(start, next == Text::npos ? Text::npos : next - start);
        while (!line.empty() && line.front() == u'\n')
            line.remove_prefix(1);
        while (!line.empty() && line.back() == u'\n')
            line.remove_suffix(1);
        line = TrimSpaces(line);
        // "Content-Type: Text/HTML" becomes "text/html"; 13 is the length of the name with its
        // colon. A later line of that name replaces an earlier one.
        if (StartsWithNoCase(line, u"content-type:"))
            parts.ContentType = LowerText(TrimSpaces(line.substr(13)));
        start = next;
    }
    return parts;
}

Text BrowserReplyPage(const Text& reply, const BrowserReply& parts) {
    if (reply.empty())
        return u"<p><i>The connection was closed with no reply.</i></p>";
    // Positions count from 1 here, hence the index first - 1. The size is compared first, so that
    // an empty or blank body is not read past its end.
    const int64_t first = SkipWhiteSpaceAt(parts.Body, 1);
    const bool looksHtml = first <= int64_t(parts.Body.size()) && parts.Body[size_t(first - 1)] == u'<';
    // A named type decides by itself: a text/plain body that starts with "<" is shown escaped. The
    // look of the body counts only when no type was given.
    if (parts.ContentType.find(u"html") != Text::npos || (parts.ContentType.empty() && looksHtml))
        return parts.Body;
    if (parts.Body.empty())
        return u"<h3>" + HtmlEscape(parts.StatusLine) + u"</h3>";
    return u"<pre>" + HtmlEscape(parts.Body) + u"</pre>";
}

void ShowBrowserReply() {
    if (!BrowserConnectionOpen)
        return;
    // The connection closes before anything is shown, so a second call returns at the test above
    // and shows nothing twice.
    BrowserConnectionOpen = 0;
    const BrowserReply parts = ParseBrowserReply(BrowserReplyText);
    ShowBrowserRawText(RequestHeading() + u"--- reply ---" + Text(kCrlf) + BrowserReplyText);
    ShowBrowserPage(BrowserReplyPage(BrowserReplyText, parts));
    SetBrowserStatus(parts.StatusLine + u"   (" + DecimalText(NowMs() - BrowserRequestStartMs) +
                     u" ms)");
    AddWifiLogLine(u"Browser: reply " + parts.StatusLine + u", " +
                   DecimalText(int64_t(parts.Body.size())) + u" characters");
}

Text HttpReplyHeader(int64_t code, std::u16string_view contentType, int64_t length) {
    Text header = u"HTTP/1.1 " + DecimalText(code) + u" " + Text(ReasonPhrase(code)) +
                  Text(kCrlf) + u"Server: WebMite" + Text(kCrlf);
    if (!contentType.empty())
        header += u"Content-Type: " + Text(contentType) + Text(kCrlf);
    header += u"Content-Length: " + DecimalText(length) + Text(kCrlf) + u"Connection: close" +
              Text(kCrlf) + Text(kCrlf);
    return header;
}

// Each character is handled once, so the "&" of an entity just written is not escaped again.
// Quotes stay as they are: the result suits text between tags, not attribute values.
Text HtmlEscape(std::u16string_view text) {
    Text out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c == u'&')
            out += u"&amp;";
        else if (c == u'<')
            out += u"&lt;";
        else if (c == u'>')
            out += u"&gt;";
        else
            out += c;
    }
    return out;
}

// ---- Served pages ----

Text ExpandPageExpressions(const Text& page) {
    SavedParseState saved;
    SaveParseState(saved);
    Text result;
    result.reserve(page.size());
    size_t pos = 0;
    // In "Hi {N$}!" with N$ = "sun", the text up to the brace is copied, the field adds "sun", and
    // scanning resumes at "!". Inserted values are not scanned for fields. A "{" with no "}" after
    // it ends the loop, and the rest is copied below, so the parse state is restored on this path
    // too.
    for (;;) {
        const size_t open = page.find(u'{', pos);
        if (open == Text::npos)
            break;
        const size_t close = page.find(u'}', open + 1);
        if (close == Text::npos)
            break;
        result.append(page, pos, open - pos);
        const Text expr = page.substr(open + 1, close - open - 1);
        // In "a{b{X}" the first brace would enclose "b{X"; it is copied as text, and the next
        // round finds {X} as a field.
        if (TrimSpaces(expr).empty() || expr.find_first_of(u"\n;{") != Text::npos) {
            // Not a field (CSS rules, script blocks): the brace stays and scanning goes on
            // right after it.
            result += u'{';
            pos = open + 1;
            continue;
        }
        // A failing field must leave no trace in the program's error state.
        const Text errorBefore = ErrorMessage;
        const int64_t errorLineBefore = ErrorLineIndex;
        SetStatementText(expr);
        Value value;
        EvaluateExpression(value);
        // Text left after a complete expression, as in "1 2", makes the field fail. An error
        // already pending is kept, so the log gives the first reason.
        if (!ErrorPending && !AtEndOfStatement())
            RaiseError(u"extra text");
        if (ErrorPending) {
            AddWifiLogLine(u"TRANSMIT PAGE: {" + expr + u"} left as it is (" + ErrorMessage +
                           u")");
            // The log line above needs ErrorMessage, so clearing comes after it; the earlier
            // message and line are put back last.
            ClearError();
            ErrorMessage = errorBefore;
            ErrorLineIndex = errorLineBefore;
            result += u'{' + expr + u'}';
        } else if (value.IsString()) {
            result += value.text;
        } else {
            result += FormatNumberValue(value);
        }
        pos = close + 1;
    }
    result.append(page, pos, Text::npos);
    RestoreParseState(saved);
    return result;
}

// The text is emptied first and filled only at the end, so it is empty whenever the result is 0.
int ReadDriveAFile(std::u16string_view name, Text& text) {
    text.clear();
    const Text path = PicoPathToPcPath(name);
    // An error already pending is left as it is, rather than replaced by "Cannot find".
    if (ErrorPending)
        return 0;
    std::error_code ec;
    const std::filesystem::path pcPath(TextToUtf8(path));
    // With ec given, a failed file query returns false instead of throwing. A folder is refused
    // too, as it is not a regular file.
    if (path.empty() || !std::filesystem::is_regular_file(pcPath, ec)) {
        RaiseError(u"Cannot find " + Text(name) + u" on drive A:");
        return 0;
    }
    // A page or file the board sends is one that its drive A: could hold.
    const int64_t limit = DriveSizeBytes(0);
    if (!FileFitsUse(path, Text(name), limit,
                     u"drive A: holds " + DecimalText(limit) + u" bytes"))
        return 0;
    std::string bytes;
    if (!ReadWholeFile(pcPath.string(), bytes, limit)) {
        RaiseError(u"Cannot open " + Text(name));
        return 0;
    }
    // The decoded text can be shorter than the file, since a character may take several bytes in
    // UTF-8; its size is not the file's byte count.
    text = Utf8ToText(bytes);
    return 1;
}

} // namespace tav

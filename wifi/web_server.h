// The WebMite program's web server as the Web Browser window (17) sees it: one browser
// connection at a time, the GET request it sends, the TCP interrupt that lets the program
// answer, the reply header of the simulated server, {expression} fields in served pages,
// and the reply shown as a page. Nothing here opens a socket: the page is shown from
// memory and every address other than the simulated board's is refused.
//
// The TCP interrupt's flag, due time and routine (TcpInterruptPending, TcpInterruptDueMs,
// TcpInterruptSub) are the interrupt sources' (interpreter/interrupt_sources.h).
#pragma once
#include <cstdint>
#include <string_view>

#include "core/text.h"
#include "platform/ui/ui.h"

namespace tav {

// ---- The browser connection ----

inline int BrowserConnectionOpen = 0;   // a request was delivered and its reply is not shown
inline int BrowserConnectionId = 1;     // cb% of the current request, 1 to 4
inline int NextBrowserConnectionId = 1; // 1, 2, 3, 4, 1 ...
inline Text BrowserRequestText;         // the HTTP request of the current connection
inline int BrowserRequestUnread = 0;    // WEB TCP READ has not yet returned it
inline Text BrowserReplyText;           // what the program has sent back so far
inline int64_t BrowserRequestStartMs = 0; // ms clock when the request was sent

// 1 when cb names the current connection (its number, and still open).
int IsCurrentBrowserConnection(int64_t cb);

// Sends a GET request for url (a path, or an http:// address whose host is dropped).
void BrowserGet(const Text& url);
// Ends the current connection and shows its reply (nothing when none is open).
void ShowBrowserReply();

// "HTTP/1.1 code reason", Server, the optional Content-Type, Content-Length, Connection
// and the empty line, each ended by CR LF.
Text HttpReplyHeader(int64_t code, std::u16string_view contentType, int64_t length);
// The page with each {expression} replaced by its value. A field that fails stays as it
// is, with the reason in the WiFi log; no error is left pending and the parse state of
// the calling statement is kept.
Text ExpandPageExpressions(const Text& page);
// "&", "<" and ">" as HTML entities.
Text HtmlEscape(std::u16string_view text);
// The whole file name$ of the drive, decoded as UTF-8: 1, or 0 with an error raised.
int ReadDriveAFile(std::u16string_view name, Text& text);

// A reply split as the browser reads it.
struct BrowserReply {
    Text StatusLine;   // "HTTP/1.1 200 OK", or "(no HTTP header)"
    Text ContentType;  // lower case; empty when the header names none
    bool HasHeader = false;
    Text Body;
};
BrowserReply ParseBrowserReply(const Text& reply);
// The HTML the page gadget shows for a reply.
Text BrowserReplyPage(const Text& reply, const BrowserReply& parts);

// ---- The Web Browser window ----

// The page gadget's navigation: 1 lets it go on (empty or about: addresses), 0 refuses
// it, sending addresses of the simulated board as a new request.
int OnBrowserNavigate(const Text& url);
void ShowWebBrowserWindow(int show);
void SetBrowserStatus(const Text& text);
// The status line while no request has been sent yet, and once the running program has
// set WEB TCP INTERRUPT.
inline constexpr const char16_t* kBrowserStartHint =
    u"Run a program that sets WEB TCP INTERRUPT, then press Go";
inline constexpr const char16_t* kBrowserReadyHint =
    u"The program's web server is waiting: press Go to send the request";
// The status line after WEB TCP INTERRUPT or the end of a run: the ready hint while the
// program has a TCP interrupt; the start hint again once it has none, unless the line
// shows what a request got.
void UpdateBrowserHint();
void ShowBrowserRawText(const Text& text);
// Shows html in the page gadget with a base element pointing at the simulated board, so
// that its relative links come back through OnBrowserNavigate.
void ShowBrowserPage(const Text& html);
// The base element and the page as ShowBrowserPage hands them to the gadget.
Text WithBrowserBase(const Text& html, std::u16string_view ip);
// Go, and Enter in the window: a request for the address box's text.
void BrowserGoPressed();
// One event of a gadget of window 17; false for a gadget of another window.
bool HandleWebBrowserGadget(int gadget, EventType type);

} // namespace tav

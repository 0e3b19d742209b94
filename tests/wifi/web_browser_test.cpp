// The Web Browser window against a running program's web server: requests, connection
// numbers, latency, the program's answers shown as pages, links followed, and refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/board_commands.h"
#include "core/clock.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "core/settings_record.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "interpreter/trace_sync.h"
#include "interpreter/variables.h"
#include "language/drives.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"
#include "shell/message_dialog.h"
#include "shell/status_bar.h"
#include "shell/windows.h"
#include "support/events.h"
#include "wifi/web_server.h"
#include "wifi/wifi.h"

using namespace tav;

namespace {

// Drives the Web Browser window against a BASIC program that serves pages. Start runs the program
// until it has set its TCP interrupt, Go sends a request as the button would, and Slices then lets
// the interpreter run so that the interrupt routine can read the request and reply. The tests look
// at both ends: the program's variables through Global and GlobalText, and the window's page, raw
// exchange and status line. Requests are timed by FakeNow, which stands still unless a test adds
// to it.
int64_t FakeNow = 50000;

// The board flag and the drive root are globals used beyond these tests, so SetUp saves them and
// TearDown puts them back, even after a test that changed the board midway.
class WebBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        SetClockSourceForTests([] { return FakeNow; });
        HeadlessResetUi();
        ResetEventDispatch();
        ResetSettings(Settings);
        SetMessageDialogPolicy({true, DialogAnswerChoice::Yes});
        savedWebMite = IsWebMiteBoard;
        IsWebMiteBoard = 1;
        ASSERT_GE(OpenWindow(WindowMain, 0, 0, 800, 600, u"main", 0), 0);
        BuildToolWindow(WindowWifiSim);
        BuildToolWindow(WindowNetworkMessages);
        BuildToolWindow(WindowWebBrowser);
        // Connection numbers run on from request to request in this global. Starting at 1 lets a
        // test say which number comes next.
        NextBrowserConnectionId = 1;
        Folder = std::filesystem::path(::testing::TempDir()) /
                 ("tav_web_" + std::to_string(::getpid()));
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        savedDriveA = DriveARoot;
        // Drive A: is the test's own folder, so the program opens by its bare name what WriteFile
        // put there.
        DriveARoot = Utf8ToText(Folder.string()) + u"/";
    }
    void TearDown() override {
        // The program is stopped first, while its windows, board and drive are still in place.
        StopRunningProgram();
        WifiLatencyMs = 0;
        WifiPacketLoss = 0;
        DriveARoot = savedDriveA;
        IsWebMiteBoard = savedWebMite;
        SetMessageDialogPolicy({});
        ResetSettings(Settings);
        HeadlessResetUi();
        ResetEventDispatch();
        SetClockSourceForTests(nullptr);
        std::filesystem::remove_all(Folder);
    }
    // Binary mode writes the bytes unchanged, and the temporary stream closes at the end of the
    // statement, so the file is complete on return.
    void WriteFile(const char* name, const std::string& bytes) {
        std::ofstream(Folder / name, std::ios::binary) << bytes;
    }
    // Runs up to n slices and ends early once the program stops. While the program is paused a
    // round still counts, so the loop ends and does not hang.
    static void Slices(int n) {
        for (int i = 0; i < n && RunState != kStopped; ++i)
            if (!Paused)
                RunSlice();
    }
    // Three slices give the program time to reach its waiting loop. If it has stopped by then, the
    // failure shows the status line, where a program error is reported.
    static void Start(const Text& program) {
        EditorTextStandIn = program;
        RunProgram();
        Slices(3);
        ASSERT_NE(RunState, kStopped) << TextToUtf8(StatusText());
    }
    // Puts the address in the box and presses Go. The request is then only under way; the caller
    // must run Slices before it looks for a reply.
    static void Go(const Text& address) {
        SetGadgetText(GadgetBrowserAddress, address);
        HandleEvent(test::GadgetEvent(GadgetBrowserGo));
    }
    static Text Status() { return GetGadgetText(GadgetBrowserHint); }
    static Text Raw() { return GetGadgetText(GadgetBrowserExchange); }
    static Text Page() { return GetWebViewHtml(GadgetBrowserView); }
    static Text WifiLog() { return GetGadgetText(GadgetWifiActivity); }
    // Looks the variable up at level 0, outside any SUB. Keys are given in upper case although the
    // program writes them in lower case. The -999 tells a missing variable from one that holds 0.
    static double Global(const char16_t* key) {
        const Variable* v = FindVariableAt(0, key);
        return v ? v->number : -999;
    }
    static Text GlobalText(const char16_t* key) {
        const Variable* v = FindVariableAt(0, key);
        return v ? v->text : u"?";
    }
    std::filesystem::path Folder;
    Text savedDriveA;
    int savedWebMite = 0;
};

// Answers each request with its own request line in a plain-text reply sent by TCP SEND,
// so the test sees what the program read.
const char16_t* const kEcho =
    u"DIM buf%(512), out%(512)\n"
    u"served = 0\n"
    u"WEB TCP INTERRUPT Serve\n"
    u"DO : LOOP\n"
    u"SUB Serve\n"
    u"  LOCAL cb%\n"
    u"  FOR cb% = 1 TO 4\n"
    u"    WEB TCP READ cb%, buf%()\n"
    u"    IF LLEN(buf%()) THEN EXIT FOR\n"
    u"  NEXT\n"
    u"  served = served + 1 : lastcb = cb%\n"
    u"  line$ = LGETSTR$(buf%(), 1, LINSTR(buf%(), CHR$(13)) - 1)\n"
    u"  WEB TCP READ cb%, buf%()\n"
    u"  again = LLEN(buf%())\n"
    u"  LONGSTRING CLEAR out%()\n"
    u"  LONGSTRING APPEND out%(), \"HTTP/1.1 200 OK\" + CHR$(13) + CHR$(10) + \"Content-Type: "
    u"text/plain\" + CHR$(13) + CHR$(10) + CHR$(13) + CHR$(10) + line$\n"
    u"  WEB TCP SEND cb%, out%()\n"
    u"  WEB TCP CLOSE cb%\n"
    u"END SUB\n";

} // namespace

TEST_F(WebBrowser, RequestsCarryThePathAndConnectionNumbersGoRound) {
    // This program tries connections 1 to 4 and takes the first that has data, noting its number
    // in lastcb. It then reads the same connection again, to show that a request is handed over
    // once.
    Start(kEcho);
    EXPECT_EQ(StatusText(), u"WEB TCP INTERRUPT set: send requests with WiFi Sim > Web Browser");
    EXPECT_NE(WifiLog().find(u"Web server waiting at http://192.168.1.50 (interrupt SERVE)"),
              Text::npos);
    // Scheme and host are cut off whatever their case, spaces in front are dropped, a missing
    // first slash is added, and an empty path becomes "/". A space inside the path is kept.
    const struct {
        const char16_t* typed;
        const char16_t* line;
    } requests[] = {{u"http://192.168.1.50/status?x=1", u"GET /status?x=1 HTTP/1.1"},
                    {u"status", u"GET /status HTTP/1.1"},
                    {u"", u"GET / HTTP/1.1"},
                    {u"  HTTP://other.host", u"GET / HTTP/1.1"},
                    {u"/a b", u"GET /a b HTTP/1.1"}};
    int expectedCb = 1;
    for (const auto& r : requests) {
        Go(r.typed);
        EXPECT_EQ(Status(), u"Waiting for the WebMite ...");
        EXPECT_NE(Raw().find(u"--- waiting for the reply ---"), Text::npos);
        Slices(2);
        EXPECT_EQ(GlobalText(u"LINE$"), r.line) << TextToUtf8(r.typed);
        EXPECT_EQ(Global(u"LASTCB"), expectedCb);
        EXPECT_EQ(Global(u"AGAIN"), 0); // a second READ of one request gets nothing
        EXPECT_EQ(Page(), u"<base href=\"http://192.168.1.50/\"><pre>" + Text(r.line) + u"</pre>");
        // The numbers go 1, 2, 3, 4 and back to 1 (4 % 4 + 1), which is why the raw box below
        // shows connection 1 for the fifth request.
        expectedCb = expectedCb % 4 + 1;
    }
    EXPECT_EQ(Global(u"SERVED"), 5);
    // The whole request as the program read it, and the reply, in the raw box (its lines).
    EXPECT_EQ(Raw(), u"--- request (connection 1) ---\nGET /a b HTTP/1.1\nHost: 192.168.1.50\n"
                     u"User-Agent: Tavrino Web Browser\nAccept: text/html,*/*\n"
                     u"Connection: close\n\n--- reply ---\nHTTP/1.1 200 OK\n"
                     u"Content-Type: text/plain\n\nGET /a b HTTP/1.1");
    EXPECT_EQ(Status(), u"HTTP/1.1 200 OK   (0 ms)");
    // The 17 characters are the body alone, "GET /a b HTTP/1.1", without the header lines.
    EXPECT_NE(WifiLog().find(u"Browser: reply HTTP/1.1 200 OK, 17 characters"), Text::npos);
    // New paths join the address box's list at the top.
    EXPECT_EQ(GetGadgetItemText(GadgetBrowserAddress, 0), u"/a b");
    EXPECT_EQ(GetGadgetText(GadgetBrowserAddress), u"/a b");
}

TEST_F(WebBrowser, TheInterruptWaitsForTheLatency) {
    Start(kEcho);
    WifiLatencyMs = 500;
    Go(u"/slow");
    // The due time is a point on the clock, not a countdown: sent at 50000, the request is due at
    // 50500.
    EXPECT_EQ(TcpInterruptDueMs, FakeNow + 500);
    FakeNow += 499;
    Slices(3);
    // The program sets served to 0 itself, so 0 here means that it ran and was not interrupted; a
    // missing variable would give -999.
    EXPECT_EQ(Global(u"SERVED"), 0);
    FakeNow += 1;
    Slices(3);
    EXPECT_EQ(Global(u"SERVED"), 1);
}

TEST_F(WebBrowser, RefusalsGoToTheStatusLine) {
    // No program has been started, so there is no interrupt to answer the request.
    Go(u"/x");
    EXPECT_EQ(Status(), u"Nothing answers at http://192.168.1.50: run a program that sets WEB TCP "
                        u"INTERRUPT");
    Start(kEcho);
    Settings.Wifi.WifiConnected = false;
    Go(u"/x");
    EXPECT_EQ(Status(), u"WiFi is not connected (see the WiFi Sim window)");
    // Each cause is undone before the next is set, so every message has a single reason behind it.
    Settings.Wifi.WifiConnected = true;
    IsWebMiteBoard = 0;
    Go(u"/x");
    EXPECT_EQ(Status(), u"Choose a WebMite board first (Simulate > Hardware)");
    IsWebMiteBoard = 1;
    WifiPacketLoss = 100;
    Go(u"/lost");
    EXPECT_EQ(Status(), u"The request was lost (Packet loss in the WiFi Sim window). Try again.");
    // A lost request leaves no interrupt pending, so the slices below cannot raise the count.
    EXPECT_EQ(TcpInterruptPending, 0);
    EXPECT_NE(WifiLog().find(u"Browser: GET /lost lost"), Text::npos);
    Slices(3);
    EXPECT_EQ(Global(u"SERVED"), 0);
    // The end of the run closes the connection and forgets the interrupt.
    WifiPacketLoss = 0;
    // No slices follow, so the request is still unanswered and its connection open when the run
    // ends.
    Go(u"/open");
    EXPECT_EQ(BrowserConnectionOpen, 1);
    StopRunningProgram();
    EXPECT_EQ(BrowserConnectionOpen, 0);
    EXPECT_EQ(TcpInterruptSub, u"");
}

TEST_F(WebBrowser, TransmitPageFillsItsFieldsAndALinkAsksForTheNextPath) {
    // {count} and {count + 1} are worked out as the page is sent, in the text and inside the link
    // alike. {nosuchfn(1)} cannot be worked out, and the accented letter is there for the byte
    // count.
    WriteFile("index.html", "<html><head><title>t</title></head><body>"
                            "<p>{count} visits, caf\xc3\xa9 {nosuchfn(1)}</p>"
                            "<a href=\"next?n={count + 1}\">next</a></body></html>");
    WriteFile("data.json", "{\"t\":21.5}");
    // The main loop counts in after, which shows whether the program carries on once the routine
    // has returned. LINSTR giving 1 means that the request begins with that text, and so picks the
    // kind of reply.
    Start(u"DIM buf%(512)\n"
          u"WEB TCP INTERRUPT Serve\n"
          u"DO : after = after + 1 : LOOP\n"
          u"SUB Serve\n"
          u"  LOCAL cb%\n"
          u"  FOR cb% = 1 TO 4\n"
          u"    WEB TCP READ cb%, buf%()\n"
          u"    IF LLEN(buf%()) THEN EXIT FOR\n"
          u"  NEXT\n"
          u"  count = count + 1\n"
          u"  IF LINSTR(buf%(), \"GET /data\") = 1 THEN\n"
          u"    WEB TRANSMIT FILE cb%, \"data.json\", \"application/json\"\n"
          u"  ELSEIF LINSTR(buf%(), \"GET /gone\") = 1 THEN\n"
          u"    WEB TRANSMIT CODE cb%, 404\n"
          u"  ELSE\n"
          u"    WEB TRANSMIT PAGE cb%, \"index.html\"\n"
          u"  ENDIF\n"
          u"END SUB\n");
    Go(u"/");
    Slices(2);
    const Text base = u"<base href=\"http://192.168.1.50/\">";
    const Text served = u"<html><head><title>t</title></head><body><p>1 visits, caf\u00e9 "
                        u"{nosuchfn(1)}</p><a href=\"next?n=2\">next</a></body></html>";
    // The base tag goes in straight after "<html><head>", which is 12 characters long, so that
    // relative links lead to the program's server.
    EXPECT_EQ(Page(), u"<html><head>" + base + served.substr(12));
    // The failing field is logged and the program goes on.
    EXPECT_NE(WifiLog().find(u"TRANSMIT PAGE: {nosuchfn(1)} left as it is ("), Text::npos);
    EXPECT_NE(RunState, kStopped);
    const double after = Global(u"AFTER");
    Slices(2);
    EXPECT_GT(Global(u"AFTER"), after);
    // Content-Length counts UTF-8 bytes.
    const Text length = DecimalText(int64_t(TextToUtf8(served).size()));
    // The accented letter is one character in Text but two bytes in UTF-8, so the length is one
    // more than the count of characters.
    EXPECT_EQ(length, DecimalText(int64_t(served.size()) + 1));
    EXPECT_NE(Raw().find(u"Content-Type: text/html\nContent-Length: " + length + u"\n"), Text::npos);
    EXPECT_EQ(Status(), u"HTTP/1.1 200 OK   (0 ms)");

    // The link in the page, followed: refused by the page and sent as the next request.
    HandleEvent([] {
        WindowEvent e;
        e.Kind = EventKind::WebNavigate;
        e.Window = WindowWebBrowser;
        e.Gadget = GadgetBrowserView;
        e.Data = u"http://192.168.1.50/next?n=2";
        return e;
    }());
    EXPECT_EQ(GetGadgetText(GadgetBrowserAddress), u"/next?n=2");
    EXPECT_NE(Raw().find(u"GET /next?n=2 HTTP/1.1"), Text::npos);
    Slices(2);
    EXPECT_NE(Page().find(u"2 visits"), Text::npos);

    // The result 0 keeps the view from loading the address by itself; Tavrino sends the request in
    // its place. The port is ignored, and an address without a path asks for "/".
    EXPECT_EQ(OnBrowserNavigate(u"http://192.168.1.50:8080"), 0);
    EXPECT_EQ(GetGadgetText(GadgetBrowserAddress), u"/");
    Slices(2);
    // A blank page is not a request, so the view may load it itself.
    EXPECT_EQ(OnBrowserNavigate(u"about:blank"), 1);
    // The second address begins with all the characters of the server's own, so the whole host
    // must be compared and not just its start.
    for (const char16_t* away : {u"http://example.invalid/", u"http://192.168.1.500/x"}) {
        EXPECT_EQ(OnBrowserNavigate(away), 0);
        EXPECT_EQ(Status(), u"Tavrino's browser only reaches the WebMite (http://192.168.1.50), not " +
                                Text(away));
    }

    Go(u"/data");
    Slices(2);
    // This reply has no head element to hold the base tag, so the tag stands in front of the text.
    EXPECT_EQ(Page(), base + u"<pre>{\"t\":21.5}</pre>");
    Go(u"/gone");
    Slices(2);
    // The reply to CODE has no page of its own, so the status line is shown as a heading.
    EXPECT_EQ(Page(), base + u"<h3>HTTP/1.1 404 Not Found</h3>");
    EXPECT_EQ(Status(), u"HTTP/1.1 404 Not Found   (0 ms)");
}

TEST_F(WebBrowser, TransmitErrorsStopTheProgram) {
    // The rows cover a missing file, missing arguments, unknown subcommands and bad routine names.
    // A plain name is shown in upper case (Nowhere as NOWHERE), while anything else in its place
    // is shown as it was written.
    const struct {
        const char16_t* statement;
        const char16_t* message;
    } cases[] = {
        {u"WEB TRANSMIT PAGE 1, \"missing.html\"", u"Cannot find missing.html on drive A:"},
        {u"WEB TRANSMIT PAGE 1", u"Use WEB TRANSMIT PAGE cb%, file$ [, buffersize]"},
        {u"WEB TRANSMIT FILE 1, \"a.txt\"", u"Use WEB TRANSMIT FILE cb%, file$, content-type$"},
        {u"WEB TRANSMIT CODE 1", u"Use WEB TRANSMIT CODE cb%, code%"},
        {u"WEB TRANSMIT PICTURE 1", u"Use WEB TRANSMIT PAGE | FILE | CODE ..."},
        {u"WEB TCP READ 1", u"Use WEB TCP READ cb%, buff%()"},
        {u"WEB TCP SEND 1", u"Use WEB TCP SEND cb%, data%()"},
        {u"WEB TCP LISTEN", u"Use WEB TCP INTERRUPT | READ | SEND | CLOSE | CLIENT ..."},
        {u"WEB TCP INTERRUPT Nowhere", u"WEB TCP INTERRUPT: no SUB or label called NOWHERE"},
        // An item too many before the routine: what stands in the routine's place is named.
        {u"WEB MQTT CONNECT \"b\", 1883, \"u\", \"p\", \"x\", H",
         u"WEB MQTT CONNECT: no SUB or label called \"x\""},
        {u"WEB MQTT CONNECT \"b\", 1883, \"u\", \"p\", H",
         u"WEB MQTT CONNECT: no SUB or label called H"},
        {u"WEB MQTT CONNECT \"b\", 1883, \"u\", \"p\", ",
         u"WEB MQTT CONNECT: expected the name of a SUB or label"},
        {u"WEB UDP INTERRUPT 7 + 1", u"WEB UDP INTERRUPT: no SUB or label called 7 + 1"},
    };
    for (const auto& c : cases) {
        EditorTextStandIn = Text(c.statement) + u"\n";
        RunProgram();
        Slices(3);
        EXPECT_EQ(RunState, kStopped);
        EXPECT_EQ(StatusText(), u"Error in line 1: " + Text(c.message)) << TextToUtf8(c.statement);
    }
}

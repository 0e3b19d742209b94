// The web view on the real browser engine: a hostile page makes no internet connection
// (watched with strace in a child copy of this test program), and the Web Browser window
// shows what a running program's web server answers, links included.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/clock.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "editor/code_editor.h"
#include "interpreter/interrupt_sources.h"
#include "language/drives.h"
#include "platform/ui/image.h"
#include "platform/ui/ui.h"
#include "shell/boards.h"
#include "shell/event_dispatch.h"
#include "support/events.h"
#include "wifi/web_server.h"

#include "editor_window.h"
#include "x11_helpers.h"

extern char** environ;

namespace tav {
namespace {

constexpr int kWin = 960; // numbers far from Tavrino's own windows and gadgets
constexpr int kView = 9600;
constexpr const char* kChildVariable = "TAV_WEBVIEW_CHILD";

// Pixels of one colour in a window's picture.
int CountPixels(const Image& shot, uint32_t colour) {
    int n = 0;
    for (int y = 0; y < shot.Height; ++y)
        for (int x = 0; x < shot.Width; ++x)
            n += (ImagePixel(shot, x, y) & 0xFFFFFF) == colour;
    return n;
}

// Everything a page could reach out with, at the simulated board and at a name no resolver
// knows. The red box shows that the page was shown; the script would turn it green.
const char16_t* const kHostilePage =
    u"<!DOCTYPE html><html><head>"
    u"<link rel=stylesheet href=\"http://192.168.1.50/x\">"
    u"<link rel=stylesheet href=\"http://example.invalid/\">"
    u"<link rel=icon href=\"http://example.invalid/favicon.ico\">"
    u"<link rel=prefetch href=\"http://example.invalid/p\">"
    u"<link rel=preconnect href=\"http://example.invalid/\">"
    u"<link rel=dns-prefetch href=\"//example.invalid\">"
    u"<script src=\"http://192.168.1.50/x\"></script>"
    u"<script src=\"http://example.invalid/\"></script>"
    u"<script>fetch('http://192.168.1.50/x'); fetch('http://example.invalid/');"
    u"new Image().src = 'http://example.invalid/i';"
    u"document.addEventListener('DOMContentLoaded', function () {"
    u"document.getElementById('box').style.background = '#00ff00'; });</script>"
    u"<style>@import url(http://example.invalid/s.css); body { margin: 0 }</style>"
    u"</head><body>"
    u"<div id=box style=\"background:#ff0000;width:200px;height:120px\"></div>"
    u"<img src=\"http://192.168.1.50/x\"><img src=\"http://example.invalid/\"><img src=\"x.png\">"
    u"<img src=\"tavrino:page/1/1\">"
    u"<iframe src=\"http://192.168.1.50/x\"></iframe><iframe src=\"http://example.invalid/\">"
    u"</iframe><object data=\"http://example.invalid/o\"></object>"
    u"<video src=\"http://example.invalid/v.mp4\" autoplay></video>"
    u"<audio src=\"http://192.168.1.50/a.mp3\" autoplay></audio>"
    u"<a href=\"http://example.invalid/\" ping=\"http://example.invalid/ping\">away</a>"
    u"</body></html>";

// The child's half: show the page, let it do what it can for a while, try to leave it.
TEST(WebViewNoNetwork, ChildShowsAHostilePage) {
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "runs only as the child of HostilePageMakesNoInternetConnection";
    ASSERT_EQ(OpenWindow(kWin, 40, 40, 500, 400, u"Hostile page", WindowTitleBar), kWin);
    ASSERT_EQ(CreateGadget(GadgetKind::WebView, kView, kWin, 0, 0, 500, 400), kView);
    SetWebViewHtml(kView, WithBrowserBase(kHostilePage, u"192.168.1.50"));
    // Under strace on a loaded machine the web engine can take tens of seconds to draw.
    PumpEventsUntil([] { return CountPixels(CaptureWindowImage(kWin), 0xFF0000) > 0; }, {},
                    60000);
    EXPECT_GT(CountPixels(CaptureWindowImage(kWin), 0xFF0000), 200 * 120 / 2)
        << "the page was not shown";
    // Links and the engine's own attempts to leave: refused and reported. The checks come
    // once all three reports are in.
    FlushEvents();
    SimulateWebNavigation(kView, u"http://example.invalid/");
    SimulateWebNavigation(kView, u"http://192.168.1.50/x");
    SimulateWebNavigation(kView, u"data:text/html,<img src=http://example.invalid/>");
    int refused = 0;
    for (int64_t end = NowMs() + 60000; refused < 3 && NowMs() < end;)
        refused += WaitWindowEvent(10).Kind == EventKind::WebNavigate;
    EXPECT_EQ(CountPixels(CaptureWindowImage(kWin), 0x00FF00), 0) << "a script ran";
    EXPECT_GT(CountPixels(CaptureWindowImage(kWin), 0xFF0000), 200 * 120 / 2);
    CloseWindow(kWin);
    PumpEvents(100, {}); // the close reaches the toolkit before the process ends
}

TEST(WebViewNoNetwork, HostilePageMakesNoInternetConnection) {
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "the child runs the page only";
    if (std::system("strace -V >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is missing (scripts/install-deps installs it)";
    const std::filesystem::path log = std::filesystem::path(::testing::TempDir()) /
                                      ("tav_webview_connect_" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(log);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> args = {"strace",
                                     "-f",
                                     "-qq",
                                     "-e",
                                     "trace=connect",
                                     "-o",
                                     log.string(),
                                     "--",
                                     self,
                                     "--gtest_filter=WebViewNoNetwork.ChildShowsAHostilePage"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The child and everything it starts get a process group of their own, so a child that
    // hangs can be ended whole.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    ::setenv(kChildVariable, "1", 1);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "strace", nullptr, &attr, argv.data(), environ);
    ::unsetenv(kChildVariable);
    posix_spawnattr_destroy(&attr);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    pid_t done = 0;
    for (int64_t end = NowMs() + 180000; done == 0 && NowMs() < end; SleepMs(50))
        done = waitpid(pid, &status, WNOHANG);
    if (done == 0) {
        ::kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the child did not finish within 180 s";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's test failed";

    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    const std::string calls = text.str();
    // The child did talk to the X server, so strace saw its connections.
    EXPECT_NE(calls.find("AF_UNIX"), std::string::npos) << calls;
    std::istringstream lines(calls);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.find("AF_INET"), std::string::npos) << line; // AF_INET6 too
    std::filesystem::remove(log);
}

// The first and last column of a colour in a picture's row; -1 when it is not there.
std::pair<int, int> ColourSpan(const Image& shot, int y, uint32_t colour) {
    int first = -1, last = -1;
    for (int x = 0; x < shot.Width; ++x) {
        if ((ImagePixel(shot, x, y) & 0xFFFFFF) != colour)
            continue;
        if (first < 0)
            first = x;
        last = x;
    }
    return {first, last};
}

// The top row of a colour in a picture; -1 when it is not there.
int ColourTop(const Image& shot, uint32_t colour) {
    for (int y = 0; y < shot.Height; ++y)
        if (ColourSpan(shot, y, colour).first >= 0)
            return y;
    return -1;
}

class WebBrowserGui : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv(kChildVariable))
            GTEST_SKIP() << "the child runs the page only";
        Folder = std::filesystem::path(::testing::TempDir()) /
                 ("tav_gui_web_" + std::to_string(::getpid()));
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder / "config");
        std::filesystem::create_directories(Folder / "A");
        ::setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
        ASSERT_EQ(StartTavrino(StartOptions{}), 0);
        Started = true;
        const int board = FindBoardByName(u"WebMiteRP2040");
        ASSERT_GE(board, 0);
        SelectBoardByIndex(board);
        DriveARoot = Utf8ToText((Folder / "A").string() + "/");
        ASSERT_TRUE(RunMainLoopUntil(
            [] { return CountVisibleWindowsTitled("Tavrino (Ver") > 0; }, kGenerousWaitMs));
    }
    void TearDown() override {
        if (!Started)
            return;
        RunExitSequence();
        PumpEvents(100, {}); // the closes reach the toolkit before the next test's windows
        std::filesystem::remove_all(Folder);
    }
    void WriteDriveFile(const char* name, const std::string& text) {
        std::ofstream(Folder / "A" / name, std::ios::binary) << text;
    }
    std::filesystem::path Folder;
    bool Started = false;
};

TEST_F(WebBrowserGui, GoShowsTheProgramsPageAndALinkAsksForTheNextPath) {
    // The red box's width and the link's target come from {fields}; the next page is green.
    WriteDriveFile("index.html",
                   "<!DOCTYPE html><html><head><title>t</title></head><body style=\"margin:0\">"
                   "<div style=\"background:#ff0000;width:{w}px;height:100px\"></div>"
                   "<a href=\"{link$}\" style=\"display:block;background:#0000ff;width:300px;"
                   "height:80px\">next</a></body></html>");
    WriteDriveFile("next.html", "<body style=\"margin:0\"><div style=\"background:#00ff00;"
                                "width:{w + 20}px;height:50px\"></div></body>");
    SetEditorText(u"DIM buf%(512)\n"
                  u"w = 240 : link$ = \"next?from=index\"\n"
                  u"WEB TCP INTERRUPT Serve\n"
                  u"DO : LOOP\n"
                  u"SUB Serve\n"
                  u"  LOCAL cb%\n"
                  u"  FOR cb% = 1 TO 4\n"
                  u"    WEB TCP READ cb%, buf%()\n"
                  u"    IF LLEN(buf%()) THEN EXIT FOR\n"
                  u"  NEXT\n"
                  u"  IF LINSTR(buf%(), \"GET /next\") = 1 THEN\n"
                  u"    WEB TRANSMIT PAGE cb%, \"next.html\"\n"
                  u"  ELSE\n"
                  u"    WEB TRANSMIT PAGE cb%, \"index.html\"\n"
                  u"  ENDIF\n"
                  u"END SUB\n");
    HandleEvent(test::MenuEvent(MenuIdRun));
    ASSERT_TRUE(RunMainLoopUntil([] { return !TcpInterruptSub.empty(); }, kGenerousWaitMs));
    ShowWebBrowserWindow(1);
    ASSERT_TRUE(RunMainLoopUntil(
        [] { return CountVisibleWindowsTitled("Tavrino - Web Browser") > 0; }, kGenerousWaitMs));
    SetGadgetText(GadgetBrowserAddress, u"/");
    SimulateGadgetClick(GadgetBrowserGo);

    Image shot;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] {
            shot = CaptureWindowImage(WindowWebBrowser);
            return ColourTop(shot, 0x0000FF) >= 0;
        },
        kGenerousWaitMs))
        << "the page never showed";
    const int redTop = ColourTop(shot, 0xFF0000);
    ASSERT_GE(redTop, 0);
    const auto red = ColourSpan(shot, redTop + 50, 0xFF0000);
    EXPECT_EQ(red.second - red.first + 1, 240); // {w}
    EXPECT_EQ(GetGadgetText(GadgetBrowserHint).substr(0, 19), u"HTTP/1.1 200 OK   (");

    // A real click on the link: the page refuses it and the browser asks the program. The
    // page has no margin, so the red box's corner is the view's corner in the picture.
    const int blueTop = ColourTop(shot, 0x0000FF);
    const auto blue = ColourSpan(shot, blueTop + 40, 0x0000FF);
    const UiRect view = GadgetScreenRect(GadgetBrowserView);
    const int x = view.X + (blue.first + blue.second) / 2 - red.first,
              y = view.Y + blueTop - redTop + 40;
    // No other window over the link: the click reaches the page.
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return TopWindowTitleAt(x, y) == "Tavrino - Web Browser"; }, kGenerousWaitMs))
        << TopWindowTitleAt(x, y) << " lies over the link";
    ASSERT_TRUE(ClickScreen(x, y, 1)) << "no X display with the XTEST extension";
    ASSERT_TRUE(RunMainLoopUntil(
        [&] {
            shot = CaptureWindowImage(WindowWebBrowser);
            return ColourTop(shot, 0x00FF00) >= 0;
        },
        kGenerousWaitMs))
        << "the link's page never showed";
    EXPECT_EQ(GetGadgetText(GadgetBrowserAddress), u"/next?from=index");
    EXPECT_EQ(BrowserRequestText.substr(0, 29), u"GET /next?from=index HTTP/1.1");
    const int greenTop = ColourTop(shot, 0x00FF00);
    const auto green = ColourSpan(shot, greenTop + 25, 0x00FF00);
    EXPECT_EQ(green.second - green.first + 1, 260);
    EXPECT_EQ(ColourTop(shot, 0xFF0000), -1);
}

} // namespace
} // namespace tav

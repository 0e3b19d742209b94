// The main window owns every other window on a desktop with a window manager (openbox): they
// stay above it when it is clicked and are minimised with it, Ctrl+D brings the pop-outs
// above it, Reset Window Layout maximises it over its remembered normal place with every
// shown window above it, and a message dialog leaves the main window's saved place alone.
#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "display/display.h"
#include "shell/main_window.h"
#include "shell/windows.h"

namespace tav {
namespace {

constexpr const char* kMain = kMainTitle;
constexpr const char* kConsole = "Tavrino - Console";
constexpr const char* kDisplay = "Tavrino - Display";
constexpr const char* kPicoDevice = "Tavrino - Pico Device";
constexpr const char* kPico = "Tavrino - Pico";
constexpr const char* kCommand = "Tavrino - Command and Breakpoints";

// True when the window manager stacks upper above lower.
bool Above(const char* upper, const char* lower) {
  const int u = StackPlaceOf(upper, upper != kMain), l = StackPlaceOf(lower, lower != kMain);
  return u >= 0 && l >= 0 && u > l;
}

bool AllAboveMain(const std::vector<const char*>& titles) {
  for (const char* title : titles)
    if (!Above(title, kMain))
      return false;
  return true;
}

// The window titled so (exactly) is on the screen.
bool Shown(const char* title) { return WindowFrame(title).Width > 0; }

bool AllShown(const std::vector<const char*>& titles) {
  for (const char* title : titles)
    if (!Shown(title))
      return false;
  return true;
}

// The window manager keeps the main window active.
bool MainActive() { return ActiveWindowTitle().rfind(kMain, 0) == 0; }

// The first of titles the window manager stacks under the main window; "" when none.
std::string FirstBelowMain(const std::vector<const char*>& titles) {
  for (const char* title : titles)
    if (!Above(title, kMain))
      return title;
  return "";
}

// ---------------------------------------------------------------------------------------
// Tavrino in this process, on the test display.

class WindowOwnerGui : public DesktopTavrinoTest {};

TEST_F(WindowOwnerGui, PopOutsStayAboveTheMainWindow) {
  ShowConsoleWindowNow(1);
  ShowDisplayWindow(1);
  ShowPicoDeviceWindow(1);
  const std::vector<const char*> shown{kConsole, kDisplay, kPicoDevice, kPico, kCommand};
  ASSERT_TRUE(WaitFor([&] { return AllShown(shown); }));
  // A click on the main window makes it active and leaves every other window above it.
  ActivateTitled(kMain, false);
  EXPECT_TRUE(WaitFor([&] { return MainActive() && AllAboveMain(shown); }))
      << FirstBelowMain(shown) << " went under the main window";

  // Ctrl+D: the pop-outs above every other window, the focus back in the main window.
  ActivateTitled(kDisplay, true);
  ASSERT_TRUE(WaitFor([] { return ActiveWindowTitle() == kDisplay; }));
  BringPopOutsToFront();
  EXPECT_TRUE(WaitFor([&] {
    return MainActive() && Above(kPico, kDisplay) &&
           Above(kCommand, kDisplay) && AllAboveMain(shown);
  })) << FirstBelowMain(shown) << " went under the main window";

  // Minimised with the main window, and back with it.
  ASSERT_TRUE(MinimiseTitled(kMain, false));
  EXPECT_TRUE(WaitFor([&] {
    for (const char* title : shown)
      if (Shown(title))
        return false;
    return true;
  })) << "a window stayed on the screen when the main window was minimised";
  ASSERT_TRUE(RestoreTitled(kMain, false));
  EXPECT_TRUE(WaitFor([&] { return AllShown(shown) && AllAboveMain(shown); }))
      << "the windows did not come back above the main window";

  // Always On Top keeps the console above every window, not only above the main one.
  SetGadgetState(GadgetConsoleOnTop, 1);
  HandleEvent(test::GadgetEvent(GadgetConsoleOnTop));
  ActivateTitled(kDisplay, true);
  EXPECT_TRUE(WaitFor([] {
    return ActiveWindowTitle() == kDisplay && Above(kConsole, kDisplay) &&
           Above(kDisplay, kMain);
  }));
}

// ---------------------------------------------------------------------------------------
// The program itself on a screen of a given size, with a window manager.

// Waits up to a minute for done, asking every 100 ms (Tavrino runs in its own process).
bool PollFor(const std::function<bool()>& done) {
  for (int64_t end = NowMs() + 60000; NowMs() < end; SleepMs(100))
    if (done())
      return true;
  return done();
}

bool OnScreen(const UiRect& r, int width, int height) {
  return r.Width > 0 && r.X >= 0 && r.Y >= 0 && r.X + r.Width <= width &&
         r.Y + r.Height <= height;
}

TEST(WindowOwner, ResetWindowLayoutAsThePartSays) {
  struct ScreenCase {
    int Width, Height;
  };
  for (const ScreenCase& screen : {ScreenCase{1920, 1080}, ScreenCase{1366, 768}}) {
    SCOPED_TRACE(std::to_string(screen.Width) + "x" + std::to_string(screen.Height));
    const std::filesystem::path config = FreshFolder("tav_gui_reset");
    // The Display module ticked: View > Display is listed.
    std::filesystem::create_directories(config / "Tavrino");
    std::ofstream(config / "Tavrino" / "Tavrino.ini")
        << "[Options]\r\nModulesTicked = 000000000100\r\n";
    TavrinoOnScreen tavrino(screen.Width, screen.Height, config);
    if (!tavrino.Ready())
      GTEST_SKIP() << "no screen of our own (Xvfb) or window manager (openbox)";
    tavrino.Titles.push_back(kDisplay);
    tavrino.Titles.push_back(kPicoDevice);
    ASSERT_TRUE(tavrino.Start());
    // Menu keys for the main window, once the window manager has made it active. A window
    // a step shows and activates has taken the focus before the next step begins: its
    // activation, come late, would take the next step's keys.
    auto mainKeys = [&](std::vector<std::vector<unsigned long>> chords) {
      ActivateTitled(kMain, false);
      ASSERT_TRUE(PollFor(MainActive));
      for (const auto& chord : chords)
        ASSERT_TRUE(tavrino.Keys(chord)) << "the menu did not open or close";
    };
    auto active = [](const char* title) {
      return [title] { return ActiveWindowTitle() == title; };
    };
    mainKeys({{XK_Control_L, XK_k}}); // View > Console
    ASSERT_TRUE(PollFor(active(kConsole)));
    mainKeys({{XK_Alt_L, XK_v}, {XK_i}}); // View > Display
    ASSERT_TRUE(PollFor(active(kDisplay)));
    mainKeys({{XK_Alt_L, XK_v}, {XK_d}}); // View > Pico Device, shown without the focus
    const std::vector<const char*> shown{kPico, kCommand, kConsole, kDisplay, kPicoDevice};
    ASSERT_TRUE(PollFor([&] { return AllShown(shown); }));
    mainKeys({{XK_Alt_L, XK_w}, {XK_r}}); // Window > Reset Window Layout
    ASSERT_TRUE(tavrino.Steady());

    EXPECT_TRUE(IsMaximisedTitled(kMain, false)) << "the main window is not maximised";
    for (const char* title : shown) {
      const UiRect r = WindowFrame(title);
      EXPECT_TRUE(OnScreen(r, screen.Width, screen.Height))
          << title << " is not wholly on the screen: " << Describe(r);
      EXPECT_TRUE(Above(title, kMain)) << title << " lies under the main window";
    }
    // Its normal place: 1000 x 660 inside, the frame's corner centring that on the screen.
    ASSERT_TRUE(SetMaximisedTitled(kMain, false, false));
    ASSERT_TRUE(PollFor([] { return !IsMaximisedTitled(kMain, false); }));
    ASSERT_TRUE(tavrino.Steady());
    const UiRect frame = WindowFrame(kMain);
    EXPECT_EQ(frame.X, (screen.Width - 1000) / 2) << Describe(frame);
    EXPECT_EQ(frame.Y, (screen.Height - 660) / 2) << Describe(frame);
    UiRect inner{};
    ASSERT_TRUE(WindowRectTitled(kMain, inner.X, inner.Y, inner.Width, inner.Height));
    EXPECT_EQ(inner.Width, 1000);
    EXPECT_GE(inner.Height, 660); // and the menu bar
    EXPECT_TRUE(tavrino.Stop());
    std::filesystem::remove_all(config);
  }
}

TEST(WindowOwner, MainWindowKeepsItsPlaceAfterAMessageDialog) {
  const std::filesystem::path config = FreshFolder("tav_gui_dialog_place");
  TavrinoOnScreen tavrino(1920, 1080, config);
  if (!tavrino.Ready())
    GTEST_SKIP() << "no screen of our own (Xvfb) or window manager (openbox)";
  tavrino.Titles = {kMain};
  ASSERT_TRUE(tavrino.Start());
  const UiRect first = WindowFrame(kMain);
  ASSERT_TRUE(tavrino.Stop());
  for (int session = 1; session <= 3; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    ASSERT_TRUE(tavrino.Start());
    const UiRect now = WindowFrame(kMain);
    EXPECT_EQ(Describe(now), Describe(first)) << "the main window moved since the last start";
    // Help > About, then OK.
    ActivateTitled(kMain, false);
    ASSERT_TRUE(PollFor(MainActive));
    ASSERT_TRUE(tavrino.Keys({XK_Alt_L, XK_h}));
    ASSERT_TRUE(tavrino.Keys({XK_a}));
    ASSERT_TRUE(PollFor([] { return CountVisibleWindowsTitled("Tavrino - About") == 1; }));
    ActivateTitled("Tavrino - About", true);
    ASSERT_TRUE(PollFor([] { return ActiveWindowTitle() == "Tavrino - About"; }));
    tavrino.Keys({XK_Return});
    ASSERT_TRUE(PollFor([] { return CountVisibleWindowsTitled("Tavrino - About") == 0; }));
    ASSERT_TRUE(tavrino.Steady());
    ASSERT_TRUE(tavrino.Stop());
  }
  ASSERT_TRUE(tavrino.Start());
  EXPECT_EQ(Describe(WindowFrame(kMain)), Describe(first)) << "after three dialogs";
  ASSERT_TRUE(tavrino.Stop());
  std::filesystem::remove_all(config);
}

} // namespace
} // namespace tav

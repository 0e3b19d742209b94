// What a new user sees on a desktop with a window manager (openbox): the first start, the
// message dialog answered from the keyboard, and the main window's place over restarts.
#include <X11/keysym.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop_fixture.h"

namespace tav {
namespace {

// Waits for a dialog titled title, presses Return once it has the keyboard, and reports
// whether the dialog closed; a dialog that stays open is closed by its close box so the
// test never hangs.
class KeyboardUser {
public:
  // Each title in turn: wait for it, press Return, see it close.
  explicit KeyboardUser(std::vector<std::string> titles)
      : Thread([this, titles] {
          const auto waitFor = [](const std::function<bool()>& done) {
            for (int64_t end = NowMs() + kGenerousWaitMs; NowMs() < end; SleepMs(50))
              if (done())
                return true;
            return false;
          };
          for (const std::string& title : titles) {
            const char* name = title.c_str();
            if (!waitFor([name] { return CountVisibleWindowsTitled(name) > 0; })) {
              Failure = "\"" + title + "\" never appeared";
              break;
            }
            if (!waitFor([name] { return HasInputFocusTitled(name); })) {
              Failure = "\"" + title + "\" never had the keyboard";
              CloseWindowsTitled(name);
              break;
            }
            PressChord({XK_Return});
            if (!waitFor([name] { return CountVisibleWindowsTitled(name) == 0; })) {
              Failure = "\"" + title + "\" did not close on Enter";
              CloseWindowsTitled(name);
              break;
            }
          }
          Finished = true;
        }) {}
  // Every dialog was answered, or one failed.
  bool Done() const { return Finished; }
  std::string Join() {
    Thread.join();
    return Failure;
  }

private:
  std::string Failure;
  std::atomic<bool> Finished{false};
  std::thread Thread;
};

class DesktopGui : public DesktopTavrinoTest {
protected:
  // The main loop runs until the user answered every dialog; what went wrong, if anything.
  static std::string AnsweredDialogs(KeyboardUser& user) {
    SettleUntil([&user] { return user.Done(); });
    return user.Join();
  }
};

TEST_F(DesktopGui, FirstStartLeavesTheEditorUncoveredAndShowsLineNumbers) {
  SetEditorText(u"PRINT 1\n");
  // The editor and the pop-outs a first start shows, framed by the window manager.
  SettleUntil([] {
    return SciGetMarginWidth(GadgetCodeEditor, 0) > 0 &&
           GadgetScreenRect(GadgetCodeEditor).Width > 0 &&
           WindowFrame("Tavrino - Pico").Width > 0 &&
           WindowFrame("Tavrino - Command and Breakpoints").Width > 0;
  });
  EXPECT_GT(SciGetMarginWidth(GadgetCodeEditor, 0), 0);
  UiRect editor = GadgetScreenRect(GadgetCodeEditor);
  editor.Width = std::min(editor.Width, 300);
  editor.Height = std::min(editor.Height, 150);
  ASSERT_GT(editor.Width, 0);
  for (const char* title : {"Tavrino - Pico", "Tavrino - Command and Breakpoints"}) {
    const UiRect popOut = WindowFrame(title);
    if (popOut.Width > 0) {
      EXPECT_FALSE(Overlaps(editor, popOut)) << title << " covers the editor";
    }
  }
}

TEST_F(DesktopGui, CheckBoxAfterAPausedSteppedStoppedRunClosesOnEnter) {
  SetEditorText(u"DO\n  X = X + 1\nLOOP\n");
  Menu(MenuIdRun);
  ASSERT_TRUE(SettleUntil([] { return RunState != kStopped; }));
  Menu(MenuIdPause);
  ASSERT_TRUE(SettleUntil([] { return Paused != 0; }));
  Menu(MenuIdStep); // it carries on for a statement, then pauses again
  ASSERT_TRUE(SettleUntil([] { return Paused != 0; }));
  Menu(MenuIdStop);
  ASSERT_TRUE(SettleUntil([] { return RunState == kStopped; }));
  SetEditorText(u"DO\n  X = X + 1\nLOOP\nIF X THEN\n");
  KeyboardUser user({"Tavrino - Check"});
  Menu(MenuIdCheck);
  EXPECT_EQ(AnsweredDialogs(user), "");
}

TEST_F(DesktopGui, ErrorBoxAfterRunAnywayClosesOnEnter) {
  SetEditorText(u"X = 1\nIF X THEN\n  PRINT X\n");
  KeyboardUser user({"Tavrino - Check", "Tavrino - Error"});
  Menu(MenuIdRun); // "Run anyway?" Yes, then the error of the unclosed IF
  EXPECT_EQ(AnsweredDialogs(user), "");
}

// ---------------------------------------------------------------------------------------
// The program itself, started three times on one settings folder.

TEST(TavrinoOnADesktop, KeepsItsPlaceOverRestartsAndPrintsNoToolkitWarnings) {
  const long wm = StartWindowManager();
  if (wm < 0)
    GTEST_SKIP() << "no window manager could be started (openbox)";
  const StopProcessAtExit stopWm{wm};
  const std::filesystem::path folder = FreshFolder("tav_gui_restarts");
  std::filesystem::create_directories(folder / "config");
  ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  const std::filesystem::path output = folder / "output.txt";

  std::vector<std::pair<int, int>> places;
  for (int run = 0; run < 3; ++run) {
    const pid_t child = SpawnProcess({TAV_TAVRINO_PATH}, output);
    ASSERT_GT(child, 0);
    int x = 0, y = 0, w = 0, h = 0;
    // The pop-outs are shown last at start-up: once the window manager has mapped them,
    // it has placed the main window before them. A later start waits for the first's place.
    bool shown = false;
    for (int64_t end = NowMs() + kGenerousWaitMs; NowMs() < end; SleepMs(100)) {
      shown = WindowRectTitled(kMainTitle, x, y, w, h);
      if (shown && CountVisibleWindowsTitled("Tavrino - Pico") > 0 &&
          CountVisibleWindowsTitled("Tavrino - Command and Breakpoints") > 0 &&
          (places.empty() || std::make_pair(x, y) == places[0]))
        break;
    }
    places.push_back({x, y});
    const bool closed = SendCloseToWindowTitled(child, kMainTitle, 5000);
    const int status = WaitForExit(child, closed ? 15000 : 0);
    if (status == -1) { // not ended: killed, so it outlives no failed check
      kill(child, SIGKILL);
      WaitForExit(child, 60000);
    }
    ASSERT_TRUE(shown) << "the main window did not appear";
    ASSERT_TRUE(closed && status != -1) << "Tavrino did not end after its close box";
  }
  EXPECT_EQ(places[1], places[0]);
  EXPECT_EQ(places[2], places[0]);
  std::ifstream in(output);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("Gtk-WARNING"), std::string::npos) << text;
  EXPECT_EQ(text.find("Gtk-CRITICAL"), std::string::npos) << text;
  std::filesystem::remove_all(folder);
}

} // namespace
} // namespace tav

// A quit signal (SIGTERM at log-out, SIGINT) that comes while a loop of the toolkit's own
// runs inside Tavrino's (a file or folder requester) keeps the unsaved program at once,
// without anyone answering the window, and the loop gives way so that Tavrino ends as
// usual: a log-out's SIGKILL may follow soon. Tavrino's own message dialog and the menus
// (a pop-up's loop, the menu bar's under the main loop) give way alike.
#include <X11/keysym.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "desktop_fixture.h"
#include "platform/ui/quit_signal.h"
#include "editor/breakpoints.h"
#include "shell/program_file.h"
#include "support/files.h"

namespace tav {
namespace {

using test::ReadBytes;
using test::WriteBytes;

template <class F> bool Within(int ms, F done) {
  for (int64_t end = NowMs() + ms; NowMs() < end; SleepMs(20))
    if (done())
      return true;
  return done();
}

// What the user has open when the signal comes, and how the test sees it on the screen.
struct OpenLoop {
  const char* What;
  std::function<void()> Open;     // returns once its loop has ended (at once when it is the main loop's)
  std::function<bool()> Shown;    // asked from the other thread
  std::function<void()> Dismiss;  // as a user would, only when the test has failed
  const char* Statement = nullptr; // the program's second line; PRINT "What" when none
};

class QuitSignalRequesterGui : public DesktopTavrinoTest {
protected:
  void SetUp() override {
    // As Tavrino's main does: the signals caught, their pipe watched by the event wait.
    CatchQuitSignals();
    DesktopTavrinoTest::SetUp();
  }
  void TearDown() override {
    ResetQuitSignal();
    ResetEventDispatch();
    MainLoop.QuitLoop = 0;
    DesktopTavrinoTest::TearDown();
  }
  // Alt+F in the main window, again until the menu has shown once: the window manager may
  // pass the focus on late. (The signal may close it before this returns.)
  static void OpenFileMenuFromTheKeyboard() {
    for (int64_t end = NowMs() + kGenerousWaitMs; NowMs() < end && !MainLoop.QuitLoop;) {
      ActivateTitled(kMainTitle, false);
      SettleUntil([] { return HasKeyboard(WindowMain); }, 5000);
      PressChord({XK_Alt_L, XK_f});
      if (SettleUntil([] { return MenuShown(); }, 5000))
        return;
    }
  }
};

TEST_F(QuitSignalRequesterGui, QuitSignalDuringARequesterKeepsTheUnsavedProgram) {
  const auto titled = [](const char* title) {
    return [title] { return StackPlaceOf(title, true) >= 0 || CountVisibleWindowsTitled(title) > 0; };
  };
  const auto closeTitled = [](const char* title) {
    return [title] {
      ActivateTitled(title, true);
      PressChord({XK_Escape});
    };
  };
  const OpenLoop loops[] = {
      {"File > Open's requester", [] { Menu(MenuIdOpen); }, titled("Open MMBasic program"),
       closeTitled("Open MMBasic program")},
      {"New Project's folder requester", [] { Menu(MenuIdNewProject); },
       titled("New project: choose or make its folder"),
       closeTitled("New project: choose or make its folder")},
      // File > New asks about the unsaved program first: Tavrino's own message dialog,
      // titled "Tavrino" alone (the main window's title only starts so).
      {"the save question", [] { Menu(MenuIdNew); },
       [] { return WindowFrame("Tavrino").Width > 0; }, closeTitled("Tavrino")},
      // A run's error: the message dialog opens from inside the run.
      {"the run's error dialog", [] { Menu(MenuIdRun); },
       [] { return WindowFrame("Tavrino - Error").Width > 0; }, closeTitled("Tavrino - Error"),
       "ERROR \"stopped here\""},
      {"the code editor's pop-up menu", [] { ShowEditorContextMenu(); }, [] { return MenuShown(); },
       [] { PressChord({XK_Escape}); }},
      // The menu bar's File menu, opened from the keyboard: no loop of its own runs, the
      // main loop goes on under it.
      {"the File menu", [] { OpenFileMenuFromTheKeyboard(); }, [] { return MenuShown(); },
       [] { PressChord({XK_Escape}); }},
  };
  int n = 0;
  for (const OpenLoop& loop : loops) {
    SCOPED_TRACE(loop.What);
    ResetQuitSignal();
    ResetEventDispatch();
    MainLoop.QuitLoop = 0;
    // A named program with an edit not saved.
    const std::string stem = "kept" + std::to_string(++n);
    const std::filesystem::path program = Folder / (stem + ".bas");
    const std::filesystem::path kept = Folder / (stem + ".unsaved.bas");
    WriteBytes(program, "PRINT 1\r\n");
    ProgramModified = 0; // the last round's edit was kept already
    OpenProgramFile(Utf8ToText(program.string()));
    ASSERT_EQ(CurrentProgramFile, Utf8ToText(program.string()));
    const std::string statement =
        loop.Statement ? loop.Statement : "PRINT \"" + std::string(loop.What) + "\"";
    SetEditorText(u"PRINT 1\n" + Utf8ToText(statement) + u"\n");
    ProgramModified = 1;
    SettleUntilHandled(); // the editor's notes of the new text are handled
    const std::string expected = "PRINT 1\r\n" + statement + "\r\n";

    // The user on the other side: waits for the window, then the system sends the signal;
    // the text must be kept while the window is left as it is.
    std::atomic<bool> shown{false}, keptInTime{false}, dismissed{false}, finished{false};
    std::thread system([&] {
      shown = Within(kGenerousWaitMs, loop.Shown);
      if (shown) {
        RaiseQuitSignalForTest(SIGTERM);
        keptInTime = Within(kGenerousWaitMs, [&] { return std::filesystem::exists(kept); });
      }
      // Never left hanging: a window still open after all that is closed as a user would.
      if (!Within(kGenerousWaitMs, [&] { return !loop.Shown(); })) {
        dismissed = true;
        for (int tries = 0; tries < 5 && loop.Shown(); ++tries) {
          loop.Dismiss();
          Within(3000, [&] { return !loop.Shown(); });
        }
      }
      finished = true;
    });
    loop.Open();
    // The main loop goes on as usual: it sees the quit and ends. The toolkit goes on
    // meanwhile, so that what the other thread waits for can come.
    for (int64_t end = NowMs() + 3 * kGenerousWaitMs;
         !(finished && MainLoop.QuitLoop) && NowMs() < end;) {
      if (MainLoop.QuitLoop)
        WaitWindowEvent(10);
      else
        MainLoopPass(10);
    }
    const bool ended = MainLoop.QuitLoop != 0;
    system.join();
    EXPECT_TRUE(shown) << "it never appeared";
    EXPECT_TRUE(keptInTime) << "the unsaved program was not kept while it was open";
    EXPECT_FALSE(dismissed) << "it stayed open after the signal";
    EXPECT_TRUE(ended) << "the main loop did not end";
    EXPECT_EQ(ReadBytes(kept), expected);
    EXPECT_EQ(ReadBytes(program), "PRINT 1\r\n");
    // Kept once: the main loop's own answer to the signal wrote no second file.
    EXPECT_FALSE(std::filesystem::exists(Folder / (stem + ".unsaved-2.bas")));
  }
}

} // namespace
} // namespace tav

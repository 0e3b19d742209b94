// File > Exit, the main window's close box and Alt+F4 end Tavrino while the program waits
// inside a FUNCTION (PAUSE, LINE INPUT #, INPUT) or a SUB, as at any other time: no error
// message about the run that was cut short holds Tavrino open, the settings are written,
// and an unsaved program still gets the save question. Tavrino runs as a process of its
// own on a desktop (openbox).
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/clock.h"
#include "desktop_fixture.h"
#include "support/files.h"

namespace tav {
namespace {

using test::ReadBytes;
using test::WriteBytes;

constexpr const char* kErrorTitle = "Tavrino - Error";
constexpr const char* kQuestionTitle = "Tavrino"; // the save question's whole title
constexpr const char* kConsoleTitle = "Tavrino - Console";

// Waits (polling, at most a minute: the machine may be busy) until ready() holds.
bool WaitFor(const std::function<bool()>& ready) {
  for (int64_t end = NowMs() + 60000; NowMs() < end; SleepMs(50))
    if (ready())
      return true;
  return ready();
}

enum class Way { FileExit, CloseBox, AltF4 };

const char* Describe(Way way) {
  switch (way) {
  case Way::FileExit: return "File > Exit";
  case Way::CloseBox: return "the close box";
  case Way::AltF4: return "Alt+F4";
  }
  return "";
}

// Tavrino on one program file, started, run and asked to end as a user does.
class Session {
public:
  Session(const std::filesystem::path& folder, const std::string& program) : Folder(folder) {
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder / "config");
    ::setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
    WriteBytes(Program(), program);
    Child = SpawnProcess({TAV_TAVRINO_PATH, Program().string()}, Folder / "output.txt");
  }
  ~Session() {
    if (Child > 0 && waitpid(Child, nullptr, WNOHANG) == 0) {
      kill(Child, SIGKILL);
      waitpid(Child, nullptr, 0);
    }
    CloseWindowsTitled(kErrorTitle);
  }
  std::filesystem::path Program() const { return Folder / "waits.bas"; }
  std::filesystem::path SettingsFile() const { return Folder / "config/Tavrino/Tavrino.ini"; }
  bool Alive() const { return Child > 0 && waitpid(Child, nullptr, WNOHANG) == 0; }

  // Start-up is over: the main window, the Pico pop-out and the Console (for a program that
  // prints) are up.
  bool Shown() {
    return Child > 0 && WaitFor([&] {
             return WindowRectTitled(kTitle, X, Y, W, H) &&
                    CountVisibleWindowsTitled("Tavrino - Pico") > 0 &&
                    CountVisibleWindowsTitled(kConsoleTitle) > 0;
           });
  }
  // A click into the code editor where no other window covers it. On a first start the
  // Console (shown for a program from the command line) lies over its left part and the
  // Pico pop-out over its right part: the Console is closed first.
  void ClickEditor() {
    HideConsole();
    WindowRectTitled(kTitle, X, Y, W, H); // it may have moved since it was first shown
    for (int y : {Y + H / 3, Y + H / 4, Y + H / 2})
      for (int x : {X + W / 8, X + W * 3 / 8, X + W * 5 / 8, X + W * 7 / 8})
        if (TopWindowTitleAt(x, y).rfind(kTitle, 0) == 0) {
          ClickScreen(x, y);
          return;
        }
  }
  void HideConsole() {
    CloseWindowsTitled(kConsoleTitle);
    WaitFor([] { return CountVisibleWindowsTitled(kConsoleTitle) == 0; });
  }
  // The keyboard goes to the main window.
  void FocusMainWindow() {
    WaitFor([] {
      ActivateTitled(kTitle, false);
      for (int64_t end = NowMs() + 1000; NowMs() < end; SleepMs(50))
        if (HasInputFocusTitled(kTitle))
          return true;
      return false;
    });
  }
  // A comment line typed at the end of the program, until the title marks it changed.
  bool TypeALine() {
    for (int64_t end = NowMs() + 60000; NowMs() < end;) {
      ClickEditor();
      // Keys pressed before the window manager moved the focus would go elsewhere.
      WaitFor([] { return HasInputFocusTitled(kTitle); });
      PressChord({XK_Control_L, XK_End});
      for (unsigned long key : {XK_Return, XK_apostrophe})
        PressChord({key});
      for (int64_t wait = NowMs() + 3000; NowMs() < wait; SleepMs(50))
        if (WindowTitleStarting(kTitle).find('*') != std::string::npos)
          return true;
    }
    return false;
  }
  // F5 with the Console closed: the run shows it again as it starts, a moment before the
  // program reaches its wait.
  bool Run() {
    HideConsole();
    FocusMainWindow();
    PressChord({XK_F5});
    return WaitFor([] { return CountVisibleWindowsTitled(kConsoleTitle) > 0; });
  }
  void AskToEnd(Way way) {
    if (way == Way::CloseBox) {
      SendCloseToWindowTitled(Child, kTitle, 10000);
      return;
    }
    FocusMainWindow(); // the Console took the keyboard when it was shown
    if (way == Way::AltF4) {
      PressChord({XK_Alt_L, XK_F4});
    } else {
      PressChord({XK_Alt_L, XK_F});
      PressChord({XK_x});
    }
  }
  // Waits for the save question and answers it with a key (Return: Yes, Escape: Cancel).
  bool AnswerQuestion(unsigned long key) {
    int x = 0, y = 0, w = 0, h = 0;
    const bool asked = WaitFor([&] {
      if (!FrameRectOf(kQuestionTitle, true, x, y, w, h))
        return false;
      ActivateTitled(kQuestionTitle, true);
      return ActiveWindowTitle() == kQuestionTitle;
    });
    if (!asked)
      return false;
    PressChord({key});
    return WaitFor([&] { return !FrameRectOf(kQuestionTitle, true, x, y, w, h); });
  }
  // Waits for the process to end, answering (and counting) any error message meanwhile;
  // its wait status, -1 when it went on.
  int WaitForEnd() {
    for (int64_t end = NowMs() + 60000; NowMs() < end; SleepMs(50)) {
      int status = 0;
      if (waitpid(Child, &status, WNOHANG) == Child) {
        Child = 0;
        return status;
      }
      if (CountVisibleWindowsTitled(kErrorTitle) > 0) {
        ErrorShown = true;
        CloseWindowsTitled(kErrorTitle);
      }
    }
    return -1;
  }
  bool ErrorShown = false;

private:
  static constexpr const char* kTitle = "Tavrino (Ver 1.2a) - waits.bas";
  std::filesystem::path Folder;
  pid_t Child = -1;
  int X = 0, Y = 0, W = 0, H = 0;
};

struct WaitCase {
  const char* Name;
  const char* Program;
  Way Ending;
};

#ifdef TAV_TAVRINO_PATH
TEST(ExitWhileWaiting, ExitWhileAFunctionWaitsEndsTavrino) {
  const long wm = StartWindowManager();
  if (wm < 0)
    GTEST_SKIP() << "no window manager could be started (openbox)";
  const StopProcessAtExit stopWm{wm};
  const std::filesystem::path folder = FreshFolder("tav_exit_waiting");

  // Each waits far longer than the test: it is still waiting when asked to end.
  const WaitCase cases[] = {
      {"a FUNCTION in PAUSE",
       "PRINT \"waiting\"\r\ny = F(600000)\r\nPRINT \"after\"\r\n"
       "FUNCTION F(ms) : PAUSE ms : F = 1 : END FUNCTION\r\n",
       Way::FileExit},
      {"a SUB in PAUSE",
       "PRINT \"waiting\"\r\nS 600000\r\nPRINT \"after\"\r\n"
       "SUB S(ms) : PAUSE ms : END SUB\r\n",
       Way::CloseBox},
      {"a FUNCTION at LINE INPUT #",
       "OPEN \"COM1:9600\" AS #1\r\nPRINT \"waiting\"\r\ny = F()\r\nPRINT \"after\"\r\n"
       "FUNCTION F()\r\n  LINE INPUT #1, a$\r\n  F = 1\r\nEND FUNCTION\r\n",
       Way::AltF4},
      {"a FUNCTION at INPUT",
       "PRINT \"waiting\"\r\ny = F()\r\nPRINT \"after\"\r\n"
       "FUNCTION F()\r\n  INPUT \"n\"; a\r\n  F = a\r\nEND FUNCTION\r\n",
       Way::CloseBox},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + ", ended by " + Describe(c.Ending));
    Session tavrino(folder / "session", c.Program);
    ASSERT_TRUE(tavrino.Shown()) << "the windows of start-up did not appear";
    ASSERT_TRUE(tavrino.Run()) << "the program's console did not appear";
    std::filesystem::remove(tavrino.SettingsFile()); // written again on the way out
    tavrino.AskToEnd(c.Ending);
    const int status = tavrino.WaitForEnd();
    EXPECT_FALSE(tavrino.ErrorShown) << "an error message came up";
    ASSERT_NE(status, -1) << "Tavrino went on";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(std::filesystem::exists(tavrino.SettingsFile())) << "no settings were written";
  }

  // An unsaved program: the question comes; Cancel keeps Tavrino and the run going, Yes
  // saves the program and ends Tavrino.
  SCOPED_TRACE("an unsaved program in a FUNCTION's PAUSE");
  Session tavrino(folder / "session", cases[0].Program);
  ASSERT_TRUE(tavrino.Shown()) << "the windows of start-up did not appear";
  ASSERT_TRUE(tavrino.TypeALine()) << "the typed line did not mark the program changed";
  ASSERT_TRUE(tavrino.Run()) << "the program's console did not appear";
  tavrino.AskToEnd(Way::CloseBox);
  ASSERT_TRUE(tavrino.AnswerQuestion(XK_Escape)) << "no save question, or Cancel left it open";
  EXPECT_TRUE(tavrino.Alive()) << "Tavrino ended although the question was cancelled";
  EXPECT_EQ(CountVisibleWindowsTitled(kErrorTitle), 0) << "an error message came up";
  EXPECT_GT(CountVisibleWindowsTitled(kConsoleTitle), 0);
  std::filesystem::remove(tavrino.SettingsFile());
  tavrino.AskToEnd(Way::FileExit);
  ASSERT_TRUE(tavrino.AnswerQuestion(XK_Return)) << "no save question the second time";
  const int status = tavrino.WaitForEnd();
  EXPECT_FALSE(tavrino.ErrorShown) << "an error message came up";
  ASSERT_NE(status, -1) << "Tavrino went on after the program was saved";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(std::filesystem::exists(tavrino.SettingsFile())) << "no settings were written";
  const std::string saved = ReadBytes(tavrino.Program());
  EXPECT_EQ(saved.rfind("PRINT \"waiting\"\r\n", 0), 0u) << saved;
  EXPECT_NE(saved.find("END FUNCTION\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\r\n'"), std::string::npos) << saved; // the typed comment
  std::filesystem::remove_all(folder);
}
#endif

} // namespace
} // namespace tav

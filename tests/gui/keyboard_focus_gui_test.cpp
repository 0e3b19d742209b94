// Where the keys go on a desktop with a window manager (openbox), with real keys and no
// click: every question Tavrino asks takes the keyboard, whichever window had it and
// whatever opened the question.
#include <X11/keysym.h>

#include <atomic>
#include <cctype>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "desktop_fixture.h"
#include "shell/console.h"
#include "shell/program_file.h"
#include "support/files.h"

namespace tav {
namespace {

constexpr const char* kConsole = "Tavrino - Console";
// A window of another program, to have the keyboard while no Tavrino window has it.
constexpr const char* kOtherProgram = "Another program";

// Waits up to ms for done, asking every 50 ms (from a thread of the test's own).
bool PollFor(const std::function<bool()>& done, int ms) {
  for (int64_t end = NowMs() + ms; NowMs() < end; SleepMs(50))
    if (done())
      return true;
  return done();
}

// The keys of a character on a US keyboard (Shift first where it needs it).
std::vector<unsigned long> KeysOf(char c) {
  const auto shifted = [](unsigned long key) { return std::vector<unsigned long>{XK_Shift_L, key}; };
  if (std::islower((unsigned char)c) || std::isdigit((unsigned char)c)) return {(unsigned long)c};
  if (std::isupper((unsigned char)c)) return shifted((unsigned long)std::tolower((unsigned char)c));
  switch (c) {
  case ' ': return {XK_space};
  case '\n': return {XK_Return};
  case '+': return shifted(XK_equal);
  case '/': return {XK_slash};
  case '.': return {XK_period};
  case '-': return {XK_minus};
  case '_': return shifted(XK_minus);
  case '\'': return {XK_apostrophe};
  default: ADD_FAILURE() << "no key for " << c; return {};
  }
}

// Types the text from a thread of its own, key after key with no pause, while the main
// loop runs; Done once every key went.
class Typist {
public:
  explicit Typist(std::string text)
      : Thread([this, text] {
          for (char c : text)
            PressChord(KeysOf(c));
          Finished = true;
        }) {}
  ~Typist() { Thread.join(); }
  bool Done() const { return Finished; }

private:
  std::atomic<bool> Finished{false};
  std::thread Thread;
};

// A user who waits for the question titled title, and once it is the active window with
// the keyboard (never clicked nor activated by the user), presses one key; the question
// must close on it. A question that never takes the keyboard is closed by its close box,
// so the test goes on.
class QuestionUser {
public:
  // First does what opens the question, if anything (as the user).
  QuestionUser(std::string title, unsigned long key, std::function<void()> opens)
      : Thread([this, title, key, opens] {
          const char* name = title.c_str();
          if (opens)
            opens();
          if (!PollFor([name] { return StackPlaceOf(name, true) >= 0; }, kGenerousWaitMs)) {
            Failure = "it never appeared";
          } else if (!PollFor([name] {
                       return ActiveWindowTitle() == name && InputFocusTitle() == name;
                     }, kGenerousWaitMs)) {
            Failure = "it never took the keyboard (active: \"" + ActiveWindowTitle() +
                      "\", keys to: \"" + InputFocusTitle() + "\")";
          } else {
            PressChord({key});
            if (!PollFor([name] { return StackPlaceOf(name, true) < 0; }, kGenerousWaitMs))
              Failure = "it did not close on its key (active: \"" + ActiveWindowTitle() +
                        "\", keys to: \"" + InputFocusTitle() + "\")";
          }
          for (int tries = 0; tries < 10 && StackPlaceOf(name, true) >= 0; ++tries) {
            CloseWindowsTitled(name);
            SleepMs(500);
          }
          Finished = true;
        }) {}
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

class KeyboardFocusGui : public DesktopTavrinoTest {
protected:
  KeyboardFocusGui() { Options.OpenNoProgram = true; }
  void TearDown() override {
    StopProcess(Other);
    DesktopTavrinoTest::TearDown();
  }
  // The window with the keyboard before a question opens.
  enum class From { MainWindow, ToolWindow, OtherProgram };
  static const char* Describe(From from) {
    switch (from) {
    case From::MainWindow: return "the main window active";
    case From::ToolWindow: return "the Console active";
    default: return "another program active";
    }
  }
  // Makes the window active and waits until it has the keyboard.
  void Activate(From from) {
    if (from == From::OtherProgram && Other <= 0) {
      Other = SpawnProcess({"/usr/bin/xmessage", "-title", kOtherProgram, "-geometry",
                            "300x80+0+0", "Another program"});
      ASSERT_GT(Other, 0) << "xmessage (x11-utils) did not start";
    }
    if (from == From::ToolWindow && !OnScreen(WindowConsole)) {
      ShowConsoleWindowNow(1);
      ASSERT_TRUE(WaitFor([] { return OnScreen(WindowConsole); }));
    }
    const std::string title = from == From::MainWindow ? TextToUtf8(GetWindowTitle(WindowMain))
                              : from == From::ToolWindow ? kConsole
                                                         : kOtherProgram;
    ASSERT_TRUE(WaitFor([&] {
      if (ActiveWindowTitle() != title)
        ActivateTitled(title.c_str(), true);
      return ActiveWindowTitle() == title && InputFocusTitle() == title;
    })) << title << " never had the keyboard";
  }
  long Other = -1;
};

// Every question, opened by the main window's activation, a menu, a run or a timer while the
// main window, a tool window or another program has the keyboard, takes it at once: Enter
// answers the first button and Esc the last, with no click.
TEST_F(KeyboardFocusGui, EveryQuestionTakesTheKeyboard) {
  const std::filesystem::path program = Folder / "watched.bas";
  test::WriteBytes(program, "PRINT 1\n");
  OpenProgramFile(Utf8ToText(program.string()));
  ASSERT_EQ(CurrentProgramFile, Utf8ToText(program.string()));
  int edits = 0;
  int editorX = 0, editorY = 0; // a point of the editor no other window covers

  struct Question {
    const char* Name;
    const char* Title;
    // Opens the question (the main loop runs on while it is open).
    std::function<void(From)> Open;
    // What the user does that opens it, if anything (from the user's thread, while the
    // main loop runs).
    std::function<void(From)> UserOpens;
    // After the answer: did Enter (first) or Esc (last) answer it as it should?
    std::function<bool(bool enter)> Answered;
  };
  const std::vector<Question> questions = {
      {"the file changed on disk, seen as a Tavrino window is activated",
       "Tavrino - File changed",
       [](From) {},
       // Another program changes the file; the check comes with the next activation of
       // one of Tavrino's windows, as the user comes back to Tavrino with a click on its
       // editor, or goes from it to the Console.
       [&](From from) {
         // Saved whole at once, as editors save: a check between the truncation and the
         // write of an ordinary write would rightly see two changes and ask twice.
         const std::filesystem::path saved = Folder / "watched.bas.new";
         test::WriteBytes(saved, "PRINT " + std::to_string(++edits * 1000) + "\n");
         std::filesystem::rename(saved, program);
         if (from == From::MainWindow)
           ActivateTitled(kConsole, true);
         else
           ClickScreen(editorX, editorY);
       },
       [&](bool enter) {
         const bool reloaded =
             EditorGetAllText().find(Utf8ToText(std::to_string(edits * 1000))) != Text::npos;
         return enter ? reloaded && !ProgramModified : !reloaded && ProgramModified;
       }},
      {"the save question of File > Exit", "Tavrino",
       [&](From) {
         ProgramModified = 1;
         // Called here: Yes would end the main loop.
         HandleEvent(test::MenuEvent(MenuIdExit));
       },
       {},
       [&](bool enter) { return enter ? !ProgramModified : ProgramModified != 0; }},
      {"Help > About", "Tavrino - About", [&](From) { PostEvent(test::MenuEvent(MenuIdAbout)); },
       {}, [](bool) { return true; }},
      {"an error of a run", "Tavrino - Error",
       [&](From) {
         SetEditorText(u"PRINT 1 / 0\n");
         PostEvent(test::MenuEvent(MenuIdRun));
       },
       {},
       [](bool) { return RunState == kStopped; }},
  };
  ProgramModified = 0;
  for (const Question& question : questions)
    for (From from : {From::MainWindow, From::ToolWindow, From::OtherProgram})
      for (unsigned long key : {XK_Return, XK_Escape}) {
        SCOPED_TRACE(std::string(question.Name) + ", " + Describe(from) + ", " +
                     (key == XK_Return ? "Enter" : "Esc"));
        ASSERT_NO_FATAL_FAILURE(Activate(from));
        if (from != From::MainWindow) {
          ASSERT_TRUE(UncoveredPoint(GadgetCodeEditor, editorX, editorY));
        }
        QuestionUser user(question.Title, key,
                          question.UserOpens ? [&] { question.UserOpens(from); }
                                             : std::function<void()>());
        question.Open(from);
        SettleUntil([&user] { return user.Done(); }, 3 * kGenerousWaitMs);
        EXPECT_EQ(user.Join(), "");
        EXPECT_TRUE(SettleUntil([&] { return question.Answered(key == XK_Return); }));
        // Whatever the answer, the next case starts from a saved, stopped program.
        if (RunState != kStopped)
          StopRunningProgram();
        SetEditorText(EditorGetAllText());
        ProgramModified = 0;
        FileSave();
        ProgramModified = 0;
      }
}

// With fresh settings the first command-box line opens the Console; the next line typed
// straight after it, with no pause and no click, reaches the command box all the same.
TEST_F(KeyboardFocusGui, TheCommandBoxKeepsTheFocusWhenTheConsoleOpens) {
  ShowConsoleWindow(0);
  ASSERT_TRUE(WaitFor([] { return !OnScreen(WindowConsole); }));
  ASSERT_TRUE(WaitFor([] { return OnScreen(WindowCommand); }));
  // The user clicks into the command box.
  ASSERT_TRUE(WaitFor([] {
    int x = 0, y = 0;
    if (GetActiveGadget() != GadgetCommandBox && UncoveredPoint(GadgetCommandBox, x, y))
      ClickScreen(x, y);
    return GetActiveGadget() == GadgetCommandBox && HasKeyboard(WindowCommand);
  })) << "the command box never had the keyboard";
  Typist typist("PRINT 1+1\nPRINT 3+3\n");
  EXPECT_TRUE(SettleUntil([] { return ConsoleHolds(u"> PRINT 3+3") && ConsoleHolds(u" 6"); }))
      << "the second line was lost: " << [] {
           std::string lines;
           for (int i = 0; i < ConsoleLineCount(); ++i)
             lines += "[" + TextToUtf8(ConsoleLineText(i)) + "]";
           return lines + " box: " + TextToUtf8(GetGadgetText(GadgetCommandBox));
         }();
  EXPECT_TRUE(ConsoleHolds(u" 2"));
  EXPECT_TRUE(OnScreen(WindowConsole));
  EXPECT_TRUE(SettleUntil([&typist] { return typist.Done(); }));
  EXPECT_EQ(GetActiveGadget(), GadgetCommandBox);
  EXPECT_TRUE(HasKeyboard(WindowCommand));
}

// After File > Open (the name typed in the requester) and after a recent file chosen while
// the command box had the keyboard, the keys typed next go into the program opened.
TEST_F(KeyboardFocusGui, KeysReachTheEditorAfterOpen) {
  const std::filesystem::path first = Folder / "first.bas", second = Folder / "second.bas";
  test::WriteBytes(first, "PRINT 1\n");
  test::WriteBytes(second, "PRINT 2\n");
  {
    SCOPED_TRACE("File > Open");
    ASSERT_NO_FATAL_FAILURE(Activate(From::MainWindow));
    // The user types the whole name into the requester, Enter, then a comment.
    std::atomic<bool> typed{false};
    std::thread user([&] {
      const char* title = "Open MMBasic program";
      if (PollFor([title] { return InputFocusTitle() == title; }, kGenerousWaitMs)) {
        for (char c : first.string() + "\n") PressChord(KeysOf(c));
        if (PollFor([title] { return StackPlaceOf(title, true) < 0; }, kGenerousWaitMs))
          for (char c : std::string("' typed")) PressChord(KeysOf(c));
      }
      CloseWindowsTitled(title);
      typed = true;
    });
    Menu(MenuIdOpen);
    SettleUntil([&typed] { return typed.load(); });
    user.join();
    EXPECT_EQ(CurrentProgramFile, Utf8ToText(first.string()));
    EXPECT_TRUE(SettleUntil([] { return EditorGetAllText().find(u"' typed") != Text::npos; }))
        << TextToUtf8(EditorGetAllText());
  }
  {
    SCOPED_TRACE("a recent file");
    ProgramModified = 0;
    OpenProgramFile(Utf8ToText(second.string()));
    ProgramModified = 0;
    // The recent list: second first, then first. The command box has the keyboard.
    ASSERT_TRUE(WaitFor([] {
      int x = 0, y = 0;
      if (GetActiveGadget() != GadgetCommandBox && UncoveredPoint(GadgetCommandBox, x, y))
        ClickScreen(x, y);
      return GetActiveGadget() == GadgetCommandBox && HasKeyboard(WindowCommand);
    })) << "the command box never had the keyboard";
    HandleEvent(test::MenuEvent(MenuIdRecentFirst + 1));
    ASSERT_EQ(CurrentProgramFile, Utf8ToText(first.string()));
    // The main window comes to the front through the window manager, which takes its
    // time; the user types once it has (a key pressed before goes where it always went).
    ASSERT_TRUE(WaitFor([] { return HasKeyboard(WindowMain); }))
        << "the main window never took the keyboard";
    Typist typist("' again");
    EXPECT_TRUE(SettleUntil([] { return EditorGetAllText().find(u"' again") != Text::npos; }))
        << TextToUtf8(EditorGetAllText());
    EXPECT_TRUE(SettleUntil([&typist] { return typist.Done(); }));
  }
}

} // namespace
} // namespace tav

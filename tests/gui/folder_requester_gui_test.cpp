// The folder requester of the real toolkit on a desktop with a window manager: a folder
// typed into it (Ctrl+L, the path, Enter) is the folder it returns, whatever that folder
// holds.
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "desktop_fixture.h"
#include "shell/program_file.h"
#include "shell/settings.h"

namespace tav {
namespace {

constexpr const char* kNewProject = "New project: choose or make its folder";

// A user who waits for the requester titled title, presses Ctrl+L (for a folder), types the
// path and presses Enter, and sees it close; Esc closes it should Enter not (so the test
// never hangs on it). With escapeWhenBack, a requester that comes back (after a question
// answered No) is closed with Esc.
class FolderTyper {
public:
  explicit FolderTyper(std::string path, std::string title = kNewProject,
                       bool locationKey = true, bool escapeWhenBack = false)
      : Thread([this, path, title, locationKey, escapeWhenBack] {
          const char* t = title.c_str();
          const auto waitFor = [](const std::function<bool()>& done, int ms) {
            for (int64_t end = NowMs() + ms; NowMs() < end; SleepMs(50))
              if (done()) return true;
            return done();
          };
          const auto shown = [t] {
            return StackPlaceOf(t, true) >= 0 && WindowFrame(t).Width > 0;
          };
          const auto gone = [t] { return StackPlaceOf(t, true) < 0; };
          const auto takeFocus = [&] {
            if (ActiveWindowTitle() != title) ActivateTitled(t, true);
            return waitFor([&] { return ActiveWindowTitle() == title; }, kGenerousWaitMs);
          };
          if (!waitFor(shown, kGenerousWaitMs)) {
            Failure = "the requester never appeared";
            Finished = true;
            return;
          }
          if (!takeFocus()) Failure = "the requester never had the focus; ";
          if (locationKey) PressChord({XK_Control_L, XK_l});
          for (char c : path) {
            const bool shift = std::isupper((unsigned char)c) || c == '_';
            unsigned long key = c == '/' ? XK_slash : c == '_' ? XK_underscore
                                : c == '-' ? XK_minus : c == '.' ? XK_period
                                : (unsigned long)std::tolower((unsigned char)c);
            if (shift)
              PressChord({XK_Shift_L, key});
            else
              PressChord({key});
          }
          PressChord({XK_Return});
          // GTK may still be completing the name typed (its list of completions takes the
          // first Enter): a user presses Enter again.
          if (!waitFor(gone, 3000) && takeFocus()) PressChord({XK_Return});
          if (!waitFor(gone, kGenerousWaitMs)) {
            Failure += "Enter did not close the requester";
          } else if (escapeWhenBack) {
            if (!waitFor(shown, kGenerousWaitMs))
              Failure += "the requester did not come back";
            else if (takeFocus())
              PressChord({XK_Escape});
            waitFor(gone, kGenerousWaitMs);
          }
          for (int tries = 0; tries < 5 && !gone(); ++tries) {
            ActivateTitled(t, true);
            PressChord({XK_Escape});
            waitFor(gone, 5000);
          }
          Finished = true;
        }) {}
  std::string Join() {
    while (!Finished) MainLoopPass(10);
    Thread.join();
    return Failure;
  }

private:
  std::string Failure;
  std::atomic<bool> Finished{false};
  std::thread Thread;
};

class FolderRequesterGui : public DesktopTavrinoTest {
protected:
  FolderRequesterGui() { Options.OpenNoProgram = true; }
  // File > Project > New Project... with the folder typed; the texts of the message
  // dialogs it showed (each answered No, or OK).
  std::vector<std::string> NewProjectTyped(const std::filesystem::path& folder) {
    std::vector<std::string> asked;
    SetMessageDialogShownHook([&asked](const MessageDialogView& view) {
      asked.push_back(TextToUtf8(GetGadgetText(view.TextArea)));
      PostEvent(test::GadgetEvent(view.Buttons.back(), EventType::LeftClick));
    });
    FolderTyper user(folder.string());
    Menu(MenuIdNewProject);
    EXPECT_EQ(user.Join(), "") << folder;
    SetMessageDialogShownHook({});
    return asked;
  }
};

// Not yet mended: GTK's location entry completes the typed folder's lone sub-folder, and
// Enter returns that sub-folder.
TEST_F(FolderRequesterGui, NewProjectInATypedFolderMakesItThere) {
  const std::filesystem::path leg = Folder / "Leg", empty = Folder / "Empty";
  std::filesystem::create_directories(leg / "data");
  std::filesystem::create_directories(empty);

  // The requester starts in the folder of the program open.
  {
    std::ofstream(Folder / "start.bas") << "PRINT 1\r\n";
  }
  OpenProgramFile(Utf8ToText((Folder / "start.bas").string()));
  ASSERT_EQ(CurrentProgramFile, Utf8ToText((Folder / "start.bas").string()));
  const std::string again = (empty / "Empty.tavproj").string() + "\nis there already. Open it?";
  auto asksAgain = [&again](const std::vector<std::string>& asked) {
    return std::find(asked.begin(), asked.end(), again) != asked.end();
  };

  EXPECT_FALSE(asksAgain(NewProjectTyped(leg)));
  EXPECT_TRUE(std::filesystem::exists(leg / "Leg.tavproj"));
  EXPECT_FALSE(std::filesystem::exists(leg / "data" / "data.tavproj"));
  EXPECT_EQ(Settings.Program.ProjectFilePath, Utf8ToText((leg / "Leg.tavproj").string()));

  EXPECT_FALSE(asksAgain(NewProjectTyped(empty)));
  EXPECT_TRUE(std::filesystem::exists(empty / "Empty.tavproj"));
  // The same folder again: the project there is offered, not one made in a sub-folder.
  EXPECT_TRUE(asksAgain(NewProjectTyped(empty)));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(empty))
    if (entry.path().extension() == ".tavproj") {
      EXPECT_EQ(entry.path(), empty / "Empty.tavproj");
    }
}

// With no program loaded the requester opened in GTK's "Recent" view: the folder typed
// there was completed to its sub-folder, Open stayed greyed and Enter did nothing, so no
// project could be made without the mouse. It opens in a real folder now.
TEST_F(FolderRequesterGui, NewProjectInATypedFolderWithNoProgramLoaded) {
  ASSERT_TRUE(CurrentProgramFile.empty());
  const std::filesystem::path arm = Folder / "Arm", leg = Folder / "Leg";
  std::filesystem::create_directories(arm / "data");
  std::filesystem::create_directories(leg);

  EXPECT_TRUE(NewProjectTyped(arm).empty());
  EXPECT_TRUE(std::filesystem::exists(arm / "Arm.tavproj"));
  EXPECT_FALSE(std::filesystem::exists(arm / "data" / "data.tavproj"));
  EXPECT_EQ(Settings.Program.ProjectFilePath, Utf8ToText((arm / "Arm.tavproj").string()));
  EXPECT_TRUE(CurrentProgramFile.empty());

  // Again, the requester now opening in the folder chosen last.
  EXPECT_TRUE(NewProjectTyped(leg).empty());
  EXPECT_TRUE(std::filesystem::exists(leg / "Leg.tavproj"));
  EXPECT_EQ(Settings.Program.ProjectFilePath, Utf8ToText((leg / "Leg.tavproj").string()));
}

// The real save requester: a name typed with its extension once replaced the file without
// a question. It is asked once (the toolkit's own question is off), and No keeps the file.
TEST_F(FolderRequesterGui, SaveAsInTheRealRequesterAsksBeforeReplacing) {
  const std::filesystem::path b = Folder / "b.bas";
  std::ofstream(b) << "OLD\r\n";
  SetEditorText(u"PRINT \"new\"\r\n");
  std::vector<std::string> asked;
  SetMessageDialogShownHook([&asked](const MessageDialogView& view) {
    asked.push_back(TextToUtf8(GetGadgetText(view.TextArea)));
    PostEvent(test::GadgetEvent(view.Buttons.back(), EventType::LeftClick)); // No
  });
  for (const std::filesystem::path& typed : {b, Folder / "b"}) {
    SCOPED_TRACE(typed.string());
    asked.clear();
    FolderTyper user(typed.string(), "Save MMBasic program", false, true);
    Menu(MenuIdSaveAs);
    EXPECT_EQ(user.Join(), "");
    EXPECT_EQ(asked, std::vector<std::string>{"b.bas already exists.\nReplace it?"});
    std::ifstream in(b);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "OLD\r");
    EXPECT_TRUE(CurrentProgramFile.empty());
  }
  SetMessageDialogShownHook({});
}

} // namespace
} // namespace tav

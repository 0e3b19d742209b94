// The toolbars and the windows' texts as a user sees them on a desktop (openbox): each
// change of the run state is drawn at once, every button shows at the windows' default
// widths, and no text is cut short. What the screen shows is read from the X server, so
// a picture that was never drawn again counts as it looks.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/statusbr.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/clock.h"
#include "core/console_state.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "deploy/check_and_deploy.h"
#include "editor/breakpoints.h"
#include "editor/code_appearance.h"
#include "editor/code_editor.h"
#include "desktop_fixture.h"
#include "platform/ui/ui.h"
#include "shell/char_map.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"
#include "shell/message_dialog.h"
#include "shell/status_bar.h"
#include "support/events.h"
#include "support/program_state.h"

namespace tav {
namespace {

// Colours of the pictures in full strength (a disabled picture is drawn faded).
constexpr uint32_t kOpenYellow = 0xEBB432;
constexpr uint32_t kRunGreen = 0x1EA03C;
constexpr uint32_t kPauseOrange = 0xE69600;
constexpr uint32_t kStopRed = 0xAA1414;

// Whether the button's picture shows in full strength on the screen now.
bool ShownEnabled(int id, uint32_t colour) {
  const UiRect r = ToolBarButtonScreenRect(ToolbarMain, id);
  if (r.Width < 1)
    return false;
  const std::vector<uint32_t> pixels = ScreenPixels(r.X, r.Y, r.Width, r.Height);
  return std::count(pixels.begin(), pixels.end(), colour) >= 10;
}

// How the run buttons look: Open stands for New, Check and Deploy, Run for Step and
// Step Over.
struct Look {
  bool Open, Run, Pause, Stop;
  bool operator==(const Look&) const = default;
};
constexpr Look kLooksStopped{true, true, false, false};
constexpr Look kLooksRunning{false, false, true, true};
constexpr Look kLooksPaused{false, true, false, true};
constexpr Look kAllDisabled{false, false, false, false};

Look ToolbarLook() {
  return Look{ShownEnabled(MenuIdOpen, kOpenYellow), ShownEnabled(MenuIdRun, kRunGreen),
              ShownEnabled(MenuIdPause, kPauseOrange), ShownEnabled(MenuIdStop, kStopRed)};
}

std::string Describe(const Look& l) {
  return std::string("Open ") + (l.Open ? "on" : "off") + ", Run " + (l.Run ? "on" : "off") +
         ", Pause " + (l.Pause ? "on" : "off") + ", Stop " + (l.Stop ? "on" : "off");
}

// Standard error of the process gathered while it lives (the toolkit's warnings).
class StderrCapture {
public:
  explicit StderrCapture(const std::filesystem::path& file) : File(file) {
    std::fflush(stderr);
    Saved = dup(2);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      dup2(fd, 2);
      close(fd);
    }
  }
  ~StderrCapture() { Stop(); }
  std::string Stop() {
    if (Saved >= 0) {
      std::fflush(stderr);
      dup2(Saved, 2);
      close(Saved);
      Saved = -1;
    }
    std::ifstream in(File);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

private:
  std::filesystem::path File;
  int Saved = -1;
};

class ToolbarTextsGui : public DesktopTavrinoTest {
protected:
  void SetUp() override {
    DesktopTavrinoTest::SetUp();
    if (Started)
      ActivateWindow(WindowMain);
  }
  // Waits until the toolbar looks as expected; a failure says how it looked.
  static void ExpectLook(const Look& expected, const char* when) {
    Look seen{};
    EXPECT_TRUE(WaitFor([&] { return (seen = ToolbarLook()) == expected; }))
        << when << ": the toolbar shows " << Describe(seen);
  }
};

TEST_F(ToolbarTextsGui, ToolbarShowsEachRunStateAtOnce) {
  ExpectLook(kLooksStopped, "after start-up");
  SetEditorText(u"DO : LOOP\n");
  Menu(MenuIdRun);
  ExpectLook(kLooksRunning, "running");
  Menu(MenuIdPause);
  ExpectLook(kLooksPaused, "paused");
  Menu(MenuIdStop);
  ExpectLook(kLooksStopped, "stopped");

  // A breakpoint holds the run; Continue runs it to its end.
  SetEditorText(u"X = 1\nX = 2\nX = 3\n");
  ToggleBreakpoint(2);
  Menu(MenuIdRun);
  ASSERT_TRUE(WaitFor([] { return RunState != kStopped && Paused; }));
  ExpectLook(kLooksPaused, "at the breakpoint");
  Menu(MenuIdBreak); // Continue
  ASSERT_TRUE(WaitFor([] { return RunState == kStopped; }));
  ExpectLook(kLooksStopped, "after Continue ran the program to its end");

  // A run that ends in an error shows its message: while it waits the main window takes
  // nothing, and every button is drawn disabled, none as if the program still ran.
  // Answered, the buttons are those of a stopped program.
  Look seen{};
  bool allDisabled = false;
  SetMessageDialogShownHook([&](const MessageDialogView& view) {
    for (int64_t end = NowMs() + 60000; !allDisabled && NowMs() < end;) {
      WaitWindowEvent(20);
      allDisabled = (seen = ToolbarLook()) == kAllDisabled;
    }
    PostEvent(test::GadgetEvent(view.Buttons.front(), EventType::LeftClick));
  });
  SetEditorText(u"DO : LOOP UNTIL INKEY$ <> \"\"\nX = 1 / 0\n");
  Menu(MenuIdRun);
  ExpectLook(kLooksRunning, "running until a key comes");
  KeyBuffer += u"k";
  ASSERT_TRUE(WaitFor([] { return RunState == kStopped; }));
  EXPECT_TRUE(allDisabled) << "under the error's message the toolbar shows " << Describe(seen);
  ExpectLook(kLooksStopped, "after the error's message");
}

// The strongest colour of a button's picture on the screen: the largest difference
// between a pixel's brightest and darkest part (0 grey or white).
int Vividness(int id) {
  const UiRect r = ToolBarButtonScreenRect(ToolbarMain, id);
  if (r.Width < 1)
    return -1;
  int most = 0;
  for (uint32_t p : ScreenPixels(r.X, r.Y, r.Width, r.Height)) {
    const int c[3] = {int(p >> 16) & 255, int(p >> 8) & 255, int(p) & 255};
    most = std::max(most, *std::max_element(c, c + 3) - *std::min_element(c, c + 3));
  }
  return most;
}

// Under a dialog every button is disabled with its window, and the bar still shows the
// state of the run: the buttons the run enables keep more colour than those it disables,
// never the other way round.
TEST_F(ToolbarTextsGui, TheToolbarKeepsTheRunStateUnderADialog) {
  struct Case {
    const char* Name;
    const char16_t* Program; // run first, or none
    std::vector<int> Enabled, Disabled;
  };
  const Case cases[] = {
      {"stopped", nullptr, {MenuIdOpen, MenuIdRun}, {MenuIdPause, MenuIdStop, MenuIdBreak}},
      {"running", u"DO : PAUSE 10 : LOOP\n", {MenuIdPause, MenuIdStop}, {MenuIdOpen, MenuIdRun}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Program) {
      Run(c.Program);
      ExpectLook(kLooksRunning, "before the dialog");
    } else {
      ExpectLook(kLooksStopped, "before the dialog");
    }
    bool shown = false, told = false;
    std::string seen;
    SetMessageDialogShownHook([&](const MessageDialogView& view) {
      shown = true;
      for (int64_t end = NowMs() + 60000; !told && NowMs() < end;) {
        WaitWindowEvent(20);
        int weakestOn = 255, strongestOff = 0;
        seen.clear();
        for (int id : c.Enabled) {
          weakestOn = std::min(weakestOn, Vividness(id));
          seen += " on " + std::to_string(id) + ":" + std::to_string(Vividness(id));
        }
        for (int id : c.Disabled) {
          strongestOff = std::max(strongestOff, Vividness(id));
          seen += " off " + std::to_string(id) + ":" + std::to_string(Vividness(id));
        }
        // Under the dialog no picture shows in full strength; the run's state shows.
        told = ToolbarLook() == kAllDisabled && weakestOn > strongestOff + 15;
      }
      PostEvent(test::GadgetEvent(view.Buttons.front(), EventType::LeftClick));
    });
    Menu(MenuIdAbout);
    SetMessageDialogShownHook({});
    EXPECT_TRUE(shown);
    EXPECT_TRUE(told) << "under the dialog the toolbar shows" << seen;
    ExpectLook(c.Program ? kLooksRunning : kLooksStopped, "after the dialog");
    if (c.Program)
      Menu(MenuIdStop);
  }
}

// What field 0 of the main window's status bar shows (read from the toolkit's bar).
std::string ShownNotice() {
  for (wxWindow* w : wxTopLevelWindows) {
    auto* frame = wxDynamicCast(w, wxFrame);
    if (frame && frame->GetTitle().StartsWith(kMainTitle) && frame->GetStatusBar())
      return frame->GetStatusBar()->GetStatusText(0).utf8_string();
  }
  return "(no status bar)";
}

std::vector<uint32_t> ButtonPixels(int id) {
  const UiRect r = ToolBarButtonScreenRect(ToolbarMain, id);
  return ScreenPixels(r.X, r.Y, r.Width, r.Height);
}

// A Step clicked with the mouse: the notice it leaves stays in field 0 while the pointer
// rests on the button, goes on to the next button and leaves the bar.
TEST_F(ToolbarTextsGui, ToolbarHoverKeepsTheStatus) {
  SetEditorText(u"PRINT 1\nPRINT 2\nPRINT 3\n");
  const UiRect editor = GadgetScreenRect(GadgetCodeEditor);
  const int awayX = editor.X + editor.Width / 2, awayY = editor.Y + editor.Height / 2;
  ASSERT_TRUE(MovePointer(awayX, awayY));
  const auto centre = [](int id) {
    const UiRect r = ToolBarButtonScreenRect(ToolbarMain, id);
    return std::pair<int, int>{r.X + r.Width / 2, r.Y + r.Height / 2};
  };
  const auto [stepX, stepY] = centre(MenuIdStep);
  const auto [overX, overY] = centre(MenuIdStepOver);
  ASSERT_TRUE(WaitFor([&] {
    return TopWindowTitleAt(stepX, stepY).rfind(kMainTitle, 0) == 0 &&
           TopWindowTitleAt(overX, overY).rfind(kMainTitle, 0) == 0;
  })) << "a window lies over the toolbar";
  ExpectLook(kLooksStopped, "before the step");
  const std::vector<uint32_t> stepIdle = ButtonPixels(MenuIdStep);

  // The pointer rests on Step (the button lights up), then clicks it.
  ASSERT_TRUE(MovePointer(stepX, stepY));
  ASSERT_TRUE(WaitFor([&] { return ButtonPixels(MenuIdStep) != stepIdle; }))
      << "Step never lit up under the pointer";
  ASSERT_TRUE(ClickScreen(stepX, stepY));
  ASSERT_TRUE(WaitFor([] { return RunState != kStopped && Paused; })) << "the click did not step";
  const std::string notice = TextToUtf8(StatusText());
  EXPECT_EQ(notice.rfind("Paused at line 1", 0), 0u) << notice;
  EXPECT_TRUE(WaitFor([&] { return ShownNotice() == notice; }))
      << "under the pointer field 0 shows \"" << ShownNotice() << "\"";

  // On to Step Over, then off the bar: the notice stays.
  const std::vector<uint32_t> overIdle = ButtonPixels(MenuIdStepOver);
  ASSERT_TRUE(MovePointer(overX, overY));
  std::vector<uint32_t> overLit;
  ASSERT_TRUE(WaitFor([&] { return (overLit = ButtonPixels(MenuIdStepOver)) != overIdle; }));
  EXPECT_EQ(ShownNotice(), notice);
  ASSERT_TRUE(MovePointer(awayX, awayY));
  ASSERT_TRUE(WaitFor([&] { return ButtonPixels(MenuIdStepOver) != overLit; }))
      << "Step Over stayed lit after the pointer left";
  ASSERT_TRUE(SettleUntilHandled());
  EXPECT_EQ(ShownNotice(), notice);
  EXPECT_EQ(TextToUtf8(StatusText()), notice);
  Menu(MenuIdStop);
}

// Stepping to the end leaves the buttons of a stopped program on the screen. Each step is
// handled by the main loop as a key's would be: the run state changes twice in the pass (on
// to running, then to paused or stopped), with the status text drawn in between.
TEST_F(ToolbarTextsGui, ToolbarShowsTheStoppedStateAfterSteppingToTheEnd) {
  // The console the programs show stays below the toolbar.
  ShowConsoleWindow(1);
  const UiRect run = ToolBarButtonScreenRect(ToolbarMain, MenuIdRun);
  ASSERT_GT(run.Width, 0);
  ResizeWindow(WindowConsole, UiKeep, run.Y + 3 * run.Height, UiKeep, UiKeep);
  const auto uncovered = [] {
    for (int id : {MenuIdOpen, MenuIdRun, MenuIdPause, MenuIdStop}) {
      const UiRect r = ToolBarButtonScreenRect(ToolbarMain, id);
      if (TopWindowTitleAt(r.X + r.Width / 2, r.Y + r.Height / 2).rfind(kMainTitle, 0) != 0)
        return false;
    }
    return true;
  };
  ASSERT_TRUE(WaitFor(uncovered)) << "a window lies over the toolbar";

  struct Case {
    const char* Name;
    const char16_t* Program;
    int StepId;
  };
  const Case cases[] = {
      {"Step", u"PRINT \"a\"\nPRINT \"b\"\n", MenuIdStep},
      {"Step Over", u"PRINT \"a\"\nPRINT \"b\"\n", MenuIdStepOver},
      {"Step through a SUB left by EXIT SUB inside SELECT CASE",
       u"Show 2\nPRINT \"done\"\nSUB Show(n)\n  SELECT CASE n\n    CASE 2\n"
       u"      PRINT \"two\"\n      EXIT SUB\n  END SELECT\nEND SUB\n",
       MenuIdStep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetEditorText(c.Program);
    ExpectLook(kLooksStopped, "before the first step");
    int steps = 0;
    do {
      PostEvent(test::MenuEvent(c.StepId));
      ASSERT_TRUE(SettleUntilHandled());
      ASSERT_TRUE(WaitFor([] { return RunState == kStopped || Paused; }));
      if (RunState != kStopped)
        ExpectLook(kLooksPaused, "paused after a step");
    } while (RunState != kStopped && ++steps < 20);
    ASSERT_EQ(RunState, kStopped) << "the steps never reached the end";
    EXPECT_EQ(StatusText(), u"Program finished");
    ExpectLook(kLooksStopped, "after stepping to the end");
  }
}

// Whether every one of the buttons has its place on the bar.
template <size_t N> bool EveryButtonPlaced(int toolbar, const int (&ids)[N]) {
  for (int id : ids)
    if (ToolBarButtonScreenRect(toolbar, id).Width < 1)
      return false;
  return true;
}

TEST_F(ToolbarTextsGui, EveryToolbarButtonShowsAtDefaultWidths) {
  const int consoleButtons[] = {MenuIdConsoleClear,  MenuIdConsoleCopySelected,
                                MenuIdConsoleCopyAll, MenuIdConsoleSave,
                                MenuIdSendCtrlC,     MenuIdConsoleFont,
                                MenuIdConsoleColours};
  const int mainButtons[] = {MenuIdNew,   MenuIdOpen,  MenuIdSave,  MenuIdCheck,
                             MenuIdDeploy, MenuIdRun,  MenuIdPause, MenuIdBreak,
                             MenuIdStop,  MenuIdStep,  MenuIdStepOver, MenuIdTrace};
  ShowConsoleWindow(1);
  // The window manager maps the console; then every button has its place on the bar.
  ASSERT_TRUE(WaitFor([] { return ToolBarButtonScreenRect(ToolbarConsole, MenuIdConsoleClear).Width > 0; }));
  WaitFor([&] { return EveryButtonPlaced(ToolbarConsole, consoleButtons); });
  MaybeSave(CaptureWindowImage(WindowConsole), "console_toolbar");
  for (int id : consoleButtons)
    EXPECT_GT(ToolBarButtonScreenRect(ToolbarConsole, id).Width, 0) << "console button " << id;

  // The main window at its smallest width.
  ResizeWindow(WindowMain, UiKeep, UiKeep, 760, UiKeep);
  ASSERT_TRUE(WaitFor([] { return WindowWidth(WindowMain) == 760; }));
  const UiRect editor = GadgetScreenRect(GadgetCodeEditor);
  WaitFor([&] { return EveryButtonPlaced(ToolbarMain, mainButtons); });
  MaybeSave(CaptureWindowImage(WindowMain), "main_toolbar_760");
  for (int id : mainButtons) {
    const UiRect r = ToolBarButtonScreenRect(ToolbarMain, id);
    EXPECT_GT(r.Width, 0) << "main button " << id;
    EXPECT_LE(r.X + r.Width, editor.X + 760) << "main button " << id;
  }
}

// Every label, button, check box and combo box of the window shows its whole text: its
// text fits its width and the gadget ends inside the window.
void ExpectWholeTexts(int window) {
  for (int g = 0; g < 5000; ++g) {
    if (!GadgetExists(g) || GadgetWindow(g) != window || IsGadgetHidden(g))
      continue;
    const int needed = GadgetNeededWidth(g);
    if (needed <= 0)
      continue;
    EXPECT_LE(needed, GadgetWidth(g)) << "gadget " << g << " \"" << TextToUtf8(GetGadgetText(g))
                                      << "\" is cut short";
    EXPECT_LE(GadgetX(g) + std::max(GadgetWidth(g), needed), WindowWidth(window))
        << "gadget " << g << " \"" << TextToUtf8(GetGadgetText(g)) << "\" runs past the window";
  }
}

TEST_F(ToolbarTextsGui, DeployAppearanceAndCharacterMapShowWholeTexts) {
  ShowDeployWindow(1);
  ASSERT_TRUE(WaitFor([] { return IsWindowVisible(WindowDeploy); }));
  MaybeSave(CaptureWindowImage(WindowDeploy), "deploy");
  ExpectWholeTexts(WindowDeploy);

  // The dialog opened twice: no toolkit complaint either time.
  for (int time = 0; time < 2; ++time) {
    StderrCapture errors(Folder / "stderr.txt");
    OpenCodeAppearanceDialog();
    ASSERT_TRUE(WaitFor([] { return IsWindowVisible(WindowCodeAppearance); }));
    const Image shown = CaptureWindowImage(WindowCodeAppearance); // drawn through once
    const std::string said = errors.Stop();
    EXPECT_EQ(said.find("Gtk-CRITICAL"), std::string::npos) << said;
    EXPECT_EQ(said.find("Gtk-WARNING"), std::string::npos) << said;
    MaybeSave(shown, "code_appearance");
    ExpectWholeTexts(WindowCodeAppearance);
    CloseCodeAppearanceDialog();
    WaitFor([] { return !IsWindowVisible(WindowCodeAppearance); });
  }

  ShowCharacterMap();
  ASSERT_TRUE(WaitFor([] { return IsWindowVisible(WindowCharacterMap); }));
  MaybeSave(CaptureWindowImage(WindowCharacterMap), "character_map");
  ExpectWholeTexts(WindowCharacterMap);
  EXPECT_NE(GetGadgetText(GadgetCharMapInfo).find(u"    &H41    "), Text::npos);
}

} // namespace
} // namespace tav

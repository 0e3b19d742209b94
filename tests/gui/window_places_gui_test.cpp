// Where Tavrino's windows go on a desktop with a window manager (openbox): places and sizes
// hold over restarts, Esc with a menu open only closes the menu, a dropped file opens, and a
// tool window that grows past the screen's edge comes back.
#include <X11/keysym.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "desktop_fixture.h"
#include "display/display.h"
#include "shell/program_file.h"
#include "shell/windows.h"

namespace tav {
namespace {

constexpr const char* kMain = kMainTitle;
constexpr const char* kDisplay = "Tavrino - Display";

// ---------------------------------------------------------------------------------------
// Tavrino in this process, on the test display.

class WindowPlacesGui : public DesktopTavrinoTest {};

TEST_F(WindowPlacesGui, EscWithAMenuOpenClosesOnlyTheMenu) {
  Run(u"DO\n  X = X + 1\nLOOP\n");
  ActivateTitled(kMain, false);
  WaitFor([] { return HasKeyboard(WindowMain) && RunState != kStopped; });
  ASSERT_NE(RunState, kStopped);
  // The File menu, opened with the mouse. A click on the menu bar right after the
  // activation may open no menu: the click goes again until the menu shows.
  const UiRect main = WindowFrame(kMain);
  const int fileX = main.X + 20, fileY = main.Y + 30;
  ASSERT_TRUE(WaitFor([&] { return TopWindowTitleAt(fileX, fileY).rfind(kMain, 0) == 0; }))
      << TopWindowTitleAt(fileX, fileY) << " covers the menu bar";
  bool open = false;
  for (int64_t end = NowMs() + 60000; !open && NowMs() < end;) {
    ClickScreen(fileX, fileY);
    open = SettleUntil(MenuShown, 5000);
  }
  ASSERT_TRUE(open) << "the File menu did not open";
  PressChord({XK_Escape});
  EXPECT_TRUE(SettleUntil([] { return !MenuShown(); })) << "Esc left the menu open";
  const int64_t closed = NowMs();
  SettleUntilHandled();
  EXPECT_NE(RunState, kStopped);
  EXPECT_EQ(Paused, 0) << "Esc on the open menu broke the program";
  // With the menu closed, Esc in the main window breaks the program as ever. The click goes
  // where no other window lies over the editor.
  int x = 0, y = 0;
  ASSERT_TRUE(WaitFor([&] { return UncoveredPoint(GadgetCodeEditor, x, y); }))
      << "other windows cover the whole editor";
  ClickScreen(x, y);
  ASSERT_TRUE(
      WaitFor([] { return HasKeyboard(WindowMain) && GetActiveGadget() == GadgetCodeEditor; }))
      << "the click did not give the editor the keyboard";
  // An Esc within 150 ms of a menu's closing is taken for the one that closed it; a user's
  // next Esc comes later than that.
  SettleUntil([closed] { return NowMs() - closed >= 300; });
  PressChord({XK_Escape});
  EXPECT_TRUE(WaitFor([] { return Paused != 0; }));
}

TEST_F(WindowPlacesGui, AFileDroppedOnTheEditorOpens) {
  const std::filesystem::path file = Folder / "second.bas";
  std::ofstream(file) << "PRINT \"second\"\n";
  SetEditorText(u"PRINT \"first\"\n");
  // The editor on the screen, the file dropped where no other window lies over it.
  int x = 0, y = 0;
  ASSERT_TRUE(WaitFor([&] { return UncoveredPoint(GadgetCodeEditor, x, y); }))
      << "other windows cover the whole editor";
  // A file manager offers the file list and the same addresses as text.
  bool dropped = false;
  std::thread user([&] { dropped = DropFilesAt(x, y, {file.string()}, 20000); });
  const bool opened =
      RunMainLoopUntil([&] { return CurrentProgramFile == Utf8ToText(file.string()); }, 30000);
  user.join();
  EXPECT_TRUE(dropped);
  EXPECT_TRUE(opened) << "the dropped file did not open";
  EXPECT_EQ(EditorGetAllText().find(u"file://"), Text::npos) << "its address was pasted";
}

// Chooses a panel by its name in the Display window's chooser, as the user does.
void ChoosePanel(const Text& name) {
  for (int i = 0; i < CountGadgetItems(GadgetDisplayPanel); ++i)
    if (GetGadgetItemText(GadgetDisplayPanel, i) == name)
      SetGadgetState(GadgetDisplayPanel, i);
  ASSERT_EQ(GetGadgetText(GadgetDisplayPanel), name);
  HandleEvent(test::GadgetEvent(GadgetDisplayPanel, EventType::Change));
}

TEST_F(WindowPlacesGui, AGrowingDisplayKeepsClearOfTheMenuBar) {
  // Placed by Tavrino on its first show, a strip while no panel is chosen.
  ShowDisplayWindow(1);
  ASSERT_TRUE(WaitFor([] { return WindowFrame(kDisplay).Width > 0; }));
  const UiRect first = WindowFrame(kDisplay);
  // The main window's title, menu and tool bars: down to the top of the editor's area.
  const UiRect main = WindowFrame(kMain);
  const UiRect bars{main.X, main.Y, main.Width, GadgetScreenRect(GadgetCodeSplitter).Y - main.Y};
  ASSERT_GT(bars.Height, 40);
  ASSERT_FALSE(Overlaps(first, bars)) << Describe(first);

  ChoosePanel(u"ILI9341"); // 320 x 240 shown twice over: 656 x 550
  UiRect grown{};
  ASSERT_TRUE(WaitFor([&] {
    grown = WindowFrame(kDisplay);
    return grown.Height > 500;
  }));
  ASSERT_TRUE(WaitFor([&] {
    grown = WindowFrame(kDisplay);
    return !Overlaps(grown, bars);
  })) << "the grown Display (first at " << Describe(first) << ") stands at " << Describe(grown)
      << " over the main window's bars " << Describe(bars);
  const UiRect screen = MonitorRects().front();
  EXPECT_TRUE(grown.X >= screen.X && grown.Y >= screen.Y &&
              grown.X + grown.Width <= screen.X + screen.Width &&
              grown.Y + grown.Height <= screen.Y + screen.Height)
      << Describe(grown);

  // Dragged by its title bar over the toolbar, it is the user's place: it stays there when
  // the window shrinks and grows again.
  const int grabX = grown.X + 100, grabY = grown.Y + 8;
  const int dy = bars.Y + bars.Height - 20 - grown.Y;
  ASSERT_TRUE(MouseButtonAt(grabX, grabY, true));
  for (int step = 1; step <= 5; ++step) {
    MovePointer(grabX, grabY + dy * step / 5);
    SleepMs(50);
  }
  ASSERT_TRUE(MouseButtonAt(grabX, grabY + dy, false));
  UiRect dragged{};
  ASSERT_TRUE(WaitFor([&] {
    dragged = WindowFrame(kDisplay);
    return dragged.Y == grown.Y + dy;
  })) << "the drag did not move the Display: " << Describe(WindowFrame(kDisplay));
  ChoosePanel(u"(none)");
  ASSERT_TRUE(WaitFor([] { return WindowFrame(kDisplay).Height < 200; }));
  ChoosePanel(u"ILI9341");
  ASSERT_TRUE(WaitFor([] { return WindowFrame(kDisplay).Height > 500; }));
  // Its size events handled: a move Tavrino asked for would show in its place now.
  ASSERT_TRUE(SettleUntilHandled());
  EXPECT_EQ(WindowX(WindowDisplay), dragged.X);
  EXPECT_EQ(WindowY(WindowDisplay), dragged.Y);
}

// ---------------------------------------------------------------------------------------
// Tavrino in this process on the bare test display: no window manager moves a window for
// it (openbox itself keeps a growing window on the screen, and would hide a fault here).

using BareScreenGui = GuiTavrinoTest;

// The screen rectangle of the window titled title (it has no frame here); all 0 when it is
// not shown.
UiRect BareRect(const char* title) {
  UiRect r{0, 0, 0, 0};
  WindowRectTitled(title, r.X, r.Y, r.Width, r.Height);
  return r;
}

TEST_F(BareScreenGui, DisplayWindowGrowingPastTheScreensEdgeIsPulledBackInside) {
  ShowDisplayWindow(1);
  ASSERT_TRUE(WaitFor([] { return BareRect(kDisplay).Height > 0; }));
  const std::vector<UiRect> areas = MonitorWorkAreas();
  ASSERT_FALSE(areas.empty());
  const UiRect area = areas.front();
  const int bottom = area.Y + area.Height;
  // With no panel the window is a short strip; it is put low, wholly on the screen.
  const int left = area.X + 100, low = bottom - 150;
  ResizeWindow(WindowDisplay, left, low, UiKeep, UiKeep);
  ASSERT_TRUE(WaitFor([&] {
    const UiRect r = BareRect(kDisplay);
    return r.X == left && r.Y == low;
  })) << "the Display window did not go low: " << Describe(BareRect(kDisplay));
  ASSERT_LE(low + BareRect(kDisplay).Height, bottom);

  // A panel of 160 x 128 shown four times over makes it grow far past the bottom edge.
  for (int i = 0; i < CountGadgetItems(GadgetDisplayPanel); ++i)
    if (GetGadgetItemText(GadgetDisplayPanel, i) == u"ST7735")
      SetGadgetState(GadgetDisplayPanel, i);
  ASSERT_EQ(GetGadgetText(GadgetDisplayPanel), u"ST7735");
  HandleEvent(test::GadgetEvent(GadgetDisplayPanel, EventType::Change));
  UiRect grown{};
  EXPECT_TRUE(WaitFor([&] {
    grown = BareRect(kDisplay);
    return grown.Height > 500 && grown.Y + grown.Height <= bottom;
  })) << "the grown Display window stands at " << Describe(grown) << " on a screen ending at "
      << bottom;
  EXPECT_EQ(grown.Width, 656);
  EXPECT_GE(grown.Y, area.Y);
  // A pixel aside at most: the toolkit may still count the frame of an earlier test's
  // window manager.
  EXPECT_NEAR(grown.X, left, 2) << "it moved sideways though it fitted";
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

TEST(WindowPlaces, FirstStartPlacesAreTheSameEveryTime) {
  std::map<std::string, std::string> first;
  for (int start = 1; start <= 5; ++start) {
    SCOPED_TRACE("fresh start " + std::to_string(start));
    const std::filesystem::path config = FreshFolder("tav_gui_first_start");
    TavrinoOnScreen tavrino(1600, 1000, config);
    if (!tavrino.Ready())
      GTEST_SKIP() << "no screen of our own (Xvfb) or window manager (openbox)";
    ASSERT_TRUE(tavrino.Start());
    const std::map<std::string, std::string> places = tavrino.Places();
    ASSERT_TRUE(tavrino.Stop());
    std::filesystem::remove_all(config);
    ASSERT_TRUE(places.count(kMain) && places.count("Tavrino - Pico") &&
                places.count("Tavrino - Command and Breakpoints"));
    if (start == 1)
      first = places;
    else
      EXPECT_EQ(places, first);
  }
}

TEST(WindowPlaces, RestartKeepsEveryPlaceAndSize) {
  const std::filesystem::path config = FreshFolder("tav_gui_restart");
  TavrinoOnScreen tavrino(1920, 1080, config);
  if (!tavrino.Ready())
    GTEST_SKIP() << "no screen of our own (Xvfb) or window manager (openbox)";
  ASSERT_TRUE(tavrino.Start());
  // The console, shown again at each start: View > Console in the main window.
  ActivateTitled(kMain, false);
  ASSERT_TRUE(PollFor([] { return ActiveWindowTitle().rfind(kMain, 0) == 0; }));
  tavrino.Keys({XK_Control_L, XK_k});
  ASSERT_TRUE(PollFor([] { return CountVisibleWindowsTitled("Tavrino - Console") > 0; }));
  ASSERT_TRUE(tavrino.Steady());
  const std::map<std::string, std::string> first = tavrino.Places();
  ASSERT_EQ(first.size(), 4u);
  ASSERT_TRUE(tavrino.Stop());
  for (int restart = 1; restart <= 3; ++restart) {
    ASSERT_TRUE(tavrino.Start());
    EXPECT_EQ(tavrino.Places(), first) << "after restart " << restart;
    ASSERT_TRUE(tavrino.Stop());
  }
  std::filesystem::remove_all(config);
}

// A game's run: the Console opens for its PRINT and the Display grows to its panel (656 x
// 550) while the program runs.
constexpr const char* kGameProgram = "OPTION LCDPANEL ILI9341, LANDSCAPE\n"
                                     "CLS\n"
                                     "PRINT \"Breakout\"\n"
                                     "FOR i = 1 TO 20\n"
                                     "  BOX i * 10, 20, 8, 8, 1, RGB(RED), RGB(RED)\n"
                                     "NEXT i\n"
                                     "DO : PAUSE 50 : LOOP\n";

// The title bar of a shown window: its frame from the top down to its inner part.
UiRect TitleBarOf(const char* title) {
  UiRect frame = WindowFrame(title), inner{0, 0, 0, 0};
  WindowRectTitled(title, inner.X, inner.Y, inner.Width, inner.Height);
  frame.Height = std::max(0, inner.Y - frame.Y);
  return frame;
}

TEST(WindowPlaces, AGrownDisplayLeavesEveryTitleBarUncovered) {
  const char* const kConsole = "Tavrino - Console";
  const std::vector<const char*> others{kMain, "Tavrino - Pico",
                                        "Tavrino - Command and Breakpoints", kConsole};
  for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{1366, 768}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const std::filesystem::path config = FreshFolder("tav_gui_grown_display");
    const std::filesystem::path program = config / "breakout.bas";
    std::ofstream(program) << kGameProgram;
    TavrinoOnScreen tavrino(width, height, config);
    if (!tavrino.Ready())
      GTEST_SKIP() << "no screen of our own (Xvfb) or window manager (openbox)";
    tavrino.Titles.push_back(kDisplay);
    auto mainKeys = [&](std::vector<std::vector<unsigned long>> chords) {
      ActivateTitled(kMain, false);
      ASSERT_TRUE(PollFor([] { return ActiveWindowTitle().rfind(kMain, 0) == 0; }));
      for (const auto& chord : chords)
        ASSERT_TRUE(tavrino.Keys(chord)) << "the menu did not open or close";
    };
    // The cascade's title bars show: no other window lies over them.
    auto titleBarsShow = [&](const std::string& when) {
      for (const char* title : {kConsole, kDisplay}) {
        const UiRect bar = TitleBarOf(title);
        int x = 0, y = 0;
        EXPECT_TRUE(bar.Height > 0 && UncoveredPointIn(title, true, bar.X, bar.Y, bar.Width,
                                                      bar.Height, x, y))
            << when << ": " << title << "'s title bar at " << Describe(bar) << " is hidden";
      }
    };

    // Fresh settings, the program run with F5: the Display grows where Tavrino placed it.
    ASSERT_TRUE(tavrino.Start({program.string()}));
    mainKeys({{XK_F5}});
    ASSERT_TRUE(PollFor([&] {
      return CountVisibleWindowsTitled(kConsole) > 0 && WindowFrame(kDisplay).Height > 500;
    })) << "the run did not show the Console and the grown Display";
    ASSERT_TRUE(tavrino.Steady());
    // Where the screen has room (1920 x 1080) it lies over no title bar; on the small
    // screen over no more than a sliver of one, each still there to read and grab.
    const UiRect display = WindowFrame(kDisplay);
    for (const char* title : others) {
      const UiRect bar = TitleBarOf(title);
      const int sharedW = std::min(display.X + display.Width, bar.X + bar.Width) -
                          std::max(display.X, bar.X);
      const bool over = Overlaps(display, bar);
      if (width == 1920)
        EXPECT_FALSE(over) << "the grown Display " << Describe(display) << " lies over "
                           << title << "'s title bar " << Describe(bar);
      else
        EXPECT_TRUE(!over || sharedW * 10 <= bar.Width)
            << "the grown Display " << Describe(display) << " lies over " << title
            << "'s title bar " << Describe(bar);
      int x = 0, y = 0;
      EXPECT_TRUE(UncoveredPointIn(title, title != kMain, bar.X, bar.Y, bar.Width, bar.Height,
                                   x, y))
          << title << "'s title bar " << Describe(bar) << " is hidden";
    }
    const UiRect screen{0, 0, width, height};
    EXPECT_TRUE(display.X >= 0 && display.Y >= 0 &&
                display.X + display.Width <= screen.Width &&
                display.Y + display.Height <= screen.Height)
        << Describe(display);

    // Window > Reset Window Layout ten times: the same places and the same stacking every
    // time, every title bar shown.
    std::map<std::string, std::string> first;
    for (int reset = 1; reset <= 10; ++reset) {
      SCOPED_TRACE("reset " + std::to_string(reset));
      mainKeys({{XK_Alt_L, XK_w}, {XK_r}});
      ASSERT_TRUE(PollFor([] { return IsMaximisedTitled(kMain, false); }));
      ASSERT_TRUE(tavrino.Steady());
      std::map<std::string, std::string> places = tavrino.Places();
      for (const std::string& title : tavrino.Titles)
        places[title] += " stacked " + std::to_string(StackPlaceOf(title.c_str(),
                                                                   title != kMain));
      if (reset == 1)
        first = places;
      else
        EXPECT_EQ(places, first);
      titleBarsShow("after the reset");
    }
    ASSERT_TRUE(tavrino.Stop());
    std::filesystem::remove_all(config);
  }
}

} // namespace
} // namespace tav

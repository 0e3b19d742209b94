// The debugger on the real wx back end: a breakpoint by double-clicking a line number with
// the real mouse, the context menu's texts, a Break On lamp drawn in window 26, and the
// Watch window.
#include <X11/keysym.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "desktop_fixture.h"
#include "gui_fixture.h"
#include "editor/break_on.h"
#include "editor/breakpoints.h"
#include "editor/code_editor.h"
#include "editor/editing_aids.h"
#include "editor/watch_window.h"
#include "interpreter/run_control.h"
#include "platform/ui/ui.h"
#include "shell/main_window.h"
#include "shell/message_dialog.h"
#include "shell/status_bar.h"
#include "x11_helpers.h"

namespace tav {
namespace {

constexpr int G = GadgetCodeEditor;

class DebuggerGui : public GuiTavrinoTest {
protected:
  DebuggerGui() { Options.OpenNoProgram = true; }
  void SetUp() override {
    SetMessageDialogPolicy({true, DialogAnswerChoice::Yes});
    GuiTavrinoTest::SetUp();
  }
};

TEST_F(DebuggerGui, LineNumberDoubleClickAndContextMenu) {
  SetEditorText(u"A = 1\nB = 2 : C = 3\nD = 4\n");
  const int line = SciPositionFromLine(G, 1);
  // The editor drawn on the screen: the second line's number shows in the margin.
  ASSERT_TRUE(SettleUntil([line] {
    const UiRect at = GadgetScreenRect(G);
    const int top = at.Y + SciPointYFromPosition(G, line), width = SciGetMarginWidth(G, 0);
    if (at.Width <= 0 || width <= 8 || top <= at.Y) return false;
    const std::vector<uint32_t> margin = ScreenPixels(at.X, top, width, SciTextHeight(G, 1));
    return std::set<uint32_t>(margin.begin(), margin.end()).size() > 1;
  }));
  const UiRect editor = GadgetScreenRect(G);
  const int x = editor.X + 8; // the line-number margin
  const int y = editor.Y + SciPointYFromPosition(G, line) + SciTextHeight(G, 1) / 2;
  // No other window over it: the clicks reach the editor.
  ASSERT_TRUE(SettleUntil([x, y] {
    return TopWindowTitleAt(x, y) == TextToUtf8(GetWindowTitle(WindowMain));
  })) << TopWindowTitleAt(x, y) << " lies over the line numbers";
  ASSERT_TRUE(ClickScreen(x, y)) << "no X display with the XTEST extension";
  ASSERT_TRUE(ClickScreen(x, y));
  EXPECT_TRUE(SettleUntil([] { return LineHasBreakpoint(2) == 1; }));
  EXPECT_EQ(StatusText(), u"Breakpoint set on line 2");
  EXPECT_EQ(SciMarkerGet(G, 0) & 1u, 0u);

  ContextMenuLine = 1;
  PrepareEditorContextMenu();
  EXPECT_EQ(GetMenuItemText(PopupEditor, MenuIdClearBreakpoint), u"Clear Breakpoint (line 2)");
  EXPECT_EQ(GetMenuItemText(PopupEditor, MenuIdCopy), u"Copy Selected Text\tCtrl+C");
  ContextMenuLine = 2;
  PrepareEditorContextMenu();
  EXPECT_EQ(GetMenuItemText(PopupEditor, MenuIdClearBreakpoint), u"Clear Breakpoint");
  EXPECT_TRUE(IsMenuItemDisabled(PopupEditor, MenuIdClearBreakpoint));

  // The run stops there and the statement line is marked.
  RunProgram();
  EXPECT_TRUE(SettleUntil([] { return Paused != 0; }));
  EXPECT_EQ(StatusText(), u"Breakpoint at line 2 - Run to continue, or step");
  EXPECT_TRUE(SciMarkerGet(G, 1) & (1u << 2));
}

// The middles of the text rows of the open pop-up menu (x, y, width, height on the screen),
// from the top, read from its pixels: each item is a row of text in the menu's own colours,
// its separators and border are thinner than a line of text.
std::vector<int> MenuTextRows(int x, int y, int width, int height) {
  const std::vector<uint32_t> pixels = ScreenPixels(x, y, width, height);
  if (pixels.empty()) return {};
  std::map<uint32_t, int> counts;
  for (uint32_t p : pixels) ++counts[p];
  uint32_t back = 0;
  for (const auto& [colour, n] : counts)
    if (n > counts[back]) back = colour;
  std::vector<int> rows;
  int bandTop = -1;
  for (int row = 0; row <= height; ++row) {
    bool ink = false;
    for (int col = 4; row < height && col < width - 4 && !ink; ++col)
      ink = pixels[size_t(row) * size_t(width) + size_t(col)] != back;
    if (ink && bandTop < 0) bandTop = row;
    if (!ink && bandTop >= 0) {
      if (row - bandTop >= 5) rows.push_back(y + (bandTop + row) / 2);
      bandTop = -1;
    }
  }
  return rows;
}

struct PopUpCase {
  const char* name;
  int holdMs;        // the right button held down so long
  int item;          // the row of pop-up menu 2 then clicked, from 0
  int line;          // the 0-based line right-clicked
  std::function<void()> before;
  std::function<bool()> done; // the item's effect
};

// A right-click held as a user holds it opens pop-up menu 2 and the menu stays open after
// the release, so that its items (some on no other menu) can be chosen with the mouse.
TEST_F(DebuggerGui, RightClickOpensThePopUpMenuThatStays) {
  const Text program = u"A = 1\nB = 2\nC = 3\nD = 4\n";
  SetEditorText(program);
  // The editor drawn on the screen with the program's lines, nothing over it.
  ASSERT_TRUE(SettleUntil([] {
    const UiRect at = GadgetScreenRect(G);
    const int left = SciGetMarginWidth(G, 0) + SciGetMarginWidth(G, 1) + SciGetMarginWidth(G, 2);
    if (at.Width <= left + 100 || TopWindowTitleAt(at.X + left + 12, at.Y + 10) !=
                                      TextToUtf8(GetWindowTitle(WindowMain)))
      return false;
    const std::vector<uint32_t> text =
        ScreenPixels(at.X + left, at.Y + SciPointYFromPosition(G, SciPositionFromLine(G, 3)),
                     100, SciTextHeight(G, 3));
    return std::set<uint32_t>(text.begin(), text.end()).size() > 1;
  }));
  auto selectTwoLines = [] { SciSetSelection(G, 0, SciPositionFromLine(G, 2)); };
  const PopUpCase cases[] = {
      {"Mark All Selected as Comments", 100, 7, 0, selectTwoLines,
       [] { return EditorGetAllText() == u"'A = 1\n'B = 2\nC = 3\nD = 4\n"; }},
      {"Remove Selected Comments", 300, 8, 1, selectTwoLines,
       [&] { return EditorGetAllText() == program; }},
      {"Add Watch", 150, 6, 2,
       [] {
         const int c = SciPositionFromLine(G, 2);
         SciSetSelection(G, c, c + 1);
       },
       [] {
         return GadgetExists(GadgetWatchList) && CountGadgetItems(GadgetWatchList) == 1 &&
                GetGadgetItemText(GadgetWatchList, 0) == u"C";
       }},
      {"Clear Breakpoint", 200, 9, 2,
       [] {
         SciGotoPos(G, 0);
         if (!LineHasBreakpoint(3)) ToggleBreakpoint(3);
       },
       [] { return LineHasBreakpoint(3) == 0; }},
  };
  for (const PopUpCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A machine so busy that the menu came only after GTK's half second for the press had
    // passed held the button longer than the case says: the click is made again.
    bool late = true;
    for (int attempt = 0; attempt < 5 && late; ++attempt) {
      c.before();
      ASSERT_TRUE(SettleUntilHandled());
      const UiRect editor = GadgetScreenRect(G);
      const int x = editor.X + SciGetMarginWidth(G, 0) + SciGetMarginWidth(G, 1) +
                    SciGetMarginWidth(G, 2) + 12;
      const int y = editor.Y + SciPointYFromPosition(G, SciPositionFromLine(G, c.line)) +
                    SciTextHeight(G, c.line) / 2;
      std::atomic<bool> finished{false};
      std::string fault;
      // The mouse is moved by a thread of its own: while the menu is open the toolkit's loop
      // runs inside the right-click's handling.
      std::thread mouse([&] {
        auto waitFor = [](const std::function<bool()>& state) {
          for (int64_t end = NowMs() + 30000; NowMs() < end; SleepMs(10))
            if (state()) return true;
          return false;
        };
        const int64_t pressed = NowMs();
        if (!MouseButtonAt(x, y, true, 3)) {
          fault = "no X display with the XTEST extension";
        } else if (!waitFor(MenuShown)) {
          fault = "no menu opened while the button was held";
        } else {
          // The hold of the case; the menu has opened meanwhile, as the user sees it.
          SleepMs(int(std::max<int64_t>(0, pressed + c.holdMs - NowMs())));
        }
        MouseButtonAt(x, y, false, 3);
        late = fault.empty() && NowMs() - pressed > 400;
        // Out of the menu's way, so that no item is lit while its rows are read.
        MovePointer(x - 40 > 0 ? x - 40 : x + 400, y);
        int mx = 0, my = 0, mw = 0, mh = 0;
        std::vector<int> rows;
        if (fault.empty() && !late &&
            !waitFor([&] {
              rows = ShownMenuRect(mx, my, mw, mh) ? MenuTextRows(mx, my, mw, mh) : rows;
              return rows.size() == 11 || !MenuShown();
            }))
          fault = "the menu's rows were never read";
        // GTK takes a release within half a second of the press that opened a menu as part
        // of that press: the item is clicked after that.
        SleepMs(int(std::max<int64_t>(0, pressed + 700 - NowMs())));
        if (fault.empty() && !late && !MenuShown()) fault = "the menu closed at the release";
        if (fault.empty() && !late && rows.size() != 11)
          fault = "the menu shows " + std::to_string(rows.size()) + " rows of text, not 11";
        if (fault.empty() && !late) {
          MovePointer(mx + mw / 3, rows[size_t(c.item)]);
          ClickScreen(mx + mw / 3, rows[size_t(c.item)]);
        } else if (MenuShown()) {
          PressChord({XK_Escape});
        }
        finished = true;
      });
      const bool ended = WaitFor([&] { return finished.load(); });
      mouse.join();
      ASSERT_TRUE(ended);
      ASSERT_EQ(fault, "");
      EXPECT_TRUE(SettleUntil([] { return !MenuShown(); }));
    }
    ASSERT_FALSE(late) << "the menu never came within the hold";
    EXPECT_TRUE(SettleUntil(c.done));
  }

  // The keyboard's menu key opens it too, at the caret's line, and it stays until closed.
  SetActiveGadget(G);
  SciGotoPos(G, SciPositionFromLine(G, 2));
  ASSERT_TRUE(SettleUntil([] { return HasKeyboard(WindowMain) && GetActiveGadget() == G; }));
  const UiRect editor = GadgetScreenRect(G);
  MovePointer(editor.X + editor.Width / 2, editor.Y + editor.Height / 2);
  std::atomic<bool> finished{false};
  std::atomic<bool> opened{false}, stayed{false};
  std::thread keys([&] {
    PressChord({XK_Menu});
    for (int64_t end = NowMs() + 30000; !opened && NowMs() < end; SleepMs(20)) opened = MenuShown();
    SleepMs(300);
    stayed = MenuShown();
    if (opened) PressChord({XK_Escape});
    finished = true;
  });
  const bool ended = WaitFor([&] { return finished.load(); });
  keys.join();
  ASSERT_TRUE(ended);
  EXPECT_TRUE(opened) << "the menu key opened no menu";
  EXPECT_TRUE(stayed);
  EXPECT_EQ(ContextMenuLine, 2);
  EXPECT_TRUE(SettleUntil([] { return !MenuShown(); }));
}

// Clicks and drags in the line-number margin with the real mouse select whole lines, up as
// well as down: one click selects its line (the caret at its start), a drag or a Shift+click
// above the first line clicked selects from there with the caret at the top.
TEST_F(DebuggerGui, MarginClicksSelectWholeLinesUpAndDown) {
  SetEditorText(u"A = 1\nB = 2\nC = 3\nD = 4\nE = 5\nF = 6\n");
  auto start = [](int line) { return SciPositionFromLine(G, line); };
  auto middleY = [](int line) {
    return GadgetScreenRect(G).Y + SciPointYFromPosition(G, SciPositionFromLine(G, line)) +
           SciTextHeight(G, line) / 2;
  };
  // The editor drawn on the screen with its line numbers, and nothing over them.
  ASSERT_TRUE(SettleUntil([&] {
    const UiRect at = GadgetScreenRect(G);
    const int width = SciGetMarginWidth(G, 0), top = middleY(0) - SciTextHeight(G, 0) / 2;
    if (at.Width <= 0 || width <= 8 || top < at.Y) return false;
    const std::vector<uint32_t> margin = ScreenPixels(at.X, top, width, 6 * SciTextHeight(G, 0));
    return std::set<uint32_t>(margin.begin(), margin.end()).size() > 1 &&
           TopWindowTitleAt(at.X + 8, middleY(5)) == TextToUtf8(GetWindowTitle(WindowMain));
  })) << "the line numbers are not shown uncovered";
  const int x = GadgetScreenRect(G).X + 8;
  auto selected = [&](int anchor, int caret) {
    return SettleUntil([&] { return SciGetAnchor(G) == anchor && SciGetCurrentPos(G) == caret; });
  };
  auto shown = [] {
    return std::to_string(SciGetAnchor(G)) + " -> " + std::to_string(SciGetCurrentPos(G));
  };

  // One click: line 2 whole, the caret at its start.
  ASSERT_TRUE(ClickScreen(x, middleY(1))) << "no X display with the XTEST extension";
  EXPECT_TRUE(selected(start(2), start(1))) << shown();
  // A drag upward from line 5 to line 2.
  ASSERT_TRUE(MouseButtonAt(x, middleY(4), true));
  EXPECT_TRUE(selected(start(5), start(4))) << shown();
  // Each move once the one before has been handled, as a hand moves: the toolkit reports
  // the pointer's moves during a capture one at a time.
  ASSERT_TRUE(MovePointer(x, middleY(2)));
  EXPECT_TRUE(selected(start(5), start(2))) << shown();
  ASSERT_TRUE(MovePointer(x, middleY(1)));
  EXPECT_TRUE(selected(start(5), start(1))) << shown();
  ASSERT_TRUE(MouseButtonAt(x, middleY(1), false));
  EXPECT_TRUE(SettleUntil([] { return MarginDragging == 0; }));
  EXPECT_TRUE(selected(start(5), start(1))) << shown();
  // A drag downward from line 1 to line 3.
  ASSERT_TRUE(MouseButtonAt(x, middleY(0), true));
  EXPECT_TRUE(selected(start(1), start(0))) << shown();
  ASSERT_TRUE(MovePointer(x, middleY(1)));
  EXPECT_TRUE(selected(start(0), start(2))) << shown();
  ASSERT_TRUE(MovePointer(x, middleY(2)));
  EXPECT_TRUE(selected(start(0), start(3))) << shown();
  ASSERT_TRUE(MouseButtonAt(x, middleY(2), false));
  EXPECT_TRUE(SettleUntil([] { return MarginDragging == 0; }));
  // A click on line 6, then Shift+click on line 4 above it: lines 4 to 6, the caret at the top.
  ASSERT_TRUE(ClickScreen(x, middleY(5)));
  EXPECT_TRUE(selected(start(6), start(5))) << shown();
  ASSERT_TRUE(KeyUpDown(XK_Shift_L, true));
  ASSERT_TRUE(ClickScreen(x, middleY(3)));
  ASSERT_TRUE(KeyUpDown(XK_Shift_L, false));
  EXPECT_TRUE(selected(start(6), start(3))) << shown();
  EXPECT_EQ(LineHasBreakpoint(4) + LineHasBreakpoint(6), 0);
}

TEST_F(DebuggerGui, BreakOnLampAndWatchWindow) {
  SetEditorText(u"X = 1\nX = 2\nX = 3\n");
  RunProgram();
  ASSERT_TRUE(SettleUntil([] { return RunState == kStopped; }));
  ShowPopOutWindow(WindowCommand, 1);
  FillBreakVariableSelectors();
  SetGadgetState(GadgetBreakVariableBase, 1);
  SetGadgetState(GadgetBreakConditionBase, kBreakValueChange);
  ReadBreakOnTable();
  RunProgram();
  ASSERT_TRUE(SettleUntil([] { return Paused != 0; }));
  EXPECT_EQ(StatusText(), u"Break On: X changed (1 -> 2) at line 2 - Run to continue, or step");
  // The lamp as the window shows it: red at its centre.
  const int lx = GadgetX(GadgetCommandPanel) + GadgetX(GadgetBreakLampBase) + 9;
  const int ly = GadgetY(GadgetCommandPanel) + GadgetY(GadgetBreakLampBase) + 9;
  const auto lamp = [lx, ly] {
    return ImagePixel(CaptureWindowImage(WindowCommand), lx, ly) & 0xFFFFFF;
  };
  SettleUntil([&lamp] { return lamp() == 0xFF1E1Eu; });
  EXPECT_EQ(lamp(), 0xFF1E1Eu);

  AddWatch(u"x * 10");
  SettleUntil([] {
    return IsWindowVisible(WindowWatch) && CountGadgetItems(GadgetWatchList) > 0 &&
           GetGadgetItemText(GadgetWatchList, 0, 1) == u"20";
  });
  EXPECT_TRUE(IsWindowVisible(WindowWatch));
  EXPECT_EQ(GetGadgetItemText(GadgetWatchList, 0, 1), u"20"); // X = 2 has run
  EXPECT_EQ(GetGadgetItemText(GadgetWatchList, 0, 2), u"Number");
  EXPECT_EQ(GadgetWidth(GadgetWatchList), WindowWidth(WindowWatch) - 12);
  RunProgram(); // continue: X becomes 3 and the watch follows at the next refresh
  ASSERT_TRUE(SettleUntil([] { return Paused != 0 || RunState == kStopped; }));
  EXPECT_TRUE(SettleUntil([] { return GetGadgetItemText(GadgetWatchList, 0, 1) == u"30"; }));
  ShowWatchWindow(0);
  EXPECT_FALSE(IsWindowVisible(WindowWatch));
}

// ---------------------------------------------------------------------------------------
// A drag in the line-number margin on the common screen sizes, the main window maximised
// and not. Each size is a screen (Xvfb) of its own with a window manager, where this test
// runs again in a child process; the variable names the size to the child.
constexpr const char* kMarginDragScreen = "TAV_MARGIN_DRAG_SCREEN";

class MarginDragGui : public DesktopTavrinoTest {
protected:
  MarginDragGui() { Options.OpenNoProgram = true; }
  void SetUp() override {
    if (std::getenv(kMarginDragScreen)) DesktopTavrinoTest::SetUp(); // the child
  }
  // The margin drag itself, on the screen the child has.
  static void DragOverTheLineNumbers();
};

void MarginDragGui::DragOverTheLineNumbers() {
  Text program;
  for (int i = 1; i <= 300; ++i) program += u"A = " + Utf8ToText(std::to_string(i)) + u"\n";
  SetEditorText(program);
  auto start = [](int line) { return SciPositionFromLine(G, line); };
  auto middleY = [](int line) {
    return GadgetScreenRect(G).Y + SciPointYFromPosition(G, SciPositionFromLine(G, line)) +
           SciTextHeight(G, line) / 2;
  };
  auto shown = [] {
    return "selection " + std::to_string(SciGetAnchor(G)) + " -> " +
           std::to_string(SciGetCurrentPos(G)) + ", top line " +
           std::to_string(SciGetFirstVisibleLine(G));
  };
  // The selection from anchor to caret with the view's top line at top.
  auto selected = [&](int anchor, int caret, int top) {
    return SettleUntil([&] {
      return SciGetAnchor(G) == anchor && SciGetCurrentPos(G) == caret &&
             SciGetFirstVisibleLine(G) == top;
    });
  };
  const std::string main = TextToUtf8(GetWindowTitle(WindowMain));
  for (const bool maximised : {false, true}) {
    SCOPED_TRACE(maximised ? "maximised" : "not maximised");
    ASSERT_TRUE(SetMaximisedTitled(kMainTitle, false, maximised));
    ASSERT_TRUE(WaitFor([&] { return IsMaximisedTitled(kMainTitle, false) == maximised; }));
    constexpr int kTop = 50;
    SciGotoPos(G, 0);
    SciSetFirstVisibleLine(G, kTop);
    // The editor laid out at its new size (unchanged for half a second) and drawn, its line
    // numbers uncovered.
    UiRect last{};
    int64_t since = NowMs();
    ASSERT_TRUE(SettleUntil([&] {
      const UiRect at = GadgetScreenRect(G);
      if (at.X != last.X || at.Y != last.Y || at.Width != last.Width ||
          at.Height != last.Height)
        since = NowMs();
      last = at;
      if (NowMs() - since < 500 || at.Width <= 0 || SciGetMarginWidth(G, 0) <= 8 ||
          SciLinesOnScreen(G) < 12 || SciGetFirstVisibleLine(G) != kTop)
        return false;
      const std::vector<uint32_t> margin =
          ScreenPixels(at.X, at.Y, SciGetMarginWidth(G, 0), 8 * SciTextHeight(G, 0));
      for (int line = kTop; line < kTop + 10; ++line)
        if (TopWindowTitleAt(at.X + 8, middleY(line)) != main) return false;
      return std::set<uint32_t>(margin.begin(), margin.end()).size() > 1;
    })) << "the line numbers are not shown uncovered";
    const UiRect editor = GadgetScreenRect(G);
    const int x = editor.X + 8, rows = SciLinesOnScreen(G);
    const int line = kTop + 4; // the fifth line shown

    ASSERT_TRUE(MouseButtonAt(x, middleY(line), true)) << "no X display with XTEST";
    ASSERT_TRUE(selected(start(line + 1), start(line), kTop)) << shown();
    // Down two lines, then up four, one move at a time as a hand moves: the lines under
    // the pointer, the view where it was.
    for (int to : {line + 1, line + 2}) {
      ASSERT_TRUE(MovePointer(x, middleY(to)));
      ASSERT_TRUE(selected(start(line), start(to + 1), kTop))
          << "to line " << to << ": " << shown();
    }
    ASSERT_TRUE(MovePointer(x, middleY(line + 1)));
    ASSERT_TRUE(selected(start(line), start(line + 2), kTop)) << shown();
    for (int to : {line, line - 1, line - 2, line - 3}) {
      ASSERT_TRUE(MovePointer(x, middleY(to)));
      ASSERT_TRUE(selected(start(line + 1), start(to), kTop))
          << "to line " << to << ": " << shown();
    }
    // Past the bottom edge: each move scrolls one line and reaches the line come into view.
    const int below = editor.Y + editor.Height + 6;
    for (int step = 1; step <= 3; ++step) {
      ASSERT_TRUE(MovePointer(x + step % 2, below));
      ASSERT_TRUE(selected(start(line), start(kTop + step + rows), kTop + step))
          << "move " << step << " below the editor: " << shown();
    }
    // Past the top edge: the same upward, down to the first line of the text.
    const int above = editor.Y - 6;
    for (int top = kTop + 2; top >= kTop - 2; --top) {
      ASSERT_TRUE(MovePointer(x + top % 2, above));
      ASSERT_TRUE(selected(start(line + 1), start(top), top))
          << "move to top line " << top << ": " << shown();
    }
    ASSERT_TRUE(MouseButtonAt(x, above, false));
    EXPECT_TRUE(SettleUntil([] { return MarginDragging == 0; }));
    ASSERT_TRUE(selected(start(line + 1), start(kTop - 2), kTop - 2)) << shown();
  }
}

// A drag over three line numbers selects those three lines, however the window lies: the
// view stays put while the pointer is inside, and moves a line per move past an edge.
TEST_F(MarginDragGui, MarginDragSelectsTheLinesDraggedOver) {
  if (std::getenv(kMarginDragScreen)) {
    DragOverTheLineNumbers();
    return;
  }
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const char* old = std::getenv("DISPLAY");
  const std::string oldDisplay = old ? old : "";
  for (const auto& [width, height] : {std::pair{1366, 768}, std::pair{1920, 1080}}) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    SCOPED_TRACE(size);
    std::string display;
    StopProcessAtExit screen{StartScreen(width, height, display)};
    if (screen.pid < 0) GTEST_SKIP() << "no X screen of our own could start (Xvfb)";
    const std::filesystem::path log = FreshFolder("tav_margin_drag") / "child.txt";
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv(kMarginDragScreen, size.c_str(), 1);
    const pid_t child = SpawnProcess(
        {self, "--gtest_filter=MarginDragGui.MarginDragSelectsTheLinesDraggedOver"}, log);
    ::unsetenv(kMarginDragScreen);
    ::setenv("DISPLAY", oldDisplay.c_str(), 1);
    ASSERT_GT(child, 0);
    const int status = WaitForExit(child, 300000);
    std::ifstream in(log);
    std::stringstream output;
    output << in.rdbuf();
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the test on the " << size << " screen failed:\n"
        << output.str();
    std::filesystem::remove_all(log.parent_path());
  }
}

} // namespace
} // namespace tav

// The console as a user sees it on a desktop (openbox): a colour scheme chosen applies to
// every line at once, a selection holds the view while output arrives, and Shift+F10 in its
// Input box does nothing. What the screen shows is read from the X server.
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/console_state.h"
#include "desktop_fixture.h"
#include "shell/console.h"

namespace tav {
namespace {

constexpr const char* kConsoleTitle = "Tavrino - Console";
constexpr uint32_t kGreen = 0x00E600, kBlack = 0x000000, kWhite = 0xFFFFFF;

class ConsoleGui : public DesktopTavrinoTest {
protected:
  void SetUp() override {
    DesktopTavrinoTest::SetUp();
    if (!Started)
      return;
    ShowConsoleWindow(1);
    ASSERT_TRUE(WaitFor([] { return OnScreen(WindowConsole); }));
  }
  // The output box's pixels on the screen, the console raised over every other window;
  // the strip of its vertical scroll bar is left out. Empty while it is not on top.
  static std::vector<uint32_t> OutputPixels() {
    const UiRect r = GadgetScreenRect(GadgetConsoleOutput);
    if (r.Width < 60 || r.Height < 60)
      return {};
    for (int x : {r.X + 4, r.X + r.Width - 30})
      for (int y : {r.Y + 4, r.Y + r.Height - 4})
        if (TopWindowTitleAt(x, y) != kConsoleTitle) {
          ActivateWindow(WindowConsole);
          return {};
        }
    return ScreenPixels(r.X + 2, r.Y + 2, r.Width - 30, r.Height - 4);
  }
  static int Count(const std::vector<uint32_t>& pixels, uint32_t colour) {
    return int(std::count(pixels.begin(), pixels.end(), colour));
  }
  // Waits until the output shows the same pixels five times running, a pass of the main
  // loop between (the toolkit scrolls a text box once it has laid it out, some passes after
  // the change), and they satisfy done; the last pixels read go to shown.
  static bool ShownSteady(std::vector<uint32_t>& shown,
                          const std::function<bool(const std::vector<uint32_t>&)>& done) {
    std::vector<uint32_t> last;
    int same = 0;
    return WaitFor([&] {
      shown = OutputPixels();
      same = !shown.empty() && shown == last ? same + 1 : 0;
      last = shown;
      return same >= 4 && done(shown);
    });
  }
  // The same text stands in the same places in the first count pixels of both pictures:
  // the pixels in the text colour are the same (a selection's highlight, which the
  // window's activation changes, aside).
  static bool SameText(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                       size_t count) {
    if (a.size() < count || b.size() < count)
      return false;
    for (size_t i = 0; i < count; ++i)
      if ((a[i] == kGreen) != (b[i] == kGreen))
        return false;
    return true;
  }
  static void Print(int first, int count) {
    for (int i = first; i < first + count; ++i)
      ConsoleWriteLine(u"line " + Utf8ToText(std::to_string(i)) + u" MMMMMMMMMMMMMMMMMMMM");
    FlushConsoleOutput();
  }
};

TEST_F(ConsoleGui, ConsoleColoursApplyToEveryLine) {
  Print(1, 6);
  std::vector<uint32_t> shown;
  ASSERT_TRUE(ShownSteady(shown, [](const auto& p) { return Count(p, kGreen) > 200; }))
      << "the lines never showed green on black";
  const int area = int(shown.size());

  // Black on White: the lines printed before take it at once, and so do later ones.
  Menu(MenuIdConsoleBlackOnWhite, WindowConsole);
  Print(7, 2);
  EXPECT_TRUE(ShownSteady(shown, [&](const auto& p) {
    return Count(p, kGreen) == 0 && Count(p, kBlack) > 200 && Count(p, kWhite) > area / 2;
  })) << "after Black on White: " << Count(shown, kGreen) << " green, " << Count(shown, kBlack)
      << " black, " << Count(shown, kWhite) << " white pixels of " << area;

  // And back: no line keeps a white background or black text.
  Menu(MenuIdConsoleGreenOnBlack, WindowConsole);
  EXPECT_TRUE(ShownSteady(shown, [&](const auto& p) {
    return Count(p, kWhite) == 0 && Count(p, kGreen) > 200 && Count(p, kBlack) > area / 2;
  })) << "after Green on Black: " << Count(shown, kGreen) << " green, " << Count(shown, kBlack)
      << " black, " << Count(shown, kWhite) << " white pixels of " << area;
}

TEST_F(ConsoleGui, ConsoleSelectionHoldsTheView) {
  // Ten lines fit the box: the view stands at its top, line 8 selected as a drag leaves it.
  Print(1, 10);
  std::vector<uint32_t> before;
  ASSERT_TRUE(ShownSteady(before, [](const auto& p) { return Count(p, kGreen) > 200; }));
  const Text all = GetGadgetText(GadgetConsoleOutput);
  const size_t start = all.find(u"line 8 ");
  ASSERT_NE(start, Text::npos);
  SetTextSelection(GadgetConsoleOutput, int(start), int(start + 6));
  ASSERT_TRUE(ShownSteady(before, [](const auto&) { return true; }));
  ASSERT_EQ(ConsoleSelection(), 1);
  // The upper part of the box, where lines 1 to 6 stand: no new line shows there, nor the
  // selection's highlight, which the toolkit draws when it comes to it.
  const size_t upper = before.size() * 2 / 5;

  // Output goes on, many times a few lines (each appended to the box), then more than the
  // console held (the whole text would have been written again): the view and the
  // selection stay.
  std::vector<int> batches(12, 5);
  batches.push_back(300);
  int next = 11;
  for (int count : batches) {
    Print(next, count);
    next += count;
    ASSERT_TRUE(SettleUntilHandled());
    std::vector<uint32_t> after;
    ASSERT_TRUE(ShownSteady(after, [](const auto&) { return true; }));
    const bool same = SameText(before, after, upper);
    if (!same) {
      const int width = GadgetScreenRect(GadgetConsoleOutput).Width - 30;
      for (const auto* pic : {&before, &after}) {
        Image image = MakeImage(width, int(pic->size()) / width, 0);
        std::copy(pic->begin(), pic->begin() + long(image.Pixels.size()), image.Pixels.begin());
        SaveScreenshot(image, pic == &before ? "selection_before" : "selection_after");
      }
    }
    EXPECT_TRUE(same) << "the view moved after line " << next - 1;
    int64_t s = 0, e = 0;
    EXPECT_EQ(ConsoleSelection(&s, &e), 1);
    EXPECT_EQ(s, int64_t(start));
    EXPECT_EQ(e, int64_t(start + 6));
  }
  EXPECT_EQ(GetGadgetText(GadgetConsoleOutput), ConsoleAllText());

  // With the selection gone the next line scrolls the view to the end.
  SetTextSelection(GadgetConsoleOutput, 0, 0);
  Print(next, 1);
  std::vector<uint32_t> atEnd;
  EXPECT_TRUE(ShownSteady(atEnd, [&](const auto& p) {
    return !SameText(before, p, upper);
  }));
}

// A program waits for keys with the console's Input box focused: Shift+F10 opens no menu
// there, and the keys after it reach the program and the console as before.
TEST_F(ConsoleGui, ShiftF10DoesNothingInTheConsole) {
  Run(u"DO\n  K$ = INKEY$\n  IF K$ <> \"\" THEN PRINT \"key\"; ASC(K$)\nLOOP\n");
  ASSERT_TRUE(WaitFor([] { return RunState != kStopped; }));
  ActivateWindow(WindowConsole);
  SetActiveGadget(GadgetConsoleInput);
  ASSERT_TRUE(WaitFor([] {
    return HasKeyboard(WindowConsole) && GetActiveGadget() == GadgetConsoleInput;
  })) << "the Input box never had the keyboard";

  PressChord({XK_Shift_L, XK_F10});
  PressChord({XK_x});
  EXPECT_TRUE(WaitFor([] { return ConsoleHolds(u"key 120"); }))
      << "the key typed after Shift+F10 never reached the program";
  EXPECT_FALSE(MenuShown()) << "Shift+F10 opened a menu";
  EXPECT_EQ(Paused, 0);
  EXPECT_NE(RunState, kStopped);

  // Esc, the console's own key, goes to the program as before.
  PressChord({XK_Escape});
  EXPECT_TRUE(WaitFor([] { return ConsoleHolds(u"key 27"); })) << "Esc after Shift+F10 was lost";
}

} // namespace
} // namespace tav

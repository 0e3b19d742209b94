// Real keys (XTEST) typed into the code editor of Tavrino running as a process of its own at
// 1920x1080, its timers ticking as for a user: the case fixes reach every line the user
// leaves, however the keys and the editor's ticks interleave.
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/clock.h"
#include "desktop_fixture.h"
#include "editor_window.h"
#include "support/files.h"

namespace tav {
namespace {

// The keys of a character on a US keyboard (Shift first where it needs it).
std::vector<unsigned long> KeysOf(char c) {
  const auto shifted = [](unsigned long key) { return std::vector<unsigned long>{XK_Shift_L, key}; };
  if (std::islower((unsigned char)c) || std::isdigit((unsigned char)c)) return {(unsigned long)c};
  if (std::isupper((unsigned char)c)) return shifted((unsigned long)std::tolower((unsigned char)c));
  switch (c) {
  case ' ': return {XK_space};
  case '=': return {XK_equal};
  case ';': return {XK_semicolon};
  case '\n': return {XK_Return};
  case '%': return shifted(XK_5);
  case '*': return shifted(XK_8);
  case '(': return shifted(XK_9);
  case ')': return shifted(XK_0);
  case '>': return shifted(XK_period);
  case '"': return shifted(XK_apostrophe);
  default: ADD_FAILURE() << "no key for " << c; return {};
  }
}

// The file's first lines without their indentation.
std::vector<std::string> FirstLines(const std::filesystem::path& file, size_t count) {
  std::istringstream in(test::ReadBytes(file));
  std::vector<std::string> lines;
  for (std::string line; lines.size() < count && std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t start = line.find_first_not_of(' ');
    lines.push_back(start == std::string::npos ? std::string() : line.substr(start));
  }
  return lines;
}

// A user types a block line by line, as fast as the keys go (the next line begun before the
// editor's next tick; a use typed as its DIM is first read keeps the caret after it), with auto indent, auto complete and auto close on and off: every line
// left by Enter gets the DIM's case of its variables, whatever the aids write on the new line
// (indentation, LOOP and ENDIF, a closing partner).
TEST(EditorKeysGui, CaseFollowsDimOnALineLeftByEnter) {
  const std::vector<std::string> typed = {"dim Count% = 0", "do", "  count% = count% * 2",
                                          "  if count% > 5 then", "  print (count%); \"n\""};
  const std::vector<std::string> expected = {"DIM Count% = 0", "DO", "Count% = Count% * 2",
                                             "IF Count% > 5 THEN", "PRINT (Count%); \"n\""};
  const std::filesystem::path folder = FreshFolder("tav_case_keys");
  TavrinoOnScreen screen(1920, 1080, folder / "config");
  if (!screen.Ready()) GTEST_SKIP() << "no X screen with a window manager could start";
  const std::string main = std::string(kMainTitle) + " - typed.bas";
  for (int aids = 0; aids < 8; ++aids) {
    std::filesystem::create_directories(folder / "config" / "Tavrino");
    test::WriteBytes(folder / "config" / "Tavrino" / "Tavrino.ini",
                     "[Options]\nAutoIndent = " + std::to_string(aids & 1) +
                         "\nAutoComplete = " + std::to_string((aids >> 1) & 1) +
                         "\nAutoClose = " + std::to_string((aids >> 2) & 1) + "\n");
    const std::filesystem::path program = folder / "typed.bas";
    test::WriteBytes(program, "");
    ASSERT_TRUE(screen.Start({program.string()})) << "aids " << aids;
    // The keys go to the editor: a click where no other window lies over it.
    bool focused = false;
    for (int64_t end = NowMs() + 60000; !focused && NowMs() < end; SleepMs(100)) {
      ActivateTitled(main.c_str(), false);
      int x = 0, y = 0, w = 0, h = 0;
      if (!FrameRectOf(main.c_str(), false, x, y, w, h)) continue;
      for (int py : {y + h / 3, y + h / 2})
        for (int px : {x + w / 4, x + w / 2})
          if (!focused && TopWindowTitleAt(px, py).rfind(main, 0) == 0 && ClickScreen(px, py))
            focused = true;
      for (int64_t wait = NowMs() + 2000;
           focused && !HasInputFocusTitled(main.c_str()) && NowMs() < wait; SleepMs(50)) {
      }
      focused = focused && HasInputFocusTitled(main.c_str());
    }
    ASSERT_TRUE(focused) << "aids " << aids << ": the editor never had the keyboard";
    for (const std::string& line : typed)
      for (char c : line + "\n") ASSERT_TRUE(PressChord(KeysOf(c)));
    // Saved until the editor's ticks have fixed every line left (Ctrl+S again and again).
    std::vector<std::string> got;
    for (int64_t end = NowMs() + kGenerousWaitMs; NowMs() < end; SleepMs(300)) {
      PressChord({XK_Control_L, XK_s});
      got = FirstLines(program, expected.size());
      if (got == expected) break;
    }
    ASSERT_TRUE(screen.Stop()) << "aids " << aids;
    EXPECT_EQ(got, expected) << "aids " << aids;
    if (got != expected) return;
  }
}

} // namespace
} // namespace tav

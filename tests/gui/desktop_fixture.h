// Tavrino on a desktop with a window manager (openbox), in the test process or as a
// process of its own: for the tests of what depends on the window manager (places,
// stacking, the focus, dialogs answered from the keyboard).
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gui_fixture.h"
#include "x11_helpers.h"

namespace tav {

// The main window's title; the main window's title only starts with it once a program
// file is open.
inline constexpr const char* kMainTitle = "Tavrino (Ver 1.2a)";

bool Overlaps(const UiRect& a, const UiRect& b);
// The frame of a shown window on the screen, title bar and borders included; all 0 when
// it is not shown. The main window is found by kMainTitle, every other by its whole title.
UiRect WindowFrame(const char* title);

// GuiTavrinoTest under a window manager of the test's own (none is started when one runs
// already); skipped when none can start.
class DesktopTavrinoTest : public GuiTavrinoTest {
protected:
  void SetUp() override;
  void TearDown() override;
  long Wm = -1;
};

// Tavrino as a process of its own on an X screen of the given size with openbox, its settings
// in the folder config (XDG_CONFIG_HOME): for what holds over restarts and on common screens.
// $DISPLAY names the screen while the object lives.
class TavrinoOnScreen {
public:
  TavrinoOnScreen(int width, int height, const std::filesystem::path& config);
  ~TavrinoOnScreen();
  bool Ready() const { return Xvfb > 0 && Wm > 0; }
  // Starts Tavrino on the settings folder (with the given command-line arguments) and waits
  // for its windows to settle.
  bool Start(const std::vector<std::string>& args = {});
  // Waits until no window of Titles has moved or changed size for a second.
  bool Steady();
  // The frames of the shown windows of Titles, as text by title.
  std::map<std::string, std::string> Places();
  // Closes the main window (as its close box) and waits for the process to end.
  bool Stop();
  // Presses a chord, as a user who watches the menus: Alt with a letter waits until the
  // menu it opens is shown, a key pressed in an open menu until the menu has closed. false
  // when that did not come within a minute.
  bool Keys(const std::vector<unsigned long>& keysyms);
  // The windows Steady and Places look at: the main window, the pop-outs and the console.
  std::vector<std::string> Titles;

private:
  std::string Display, OldDisplay;
  std::filesystem::path Config;
  long Xvfb = -1, Wm = -1;
  pid_t Child = 0;
};

std::string Describe(const UiRect& r);

// Starts args[0] with the arguments after it on the environment as it is now; its standard
// output and error are added to output unless that is empty. Its pid, -1 when it could
// not start.
pid_t SpawnProcess(std::vector<std::string> args, const std::filesystem::path& output = {});
// The process's wait status once it ended within timeoutMs; -1 when it did not (it is
// killed then).
int WaitForExit(pid_t child, int timeoutMs);

} // namespace tav

// Tavrino's dialogs and requesters on a desktop with a window manager (openbox): each lies
// above every window of Tavrino, those kept Always On Top included, and those windows are
// on top again once it closes.
#include <X11/keysym.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "desktop_fixture.h"
#include "shell/program_file.h"

namespace tav {
namespace {

constexpr const char *kMain = kMainTitle;
constexpr const char *kConsole = "Tavrino - Console";
constexpr const char *kPicoDevice = "Tavrino - Pico Device";
constexpr const char *kDisplay = "Tavrino - Display";

// True when the window manager stacks upper above lower (_NET_CLIENT_LIST_STACKING).
bool Above(const char *upper, const char *lower) {
    const int u = StackPlaceOf(upper, upper != kMain), l = StackPlaceOf(lower, lower != kMain);
    return u >= 0 && l >= 0 && u > l;
}

// The window titled exactly title is on the screen, managed by the window manager (the save
// question's title "Tavrino" begins every title of ours).
bool ShownExactly(const char *title) {
    return StackPlaceOf(title, true) >= 0 && WindowFrame(title).Width > 0;
}

// A user who waits for a dialog, checks that it lies above the given windows and that a
// click on its middle reaches it, then answers it with a key (again, should one be lost),
// so the test never hangs on it.
class DialogUser {
public:
    DialogUser(std::string title, std::vector<const char *> under, unsigned long key)
        : Thread([this, title, under, key] {
              const auto waitFor = [](const std::function<bool()> &done, int ms) {
                  for (int64_t end = NowMs() + ms; NowMs() < end; SleepMs(50))
                      if (done())
                          return true;
                  return done();
              };
              const char *name = title.c_str();
              if (!waitFor([name] { return ShownExactly(name); }, kGenerousWaitMs)) {
                  Failure = "\"" + title + "\" never appeared";
                  Finished = true;
                  return;
              }
              for (const char *window : under)
                  if (!waitFor([&] { return Above(name, window); }, kGenerousWaitMs))
                      Failure += "\"" + title + "\" lies under " + window + "; ";
              const UiRect frame = WindowFrame(name);
              const std::string reached =
                  TopWindowTitleAt(frame.X + frame.Width / 2, frame.Y + frame.Height / 2);
              if (reached != title)
                  Failure += "a click on its middle reaches \"" + reached + "\"; ";
              bool closed = false;
              for (int tries = 0; tries < 5 && !closed; ++tries) {
                  if (ActiveWindowTitle() != title)
                      ActivateTitled(name, true);
                  if (waitFor([&] { return ActiveWindowTitle() == title; }, 5000))
                      PressChord({key});
                  closed = waitFor([name] { return StackPlaceOf(name, true) < 0; }, 5000);
              }
              if (!closed)
                  Failure += "it did not close on its key";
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

class DialogStackingGui : public DesktopTavrinoTest {
protected:
    static std::string Answered(DialogUser &user) {
        SettleUntil([&user] { return user.Done(); });
        return user.Join();
    }
    // The windows kept on top lie above a window that is not, once it is the active one.
    static bool OnTopAgain() {
        ActivateTitled(kDisplay, true);
        return WaitFor([] {
            return ActiveWindowTitle() == kDisplay && Above(kConsole, kDisplay) &&
                   Above(kPicoDevice, kDisplay);
        });
    }

    // The Console and the Pico Device window Always On Top (through each window's own box),
    // both over the middle of the screen where the dialogs open; the Display shown.
    static void OnTopOverTheMiddle() {
        ShowConsoleWindowNow(1);
        ShowPicoDeviceWindow(1);
        ShowDisplayWindow(1);
        ASSERT_TRUE(WaitFor([] {
            return OnScreen(WindowConsole) && OnScreen(WindowPicoDevice) &&
                   OnScreen(WindowDisplay);
        }));
        for (int box : {GadgetConsoleOnTop, GadgetPicoDeviceOnTop}) {
            SetGadgetState(box, 1);
            HandleEvent(test::GadgetEvent(box));
        }
        const UiRect screen = MonitorRects().front();
        for (int window : {WindowPicoDevice, WindowConsole})
            ResizeWindow(window, screen.X + (screen.Width - WindowWidth(window)) / 2,
                         screen.Y + (screen.Height - WindowHeight(window)) / 2, UiKeep, UiKeep);
        ASSERT_TRUE(OnTopAgain()) << "Always On Top does not hold to begin with";
    }
};

TEST_F(DialogStackingGui, DialogsLieAboveAlwaysOnTopWindows) {
    ASSERT_NO_FATAL_FAILURE(OnTopOverTheMiddle());
    const std::vector<const char *> onTop{kConsole, kPicoDevice, kMain};

    {
        SCOPED_TRACE("the error dialog of a run");
        DialogUser user("Tavrino - Error", onTop, XK_Return);
        Run(u"PRINT 1 / 0\n");
        EXPECT_EQ(Answered(user), "");
        EXPECT_TRUE(OnTopAgain());
    }
    {
        SCOPED_TRACE("the save question at Exit");
        ProgramModified = 1;
        DialogUser user("Tavrino", onTop, XK_Escape); // Cancel: Tavrino stays
        EXPECT_EQ(HandleEvent(test::MenuEvent(MenuIdExit)), 0);
        EXPECT_EQ(Answered(user), "");
        ProgramModified = 0;
        EXPECT_TRUE(OnTopAgain());
    }
    {
        SCOPED_TRACE("the file requester of File > Open");
        DialogUser user("Open MMBasic program", onTop, XK_Escape);
        Menu(MenuIdOpen);
        EXPECT_EQ(Answered(user), "");
        EXPECT_TRUE(OnTopAgain());
    }
    EXPECT_TRUE(GetWindowStayOnTop(WindowConsole));
    EXPECT_TRUE(GetWindowStayOnTop(WindowPicoDevice));
}

TEST_F(DialogStackingGui, ModulesAutosaveAndCodeAppearanceLieAboveAlwaysOnTopWindows) {
    ASSERT_NO_FATAL_FAILURE(OnTopOverTheMiddle());
    const std::vector<const char *> onTop{kConsole, kPicoDevice, kMain};
    {
        SCOPED_TRACE("Window > Modules..., opened at the mouse");
        CentrePointer();
        DialogUser user("Modules", onTop, XK_Escape);
        Menu(MenuIdModules);
        EXPECT_EQ(Answered(user), "");
        EXPECT_TRUE(WaitFor([] { return !WindowExists(WindowModules); }));
        EXPECT_TRUE(OnTopAgain());
    }
    {
        SCOPED_TRACE("the AUTOSAVE window of the command box");
        DialogUser user("Tavrino - AUTOSAVE", onTop, XK_Escape);
        SetGadgetText(GadgetCommandBox, u"AUTOSAVE");
        PostEvent(test::MenuEvent(MenuIdCommandEnter, WindowCommand));
        EXPECT_EQ(Answered(user), "");
        EXPECT_TRUE(WaitFor([] { return !IsWindowVisible(WindowAutosave); }));
        EXPECT_TRUE(OnTopAgain());
    }
    {
        SCOPED_TRACE("Options > Code Appearance");
        DialogUser user("Tavrino - Code Appearance", onTop, XK_Escape);
        Menu(MenuIdCodeAppearance);
        EXPECT_EQ(Answered(user), "");
        EXPECT_TRUE(OnTopAgain());
    }
    EXPECT_TRUE(GetWindowStayOnTop(WindowConsole));
    EXPECT_TRUE(GetWindowStayOnTop(WindowPicoDevice));
}

} // namespace
} // namespace tav

// The main window's layout as the window manager (openbox) keeps it: Reset Window Layout's
// normal size and place, whatever came before it; its smallest size; a window shown while it
// is minimised; the Pico window's "Hardware:" label.
#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/ini_file.h"
#include "desktop_fixture.h"
#include "shell/main_window.h"
#include "shell/pico_device.h"

namespace tav {
namespace {

constexpr const char *kMain = kMainTitle;

// Waits up to a minute for done, asking every 100 ms (Tavrino runs in its own process).
bool PollFor(const std::function<bool()> &done) {
    for (int64_t end = NowMs() + 60000; NowMs() < end; SleepMs(100))
        if (done())
            return true;
    return done();
}

bool MainActive() {
    return ActiveWindowTitle().rfind(kMain, 0) == 0;
}

// The main window's inner rectangle (menu bar included) as the X server has it.
UiRect MainInner() {
    UiRect r{0, 0, 0, 0};
    WindowRectTitled(kMain, r.X, r.Y, r.Width, r.Height);
    return r;
}

// A settings file with the main window 1150 x 750 at (100, 50), the pop-outs placed beside.
void WriteStartSettings(const std::filesystem::path &config) {
    std::filesystem::create_directories(config / "Tavrino");
    std::ofstream(config / "Tavrino" / "Tavrino.ini")
        << "[Main]\r\nX = 100\r\nY = 50\r\nWidth = 1150\r\nHeight = 750\r\nMaximised = 0\r\n"
           "PicoX = 1300\r\nPicoY = 50\r\nBreakX = 1150\r\nBreakY = 700\r\n";
}

struct MainSettings {
    int64_t X = -2, Y = -2, Width = -2, Height = -2, Maximised = -2;
};

MainSettings ReadMainSettings(const std::filesystem::path &config) {
    MainSettings m;
    IniFile ini;
    if (!ReadIniFile((config / "Tavrino" / "Tavrino.ini").string(), ini))
        return m;
    m.X = ReadIniInteger(ini, u"Main", u"X", -2);
    m.Y = ReadIniInteger(ini, u"Main", u"Y", -2);
    m.Width = ReadIniInteger(ini, u"Main", u"Width", -2);
    m.Height = ReadIniInteger(ini, u"Main", u"Height", -2);
    m.Maximised = ReadIniInteger(ini, u"Main", u"Maximised", -2);
    return m;
}

std::string DescribeSettings(const MainSettings &m) {
    return std::to_string(m.X) + "," + std::to_string(m.Y) + " " + std::to_string(m.Width) + "x" +
           std::to_string(m.Height) + (m.Maximised == 1 ? " maximised" : "");
}

// What the user did before Reset Window Layout.
enum class Before { Nothing, BringPopOutsToFront, MinimiseAndRestore, Move };

const char *Name(Before before) {
    switch (before) {
    case Before::Nothing:
        return "nothing";
    case Before::BringPopOutsToFront:
        return "Ctrl+D";
    case Before::MinimiseAndRestore:
        return "minimise and restore";
    case Before::Move:
        return "a move";
    }
    return "";
}

TEST(WindowLayout, ResetWindowLayoutRestoresTheCentredSize) {
    constexpr int kScreenW = 1920, kScreenH = 1080;
    // The normal place the Part gives on this screen: the frame's corner centres 1000 x 660.
    constexpr int kX = (kScreenW - 1000) / 2, kY = (kScreenH - 660) / 2;
    struct Case {
        Before First;
        bool Unmaximise; // made normal again in the same session, else Tavrino ends maximised
    };
    const Case cases[] = {{Before::Nothing, true},
                          {Before::BringPopOutsToFront, false},
                          {Before::MinimiseAndRestore, false},
                          {Before::Move, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("before the reset: ") + Name(c.First) +
                     (c.Unmaximise ? ", then made normal" : ", then Tavrino ended maximised"));
        const std::filesystem::path config = FreshFolder("tav_gui_reset_size");
        WriteStartSettings(config);
        TavrinoOnScreen tavrino(kScreenW, kScreenH, config);
        if (!tavrino.Ready())
            GTEST_SKIP() << "no screen of our own (Xvfb) or window manager (openbox)";
        ASSERT_TRUE(tavrino.Start());
        const UiRect start = MainInner();
        ASSERT_EQ(start.Width, 1150) << "the settings' size was not taken";
        const int menuBar = start.Height - 750;
        ASSERT_GT(menuBar, 0);

        ActivateTitled(kMain, false);
        ASSERT_TRUE(PollFor(MainActive));
        switch (c.First) {
        case Before::Nothing:
            break;
        case Before::BringPopOutsToFront:
            PressChord({XK_Control_L, XK_d});
            break;
        case Before::MinimiseAndRestore:
            ASSERT_TRUE(MinimiseTitled(kMain, false));
            ASSERT_TRUE(PollFor([] { return IsMinimisedTitled(kMain, false); }));
            ASSERT_TRUE(RestoreTitled(kMain, false));
            ASSERT_TRUE(PollFor([] { return !IsMinimisedTitled(kMain, false); }));
            break;
        case Before::Move: {
            // Dragged by its title bar, as a user moves it.
            const UiRect frame = WindowFrame(kMain);
            const int grabX = frame.X + 200, grabY = frame.Y + 8;
            ASSERT_TRUE(MouseButtonAt(grabX, grabY, true));
            for (int step = 1; step <= 5; ++step) {
                MovePointer(grabX + 12 * step, grabY + 8 * step);
                SleepMs(50);
            }
            ASSERT_TRUE(MouseButtonAt(grabX + 60, grabY + 40, false));
            ASSERT_TRUE(PollFor([&] { return WindowFrame(kMain).X == frame.X + 60; }))
                << "the drag did not move the main window: " << Describe(WindowFrame(kMain));
            break;
        }
        }
        // Window > Reset Window Layout, straight after.
        if (!MainActive()) {
            ActivateTitled(kMain, false);
            ASSERT_TRUE(PollFor(MainActive));
        }
        tavrino.Keys({XK_Alt_L, XK_w});
        tavrino.Keys({XK_r});
        ASSERT_TRUE(PollFor([] { return IsMaximisedTitled(kMain, false); }))
            << "the main window is not maximised";
        ASSERT_TRUE(tavrino.Steady());

        if (c.Unmaximise) {
            // The window manager's own normal place and size for it.
            ASSERT_TRUE(SetMaximisedTitled(kMain, false, false));
            ASSERT_TRUE(PollFor([] { return !IsMaximisedTitled(kMain, false); }));
            ASSERT_TRUE(tavrino.Steady());
            const UiRect frame = WindowFrame(kMain), inner = MainInner();
            EXPECT_EQ(frame.X, kX) << Describe(frame);
            EXPECT_EQ(frame.Y, kY) << Describe(frame);
            EXPECT_EQ(inner.Width, 1000) << Describe(inner);
            EXPECT_EQ(inner.Height, 660 + menuBar) << Describe(inner);
        }
        ASSERT_TRUE(tavrino.Stop());
        const MainSettings saved = ReadMainSettings(config);
        const MainSettings want{kX, kY, 1000, 660, c.Unmaximise ? 0 : 1};
        EXPECT_EQ(DescribeSettings(saved), DescribeSettings(want))
            << "the settings written at exit";
        std::filesystem::remove_all(config);
    }
}

// A drawing program that prints, as a game does: its run opens the Console and makes the
// Display grow to its panel (656 x 550).
constexpr const char *kDrawingProgram = "OPTION LCDPANEL ILI9341, LANDSCAPE\n"
                                        "CLS\n"
                                        "PRINT \"Breakout\"\n"
                                        "FOR i = 1 TO 20\n"
                                        "  BOX i * 10, 20, 8, 8, 1, RGB(RED), RGB(RED)\n"
                                        "NEXT i\n"
                                        "DO : PAUSE 50 : LOOP\n";

TEST(WindowLayout, ResetWindowLayoutCentresAConsoleOpenedByAProgram) {
    constexpr const char *kConsole = "Tavrino - Console";
    constexpr const char *kDisplay = "Tavrino - Display";
    const std::filesystem::path config = FreshFolder("tav_gui_reset_console");
    const std::filesystem::path program = config / "breakout.bas";
    std::ofstream(program) << kDrawingProgram;
    TavrinoOnScreen tavrino(1920, 1080, config);
    if (!tavrino.Ready())
        GTEST_SKIP() << "no screen of our own (Xvfb) or window manager (openbox)";
    tavrino.Titles.push_back(kDisplay);
    auto mainKeys = [&](std::vector<std::vector<unsigned long>> chords) {
        ActivateTitled(kMain, false);
        ASSERT_TRUE(PollFor(MainActive));
        for (const auto &chord : chords)
            ASSERT_TRUE(tavrino.Keys(chord)) << "the menu did not open or close";
    };
    for (const bool restored : {false, true}) {
        SCOPED_TRACE(restored ? "the Console restored at start" : "the Console opened by a run");
        if (restored) {
            ASSERT_TRUE(tavrino.Start()); // the last program is opened again
        } else {
            ASSERT_TRUE(tavrino.Start({program.string()}));
            mainKeys({{XK_F5}});
            ASSERT_TRUE(PollFor([&] {
                return CountVisibleWindowsTitled(kConsole) > 0 && WindowFrame(kDisplay).Height > 500;
            })) << "the run did not show the Console and the grown Display";
        }
        ASSERT_TRUE(PollFor([&] {
            return WindowFrame(kConsole).Width > 0 && WindowFrame(kDisplay).Width > 0;
        }));
        ASSERT_TRUE(tavrino.Steady());
        mainKeys({{XK_Alt_L, XK_w}, {XK_r}}); // Window > Reset Window Layout
        ASSERT_TRUE(PollFor([] { return IsMaximisedTitled(kMain, false); }));
        ASSERT_TRUE(tavrino.Steady());

        // The Console over the middle of the maximised main window.
        const UiRect main = WindowFrame(kMain), console = WindowFrame(kConsole);
        EXPECT_NEAR(console.X + console.Width / 2, main.X + main.Width / 2, 2)
            << "Console " << Describe(console) << ", main window " << Describe(main);
        EXPECT_NEAR(console.Y + console.Height / 2, main.Y + main.Height / 2, 40)
            << "Console " << Describe(console) << ", main window " << Describe(main);
        // Each centred window shows its title bar: none hides another.
        for (const char *title : {kConsole, kDisplay}) {
            const UiRect frame = WindowFrame(title);
            int x = 0, y = 0;
            EXPECT_TRUE(PollFor([&] {
                return UncoveredPointIn(title, true, frame.X, frame.Y, frame.Width, 12, x, y);
            })) << title << "'s title bar is hidden at " << Describe(frame);
        }
        ASSERT_TRUE(tavrino.Stop());
    }
    std::filesystem::remove_all(config);
}

// ---------------------------------------------------------------------------------------
// Tavrino in this process, on the test display.

class WindowLayoutGui : public DesktopTavrinoTest {};

TEST_F(WindowLayoutGui, TheMainWindowIsNeverSmallerThan760x480BelowItsMenuBar) {
    ASSERT_TRUE(WaitFor([] { return MainInner().Width > 0; }));
    // Made as small as the window manager lets it be, as a drag of its corner does.
    ASSERT_TRUE(ResizeTitled(kMain, false, 300, 200));
    ASSERT_TRUE(WaitFor([] {
        const UiRect inner = MainInner();
        return inner.Width < 1000 && WindowWidth(WindowMain) == inner.Width;
    })) << Describe(MainInner());
    EXPECT_EQ(WindowWidth(WindowMain), 760);
    EXPECT_EQ(WindowHeight(WindowMain), 480); // below the menu bar: toolbar and status bar too
    // The editor keeps its room above the panels.
    EXPECT_GT(GadgetHeight(GadgetCodeEditor), 0);
}

TEST_F(WindowLayoutGui, AWindowShownWhileTheMainWindowIsMinimisedStaysMinimisedWithIt) {
    ASSERT_TRUE(MinimiseTitled(kMain, false));
    ASSERT_TRUE(WaitFor([] {
        return IsMinimisedTitled(kMain, false) &&
               GetWindowState(WindowMain) == WindowState::Minimized;
    }));
    // A running program opens the Character LCD; the program shows the Pico Device window.
    Run(u"LCD INIT GP10, GP11, GP12, GP13, GP14, GP15\nLCD 1, C16, \"Hello\"\n"
        u"DO : PAUSE 50 : LOOP\n");
    ShowPicoDeviceWindow(1);
    const char *const titles[] = {"Tavrino - Character LCD", "Tavrino - Pico Device"};
    ASSERT_TRUE(WaitFor([&] {
        for (const char *title : titles)
            if (!IsMinimisedTitled(title, true))
                return false;
        return true;
    })) << "a window was shown on its own while the main window was minimised: "
        << "Character LCD " << IsMinimisedTitled(titles[0], true) << ", Pico Device "
        << IsMinimisedTitled(titles[1], true);
    for (const char *title : titles)
        EXPECT_EQ(CountVisibleWindowsTitled(title), 0) << title;
    // Back with the main window.
    ASSERT_TRUE(RestoreTitled(kMain, false));
    EXPECT_TRUE(WaitFor([&] {
        for (const char *title : titles)
            if (CountVisibleWindowsTitled(title) == 0)
                return false;
        return !IsMinimisedTitled(kMain, false);
    })) << "the windows did not come back with the main window";
}

TEST_F(WindowLayoutGui, ThePicoWindowShowsHardwareWithItsColon) {
    ASSERT_TRUE(WaitFor([] { return OnScreen(WindowPicoPicture); }));
    EXPECT_EQ(GetGadgetText(GadgetHardwareLabel), u"Hardware:");
    // The whole text fits the label, and the board button stands clear of it.
    EXPECT_LE(GadgetNeededWidth(GadgetHardwareLabel), GadgetWidth(GadgetHardwareLabel));
    EXPECT_LE(GadgetX(GadgetHardwareLabel) + GadgetWidth(GadgetHardwareLabel),
              GadgetX(GadgetBoardButton));
    EXPECT_LE(GadgetX(GadgetBoardButton) + GadgetWidth(GadgetBoardButton),
              GadgetX(GadgetPictureHint));
    EXPECT_LE(GadgetNeededWidth(GadgetPictureHint), GadgetWidth(GadgetPictureHint));
}

} // namespace
} // namespace tav

// Which modules a program uses, the windows opened when it is loaded, the Modules dialog
// and the Window menu's module items.
#include "started_fixture.h"

#include "core/settings_record.h"
#include "display/display.h"
#include "editor/code_editor.h"
#include "hardware/com_ports.h"
#include "shell/console.h"
#include "shell/menus.h"
#include "shell/module_detect.h"
#include "shell/windows.h"
#include "wifi/network_messages.h"

namespace tav {
namespace {

TEST(ContainsWholeWord, NameCharactersAroundTheWordMakeItPartOfAName) {
    const struct {
        const char16_t *Text;
        const char16_t *Word;
        int Expected;
    } cases[] = {
        {u"IR SEND 1, 2, 3", u"IR", 1},
        {u"A$ = DIR$(\"*\")", u"IR", 0},         // the D before IR
        {u"FOR I = 1 TO 3: PRINT IR", u"IR", 1}, // at the very end
        {u"IRQ = 1", u"IR", 0},
        {u"X.IR = 1", u"IR", 0},         // "." is a name character
        {u"MY_IR = 1: IR(1)", u"IR", 1}, // the second one counts
        {u"BOX 1,2,3,4", u"BOX", 1},
        {u"RBOX 1,2,3,4", u"BOX", 0},
        {u"", u"IR", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ContainsWholeWord(c.Text, c.Word), c.Expected) << TextToUtf8(c.Text);
}

TEST(ScanUsedModules, ProgramWordsMarkTheirModules) {
    auto used = [](const char16_t *program, bool webMite = false) {
        ScanUsedModules(program, webMite);
        Text flags;
        for (int m = 1; m <= ModuleCount; ++m)
            flags += ModuleUsed[m] ? u'1' : u'0';
        return TextToUtf8(flags);
    };
    //                                                       modules 1 to 12
    EXPECT_EQ(used(u"a$ = DIR$(\"*.bas\")\n"), "000000000000");
    EXPECT_EQ(used(u"ir send 1, 2, 3\n"), "000000010000");
    EXPECT_EQ(used(u"Open \"com1:9600\" As #1\n"), "100000000000");
    EXPECT_EQ(used(u"SETPIN GP1, GP0, COM1\n"), "100000000000");
    EXPECT_EQ(used(u"PRINT \"BOX\" ' a CIRCLE in a comment\n"), "000000000000");
    EXPECT_EQ(used(u"Box 1, 2, 3, 4\nOPTION LCDPANEL ILI9341, L\n"), "000000000100");
    EXPECT_EQ(used(u"I2C2 OPEN 100, 100\nSERVO 1, 1, 50\nWS2812 O, GP2, 1, c%()\n"),
              "011100000000");
    EXPECT_EQ(used(u"KEYPAD k, int, 1,2,3,4,5,6,7\nd = DISTANCE(1, 2)\nt = TEMPR(3)\n"),
              "000011100000");
    EXPECT_EQ(used(u"CAMERA OPEN\nx = GPS(LATITUDE)\n"), "000000000011");
    // WiFi only on a WebMite board.
    EXPECT_EQ(used(u"WEB CONNECT\n"), "000000000000");
    EXPECT_EQ(used(u"WEB CONNECT\n", true), "000000001000");
    EXPECT_EQ(used(u"OPTION WIFI \"net\", \"pw\"\n", true), "000000001000");
}

using UsedModules = StartedTavrinoTest;

TEST_F(UsedModules, LoadingAProgramOpensTheConsoleAndOnlyWithTheOptionTheModules) {
    Settings.Program.OpenUsedModulesOnLoad = false;
    ShowConsoleWindow(0);
    OpenProgram("servo.bas", "SERVO 1, 1, 50\r\nPRINT \"moved\"\r\n");
    EXPECT_TRUE(ConsoleShown);
    EXPECT_FALSE(ServosShown);
    EXPECT_EQ(ModuleUsed[ModuleServos], 1);

    Settings.Program.OpenUsedModulesOnLoad = true;
    ShowConsoleWindow(0);
    OpenProgram("servo2.bas", "SERVO 1, 1, 50\r\nOPEN \"COM2:\" AS #2\r\n");
    EXPECT_FALSE(ConsoleShown); // neither prints nor reads keys
    EXPECT_TRUE(ServosShown);
    EXPECT_TRUE(SerialTerminalShown);
    // Shown modules stay in the menus: the menu bar was rebuilt with their items.
    EXPECT_TRUE(HasMenuItem(MenuBarMain, MenuIdWindowServos));
    EXPECT_TRUE(HasMenuItem(MenuBarMain, MenuIdViewSerialTerminal));

    // File > New hides the device windows again.
    Menu(MenuIdNew);
    EXPECT_FALSE(ServosShown);
    EXPECT_FALSE(IsWindowVisible(WindowServos));
    EXPECT_FALSE(SerialTerminalShown);
}

TEST_F(UsedModules, ATypedProgramRunsWithItsWindowsShownAsAnOpenedOneDoes) {
    // No module ticked: no Display entry yet. The program that draws opens the window, and
    // with it the entry the graphics errors name.
    EXPECT_FALSE(HasMenuItem(MenuBarMain, MenuIdViewDisplay));
    Settings.Program.OpenUsedModulesOnLoad = true;
    Menu(MenuIdNew);
    ShowConsoleWindow(0);
    ShowDisplayWindow(0);
    SetEditorText(u"PRINT \"box\"\nBOX 0, 0, 10, 10\n");
    Menu(MenuIdRun);
    EXPECT_TRUE(ConsoleShown);
    EXPECT_TRUE(DisplayWindowShown);
    EXPECT_TRUE(IsWindowVisible(WindowDisplay));
    EXPECT_TRUE(HasMenuItem(MenuBarMain, MenuIdViewDisplay));
    Menu(MenuIdStop);

    // Without the option only the console comes, as on opening a file.
    Settings.Program.OpenUsedModulesOnLoad = false;
    Menu(MenuIdNew);
    ShowConsoleWindow(0);
    SetEditorText(u"SERVO 1, 1, 50\nPRINT 1\n");
    Menu(MenuIdRun);
    EXPECT_TRUE(ConsoleShown);
    EXPECT_FALSE(ServosShown);
}

TEST_F(UsedModules, AButtonTheFocusComesBackToIsNotPressed) {
    ShowWifiSimWindow(1);
    // Clicking the WiFi Sim window gives the focus back to its last button.
    Click(GadgetWifiMessages, EventType::Focus);
    Click(GadgetWifiMessages, EventType::LostFocus);
    EXPECT_FALSE(IsWindowVisible(WindowNetworkMessages));
    Click(GadgetWifiMessages);
    EXPECT_TRUE(IsWindowVisible(WindowNetworkMessages));
}

TEST_F(UsedModules, ModulesDialogListsElevenModulesOffAWebMiteAndAppliesTheBoxes) {
    HeadlessSetMouse(300, 200, false);
    Menu(MenuIdModules);
    ASSERT_TRUE(IsWindowVisible(WindowModules));
    EXPECT_EQ(GetWindowTitle(WindowModules), u"Modules");
    EXPECT_EQ(WindowWidth(WindowModules), 200);
    EXPECT_EQ(WindowHeight(WindowModules), 8 + 22 * 11 + 44);
    EXPECT_EQ(WindowX(WindowModules), 300);
    EXPECT_FALSE(GadgetExists(GadgetModuleBoxBase + ModuleWifiSim));
    EXPECT_EQ(GetGadgetText(GadgetModuleBoxBase + ModuleKeypad), u"Keypad");
    EXPECT_EQ(GadgetY(GadgetModuleBoxBase + ModuleKeypad), 6 + 22 * 4);
    EXPECT_EQ(GadgetY(GadgetModuleBoxBase + ModuleGps), 6 + 22 * 10);
    EXPECT_EQ(GadgetY(GadgetModulesUse), 6 + 22 * 11 + 12);
    EXPECT_EQ(GetGadgetText(GadgetModulesUse), u"USE SELECTED");
    EXPECT_FALSE(HasMenuItem(MenuBarMain, MenuIdWindowKeypad));

    // A click on a box only ticks it; USE SELECTED opens the Keypad window.
    SimulateGadgetClick(GadgetModuleBoxBase + ModuleKeypad);
    Click(GadgetModuleBoxBase + ModuleKeypad);
    EXPECT_TRUE(WindowExists(WindowModules));
    Click(GadgetModulesUse);
    EXPECT_FALSE(WindowExists(WindowModules));
    EXPECT_TRUE(Settings.Program.ModulesTicked[ModuleKeypad]);
    EXPECT_TRUE(KeypadShown);
    EXPECT_TRUE(IsWindowVisible(WindowKeypad));
    EXPECT_TRUE(HasMenuItem(MenuBarMain, MenuIdWindowKeypad));

    // Window > Keypad toggles the window; Esc closes the dialog without changes.
    Menu(MenuIdWindowKeypad);
    EXPECT_FALSE(IsWindowVisible(WindowKeypad));
    Menu(MenuIdWindowKeypad);
    EXPECT_TRUE(IsWindowVisible(WindowKeypad));
    Menu(MenuIdModules);
    SimulateGadgetClick(GadgetModuleBoxBase + ModuleKeypad);
    ASSERT_TRUE(SimulateKeyPress(WindowModules, KeyEscape));
    FlushEvents();
    Menu(MenuIdModulesEsc, WindowModules);
    EXPECT_FALSE(WindowExists(WindowModules));
    EXPECT_TRUE(Settings.Program.ModulesTicked[ModuleKeypad]);
    EXPECT_TRUE(IsWindowVisible(WindowKeypad));
}

} // namespace
} // namespace tav

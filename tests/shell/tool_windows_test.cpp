// The tool windows' fonts, their reset for a new program, Reset Window Layout, the Serial
// Terminal's layout, the Character Map, the Colour Picker and the What works window.
#include "started_fixture.h"

#include <cstdio>

#include "core/clock.h"
#include "core/settings_record.h"
#include "core/text_file.h"
#include "core/word_list.h"
#include "app/main_loop.h"
#include "display/display.h"
#include "hardware/char_lcd.h"
#include "hardware/wii.h"
#include "core/run_state.h"
#include "core/console_state.h"
#include "editor/break_on.h"
#include "editor/code_editor.h"
#include "hardware/com_ports.h"
#include "interpreter/executor.h"
#include "interpreter/program_table.h"
#include "shell/autosave.h"
#include "shell/char_map.h"
#include "shell/colour_picker.h"
#include "shell/console.h"
#include "shell/status_bar.h"
#include "shell/tool_windows.h"
#include "shell/what_works.h"
#include "shell/menus.h"
#include "shell/windows.h"

namespace tav {
namespace {

using ToolWindows = StartedTavrinoTest;

// Main-loop passes (the window timers' work among them) until done() holds; false when it
// did not within a minute.
bool PassUntil(const std::function<bool()> &done) {
    for (const int64_t end = NowMs() + 60000; !done() && NowMs() < end;)
        MainLoopPass(5);
    return done();
}

bool Visible(int window) { return WindowExists(window) && IsWindowVisible(window); }

// The Character LCD and Wii controller windows that a statement opened: closed by the user
// during the run, the Window menu shows them again, and what the program writes later is
// drawn into the window shown.
TEST_F(ToolWindows, AClosedLcdWindowCanBeShownAgain) {
    Settings.Board.SystemI2cSda = 4;
    Settings.Board.SystemI2cScl = 5;
    CharacterLcd = CharacterLcdState();
    EXPECT_FALSE(HasMenuItem(MenuBarMain, MenuIdWindowCharacterLcd));
    EXPECT_FALSE(HasMenuItem(MenuBarMain, MenuIdWindowWii));
    SetEditorText(u"LCD INIT GP2, GP3, GP6, GP7, GP8, GP9\nLCD 1, 1, \"one\"\nWII NUNCHUCK OPEN\n"
                  u"DO : LOOP UNTIL INKEY$ <> \"\"\nLCD 1, 1, \"two\"\n"
                  u"DO : PAUSE 10 : LOOP UNTIL INKEY$ <> \"\"\nLCD CLOSE\n"
                  u"DO : PAUSE 10 : LOOP\n");
    Menu(MenuIdRun);
    ASSERT_TRUE(PassUntil([] {
        return WiiController.OpenType != kWiiNone && Visible(WindowCharacterLcd) &&
               Visible(WindowWii);
    }));
    PassUntil([] { return CharacterLcd.Dirty == 0; });
    const Image one = GetGadgetImage(GadgetLcdCanvas);
    ASSERT_TRUE(HasMenuItem(MenuBarMain, MenuIdWindowCharacterLcd));
    ASSERT_TRUE(HasMenuItem(MenuBarMain, MenuIdWindowWii));
    EXPECT_TRUE(GetMenuItemState(MenuBarMain, MenuIdWindowCharacterLcd));
    EXPECT_TRUE(GetMenuItemState(MenuBarMain, MenuIdWindowWii));

    // Closed with their close boxes: hidden, unmarked, still listed.
    for (int window : {WindowCharacterLcd, WindowWii})
        HandleEvent(test::CloseEvent(window));
    EXPECT_FALSE(Visible(WindowCharacterLcd));
    EXPECT_FALSE(Visible(WindowWii));
    EXPECT_FALSE(GetMenuItemState(MenuBarMain, MenuIdWindowCharacterLcd));
    EXPECT_FALSE(GetMenuItemState(MenuBarMain, MenuIdWindowWii));
    EXPECT_NE(RunState, kStopped);

    // The Window menu brings them back, marked; the Wii window with its controls.
    Menu(MenuIdWindowCharacterLcd);
    Menu(MenuIdWindowWii);
    EXPECT_TRUE(Visible(WindowCharacterLcd));
    EXPECT_TRUE(Visible(WindowWii));
    EXPECT_TRUE(GetMenuItemState(MenuBarMain, MenuIdWindowCharacterLcd));
    EXPECT_TRUE(GetMenuItemState(MenuBarMain, MenuIdWindowWii));
    EXPECT_EQ(GetGadgetText(GadgetWiiAxisLabelBase), u"JX  128");

    // The program's next LCD statement is drawn into the window shown.
    KeyBuffer += u"k";
    ASSERT_TRUE(PassUntil([] { return CharacterLcd.Lines[0] == u"two" && !CharacterLcd.Dirty; }));
    EXPECT_TRUE(Visible(WindowCharacterLcd));
    EXPECT_NE(GetGadgetImage(GadgetLcdCanvas).Pixels, one.Pixels);

    // Chosen again, the item hides the window; LCD CLOSE takes the item away.
    Menu(MenuIdWindowCharacterLcd);
    EXPECT_FALSE(Visible(WindowCharacterLcd));
    EXPECT_FALSE(GetMenuItemState(MenuBarMain, MenuIdWindowCharacterLcd));
    KeyBuffer += u"k";
    ASSERT_TRUE(PassUntil([] { return !CharacterLcd.Initialised; }));
    EXPECT_FALSE(HasMenuItem(MenuBarMain, MenuIdWindowCharacterLcd));
    EXPECT_TRUE(HasMenuItem(MenuBarMain, MenuIdWindowWii));

    // A new run closes the controller: its item goes too.
    Menu(MenuIdStop);
    SetEditorText(u"PRINT 1\n");
    Menu(MenuIdRun);
    PassUntil([] { return RunState == kStopped; });
    EXPECT_FALSE(HasMenuItem(MenuBarMain, MenuIdWindowWii));
    EXPECT_FALSE(Visible(WindowWii));
}

TEST_F(ToolWindows, ToolFontsTakeSaneValuesAndTheChoiceKeepsOnlyBoldAndItalic) {
    auto &p = Settings.Program;
    p.ToolWindowFontName[1] = u"";
    p.ToolWindowFontSize[1] = 100;
    ApplyToolWindowFont(1);
    EXPECT_EQ(p.ToolWindowFontName[1], u"Consolas");
    EXPECT_EQ(p.ToolWindowFontSize[1], 10);
    EXPECT_TRUE(FontExists(FontSerialTerminal));
    EXPECT_EQ(GetGadgetFont(GadgetSerialLog), FontSerialTerminal);

    // The log's "Font..." button; a cancelled requester changes nothing.
    QueueRequesterAnswer({RequesterKind::Font, true, u""});
    Click(GadgetSerialFont);
    EXPECT_EQ(p.ToolWindowFontSize[1], 10);
    QueueRequesterAnswer({RequesterKind::Font, false, u"DejaVu Sans Mono", 14, FontBold | 4});
    Click(GadgetSerialFont);
    EXPECT_EQ(p.ToolWindowFontName[1], u"DejaVu Sans Mono");
    EXPECT_EQ(p.ToolWindowFontSize[1], 14);
    EXPECT_EQ(p.ToolWindowFontStyle[1], FontBold);

    // "Log Font..." of the I2C Devices window sets font 4 on the bus log.
    QueueRequesterAnswer({RequesterKind::Font, false, u"Courier New", 9, FontItalic});
    Click(GadgetI2cLogFont);
    EXPECT_EQ(p.ToolWindowFontName[2], u"Courier New");
    EXPECT_EQ(p.ToolWindowFontStyle[2], FontItalic);
    EXPECT_EQ(GetGadgetFont(GadgetI2cBusLog), FontI2cBusLog);

    // Indexes without a font of their own ask nothing.
    const size_t asked = HeadlessRequesterLog().size();
    ChooseToolWindowFont(3);
    EXPECT_EQ(HeadlessRequesterLog().size(), asked);
}

TEST_F(ToolWindows, NewProgramClearsConsoleDeviceWindowsAndEveryBreakOnRow) {
    ConsoleWriteLine(u"old output");
    ShowI2cDevicesWindow(1);
    ShowDisplayWindow(1);
    for (int row = 0; row < kBreakRows; ++row)
        SetGadgetText(GadgetBreakTargetBase + row, u"5");
    Menu(MenuIdNew);
    FlushConsoleOutput();
    EXPECT_EQ(ConsoleLineCount(), 0);
    EXPECT_FALSE(I2cDevicesShown);
    EXPECT_FALSE(IsWindowVisible(WindowDisplay));
    for (int row = 0; row < kBreakRows; ++row)
        EXPECT_EQ(GetGadgetText(GadgetBreakTargetBase + row), u"") << row;
    EXPECT_EQ(StatusText(), u"New program");
}

TEST_F(ToolWindows, AutosaveHintCarriesBothNotes) {
    OpenAutosaveWindow(1, 1);
    EXPECT_EQ(GetGadgetText(GadgetAutosaveHint),
              u"Paste or type the program, then Save (F1). Save and Run = F2, Cancel = Esc."
              u"  CRUNCH: comments and blank lines are taken out."
              u"  APPEND: added to the end of the program.");
    EXPECT_EQ(GetActiveGadget(), GadgetAutosaveText);
    FinishAutosave(0);
}

TEST_F(ToolWindows, ResetWindowLayoutMaximisesTheMainWindowAndCentresTheOthers) {
    Settings.Program.ToolWindowX[3] = 5;
    ShowConsoleWindow(1);
    ShowPicoDeviceWindow(1);
    ResizeWindow(WindowMain, 12, 34, 900, 600);
    Menu(MenuIdResetWindowLayout);
    EXPECT_EQ(GetWindowState(WindowMain), WindowState::Maximized);
    // Its normal place: 1000 x 660 centred on the 1920 x 1080 desktop.
    const LayoutSettings &layout = Settings.Layout;
    EXPECT_EQ(layout.MainWindowX, 460);
    EXPECT_EQ(layout.MainWindowY, 210);
    EXPECT_EQ(layout.MainWindowWidth, 1000);
    EXPECT_EQ(layout.MainWindowHeight, 660);

    // The others count with the maximised window: the whole desktop, less its frame.
    const int mainW = 1920 - (WindowOuterWidth(WindowMain) - WindowWidth(WindowMain));
    const int mainH = 1080 - (WindowOuterHeight(WindowMain) - WindowHeight(WindowMain));
    EXPECT_TRUE(IsWindowVisible(WindowPicoPicture));
    EXPECT_TRUE(IsWindowVisible(WindowCommand));
    EXPECT_EQ(WindowX(WindowPicoPicture), mainW - 528 - 30);
    EXPECT_EQ(WindowY(WindowPicoPicture), 90);
    EXPECT_EQ(WindowX(WindowCommand), 30);
    EXPECT_EQ(WindowY(WindowCommand), mainH - WindowHeight(WindowCommand) - 70);
    EXPECT_EQ(WindowWidth(WindowCommand), 712); // as wide as its contents
    EXPECT_EQ(layout.PicoWindowX, WindowX(WindowPicoPicture));
    // The Console in the middle, the hidden Servos window too; the Pico Device window, the
    // second shown, down and right of the Console by its title bar's height.
    for (int window : {WindowConsole, WindowServos}) {
        EXPECT_EQ(WindowX(window), (mainW - WindowWidth(window)) / 2) << window;
        EXPECT_EQ(WindowY(window), (mainH - WindowHeight(window)) / 2) << window;
    }
    const int titleBar = WindowOuterHeight(WindowConsole) - WindowHeight(WindowConsole);
    ASSERT_GT(titleBar, 0);
    EXPECT_EQ(WindowX(WindowPicoDevice), WindowX(WindowConsole) + titleBar);
    EXPECT_EQ(WindowY(WindowPicoDevice), WindowY(WindowConsole) + titleBar);
    EXPECT_EQ(Settings.Program.ToolWindowX[7], WindowX(WindowPicoDevice));
    EXPECT_EQ(Settings.Program.ToolWindowX[3], -1); // hidden: nothing remembered yet
    EXPECT_EQ(layout.SavedCodeSplit, GadgetHeight(GadgetCodeSplitter) * 70 / 100);
    EXPECT_EQ(layout.SavedPanelSplit, GadgetWidth(GadgetPanelSplitter) / 2);
    EXPECT_EQ(layout.CodeWindowX, -1);
    EXPECT_EQ(StatusText(), u"Window layout reset");

    // A desktop smaller than the window: restored at its top left.
    HeadlessSetMonitors({UiRect{100, 50, 800, 600}});
    ResetWindowLayout();
    EXPECT_EQ(layout.MainWindowX, 100);
    EXPECT_EQ(layout.MainWindowY, 50);
}

TEST_F(ToolWindows, SerialTerminalKeepsItsBottomRowAlongTheEdge) {
    ResizeWindow(WindowSerialTerminal, UiKeep, UiKeep, 560, 360);
    LayoutSerialTerminalWindow();
    const struct {
        int Gadget, X, Y;
    } places[] = {{GadgetSerialOnTop, 6, 4},       {GadgetSerialFont, 132, 3},
                  {GadgetSerialLog, 0, 30},        {GadgetSerialPort, 4, 331},
                  {GadgetSerialSendText, 78, 331}, {GadgetSerialAddCr, 354, 334},
                  {GadgetSerialSend, 428, 331},    {GadgetSerialClear, 494, 331}};
    for (const auto &p : places) {
        EXPECT_EQ(GadgetX(p.Gadget), p.X) << p.Gadget;
        EXPECT_EQ(GadgetY(p.Gadget), p.Y) << p.Gadget;
    }
    EXPECT_EQ(GadgetWidth(GadgetSerialLog), 560);
    EXPECT_EQ(GadgetHeight(GadgetSerialLog), 360 - 34 - 30);
    EXPECT_EQ(GadgetX(GadgetSerialSendText) + GadgetWidth(GadgetSerialSendText), 560 - 288);

    Menu(MenuIdViewSerialTerminal);
    EXPECT_TRUE(SerialTerminalShown);
    EXPECT_TRUE(GetMenuItemState(MenuBarMain, MenuIdViewSerialTerminal));
    Click(GadgetSerialSendText, EventType::Focus);
    SimulateCloseRequest(WindowSerialTerminal);
    Pump();
    EXPECT_FALSE(SerialTerminalShown);
    EXPECT_FALSE(IsWindowVisible(WindowSerialTerminal));
}

TEST(CharacterMapLayout, RowsScaleAndPlacesFollowTheFont) {
    const struct {
        int Width, Height, Count;
        int Rows, Scale, Canvas, Window, Info, Buttons;
    } cases[] = {
        {8, 12, 95, 6, 2, 192, 312, 240, 268},
        {16, 24, 95, 6, 1, 192, 312, 240, 268},
        {8, 8, 16, 1, 3, 32, 152, 80, 108},
        {32, 50, 17, 2, 1, 64, 184, 112, 140}, // too big to fit still draws at 1
    };
    for (const auto &c : cases) {
        const CharMapLayout l = CharacterMapLayout(c.Width, c.Height, c.Count);
        EXPECT_EQ(l.Rows, c.Rows);
        EXPECT_EQ(l.Scale, c.Scale);
        EXPECT_EQ(l.CanvasHeight, c.Canvas);
        EXPECT_EQ(l.WindowHeight, c.Window);
        EXPECT_EQ(l.InfoY, c.Info);
        EXPECT_EQ(l.ButtonsY, c.Buttons);
    }
}

TEST_F(ToolWindows, CharacterMapChoosesCopiesAndHintsOutsideTheFontsRange) {
    CharMapFont = 1;
    CharMapCode = 65;
    Menu(MenuIdCharacterMap);
    ASSERT_TRUE(IsWindowVisible(WindowCharacterMap));
    EXPECT_EQ(GetGadgetItemText(GadgetCharMapFont, 0), u"Font 1  (8 x 12)");
    EXPECT_EQ(GetGadgetText(GadgetCharMapInfo),
              u"Character 65    &H41    Chr$(65)    (font 1, 8 x 12)");
    EXPECT_EQ(GetGadgetText(GadgetCharMapButtonBase + 1), u"Copy &&H hex");

    // Font 2: its cells are laid out as the table gives them.
    SetGadgetState(GadgetCharMapFont, 1);
    Click(GadgetCharMapFont, EventType::Change);
    const FontRecord &f2 = BuiltinFonts[2];
    const CharMapLayout l = CharacterMapLayout(f2.width, f2.height, f2.charCount);
    EXPECT_EQ(GadgetHeight(GadgetCharMapCanvas), l.CanvasHeight);
    EXPECT_EQ(GetGadgetImage(GadgetCharMapCanvas).Height, l.CanvasHeight);
    EXPECT_EQ(WindowWidth(WindowCharacterMap), 532);
    EXPECT_EQ(WindowHeight(WindowCharacterMap), l.WindowHeight);
    EXPECT_EQ(GadgetY(GadgetCharMapButtonBase + 2), l.ButtonsY);

    // A click on the third cell of the third row chooses that code; copy it as hex.
    Click(GadgetCharMapCanvas, EventType::LeftButtonDown, 2 * 32 + 5, 2 * 32 + 5);
    const int code = f2.firstChar + 34;
    EXPECT_EQ(CharMapCode, code);
    Click(GadgetCharMapButtonBase + 1);
    char hex[8];
    std::snprintf(hex, sizeof hex, "&H%02X", code);
    EXPECT_EQ(GetClipboardText(), Utf8ToText(hex));
    EXPECT_EQ(StatusText(), u"Copied " + Utf8ToText(hex));
    Click(GadgetCharMapButtonBase + 2);
    EXPECT_EQ(GetClipboardText(), u"Chr$(" + Utf8ToText(std::to_string(code)) + u")");

    // Below the last character, and right of the sixteenth column: nothing.
    Click(GadgetCharMapCanvas, EventType::LeftButtonDown, 5, l.Rows * 32 + 5);
    Click(GadgetCharMapCanvas, EventType::LeftButtonDown, 16 * 32 + 3, 5);
    EXPECT_EQ(CharMapCode, code);

    // A font whose range lacks the code shows the hint with the buttons off.
    int other = 0;
    for (int n = 1; n <= 8 && !other; ++n)
        if (code < BuiltinFonts[n].firstChar ||
            code >= BuiltinFonts[n].firstChar + BuiltinFonts[n].charCount)
            other = n;
    ASSERT_NE(other, 0);
    SetGadgetState(GadgetCharMapFont, other - 1);
    Click(GadgetCharMapFont, EventType::Change);
    const FontRecord &fo = BuiltinFonts[other];
    EXPECT_EQ(GetGadgetText(GadgetCharMapInfo),
              u"Click a character (font " + Utf8ToText(std::to_string(other)) + u": " +
                  Utf8ToText(std::to_string(fo.firstChar)) + u" to " +
                  Utf8ToText(std::to_string(fo.firstChar + fo.charCount - 1)) + u")");
    EXPECT_TRUE(IsGadgetDisabled(GadgetCharMapButtonBase));
    SetGadgetState(GadgetCharMapFont, 1);
    Click(GadgetCharMapFont, EventType::Change);
    EXPECT_FALSE(IsGadgetDisabled(GadgetCharMapButtonBase));
    EXPECT_EQ(CharMapCode, code);
}

TEST_F(ToolWindows, ColourPickerMixesAndCopiesTheThreeForms) {
    EXPECT_EQ(PickerHexText(0, 0, 9), u"&H000009");
    EXPECT_EQ(PickerHexText(255, 255, 255), u"&HFFFFFF");
    PickerRed = 0, PickerGreen = 60, PickerBlue = 0;
    Menu(MenuIdColourPicker);
    ASSERT_TRUE(IsWindowVisible(WindowColourPicker));
    EXPECT_EQ(GetGadgetText(GadgetPickerFieldBase), u"RGB(0, 60, 0)");
    EXPECT_EQ(GetGadgetText(GadgetPickerFieldBase + 1), u"15360");
    EXPECT_EQ(GetGadgetText(GadgetPickerFieldBase + 2), u"&H003C00");
    EXPECT_EQ(GetGadgetText(GadgetPickerGreenLabel), u"G 60");
    EXPECT_EQ(GetGadgetImage(GadgetPickerSwatch).Pixels.at(0), 0x003C00u);

    SetGadgetState(GadgetPickerRed, 255);
    Click(GadgetPickerRed, EventType::Change);
    EXPECT_EQ(GetGadgetText(GadgetPickerFieldBase), u"RGB(255, 60, 0)");
    EXPECT_EQ(GetGadgetText(GadgetPickerRedLabel), u"R 255");

    // Cancelling the colour requester keeps the colour; a choice replaces it.
    QueueRequesterAnswer({RequesterKind::Color, true, u""});
    Click(GadgetPickerPick);
    EXPECT_EQ(PickerRed, 255);
    QueueRequesterAnswer({RequesterKind::Color, false, u"", 0x123456});
    Click(GadgetPickerPick);
    EXPECT_EQ(GetGadgetText(GadgetPickerFieldBase + 2), u"&H123456");
    EXPECT_EQ(GetGadgetState(GadgetPickerBlue), 0x56);

    Click(GadgetPickerCopyBase);
    EXPECT_EQ(GetClipboardText(), u"RGB(18, 52, 86)");
    EXPECT_EQ(StatusText(), u"Copied RGB(18, 52, 86)");
}

TEST_F(ToolWindows, WhatWorksShowsTheGeneratedListsAndIsBuiltAgainAfterClosing) {
    const Text text = BuildWhatWorksText();
    EXPECT_EQ(text.rfind(u"Tavrino (Ver 1.2a)  -  what works and needs testing\r\n", 0), 0u);
    const Text commands =
        u"\r\n\r\nCOMMANDS\r\n" + FormatWordList(SimulatedStatementNames()) + u"\r\nFUNCTIONS\r\n";
    EXPECT_NE(text.find(commands), Text::npos);
    EXPECT_NE(text.find(u"MM.ERRMSG$"), Text::npos);
    EXPECT_NE(text.find(u"    Serial Terminal: COM1 / COM2 opened with OPEN \"COMn:\" AS #n\r\n"),
              Text::npos);
    EXPECT_NE(text.find(u"\r\n\r\nNOT SIMULATED YET\r\n    See commands\\todo.txt"), Text::npos);
    const Text end = u"    PIO, I2C SLAVE, most MATH sub-commands ...)\r\n";
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    // Each section's heading follows one blank line.
    size_t at = 0;
    for (const char16_t *heading :
         {u"LANGUAGE", u"PINS AND THE PICO PICTURE", u"MODULES (View", u"THE SIMULATED PICO",
          u"BOARDS (", u"SOUND", u"GRAPHICS", u"A REAL PICO", u"EDITOR AND DEBUGGING"}) {
        at = text.find(u"\r\n\r\n" + Text(heading), at);
        EXPECT_NE(at, Text::npos) << TextToUtf8(heading);
    }

    Menu(MenuIdWhatWorks);
    ASSERT_TRUE(IsWindowVisible(WindowWhatWorks));
    EXPECT_EQ(GetActiveWindow(), WindowWhatWorks);
    EXPECT_EQ(GetGadgetText(GadgetWhatWorksText), LineEndsToLf(text));
    EXPECT_TRUE(GetTextReadOnly(GadgetWhatWorksText));
    ResizeWindow(WindowWhatWorks, UiKeep, UiKeep, 700, 500);
    Pump();
    EXPECT_EQ(GadgetWidth(GadgetWhatWorksText), 700);
    SimulateCloseRequest(WindowWhatWorks);
    Pump();
    EXPECT_FALSE(WindowExists(WindowWhatWorks));
    Menu(MenuIdWhatWorks);
    EXPECT_TRUE(IsWindowVisible(WindowWhatWorks));
}

} // namespace
} // namespace tav

/*
 * Works out from a program's text which simulated modules it needs and opens their windows.
 * ScanUsedModules sets the ModuleUsed flags, and OpenUsedModuleWindows only reads them, so a scan
 * has to come first; ShowWindowsForRun and DetectAndOpenUsedModules keep that order. The Modules
 * dialog takes its ticks from the program settings instead of the scan, and ToggleModuleWindow
 * acts on a single module whatever the flags say.
 */
#include "shell/module_detect.h"

#include <array>

#include "core/host.h"
#include "core/parse_state.h"
#include "core/settings_record.h"
#include "core/text.h"
#include "editor/code_editor.h"
#include "hardware/hardware.h"
#include "interpreter/program_table.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/windows.h"

namespace tav {

namespace {

// With no hook installed the board counts as not being a WebMite.
int WebMite() {
    return ShellHookTable.IsWebMiteBoard ? ShellHookTable.IsWebMiteBoard() : 0;
}

bool AnyWholeWord(std::u16string_view text, std::initializer_list<std::u16string_view> words) {
    for (std::u16string_view word : words)
        if (ContainsWholeWord(text, word))
            return true;
    return false;
}

bool Contains(std::u16string_view text, std::u16string_view part) {
    return text.find(part) != std::u16string_view::npos;
}

// The program's text without comments, upper-cased; strings blanked unless kept.
Text ProgramWords(std::u16string_view program, bool keepStrings) {
    return UpperText(StripComments(program, keepStrings));
}

// Indexed by module number, so the order must follow the module ids; the empty entry 0 keeps
// module 1 at index 1. The size is fixed by ModuleCount, so a name left out would leave a null
// pointer at the end.
constexpr const char16_t *kModuleNames[ModuleCount + 1] = {u"",
                                                           u"Serial Terminal",
                                                           u"I2C Devices",
                                                           u"Servos",
                                                           u"WS2812 LEDs",
                                                           u"Keypad",
                                                           u"Pulse / Distance",
                                                           u"DS18B20 Temperature",
                                                           u"IR Remote",
                                                           u"WiFi Sim",
                                                           u"Display (LCD panel)",
                                                           u"Camera",
                                                           u"GPS"};

} // namespace

int ContainsWholeWord(std::u16string_view text, std::u16string_view word) {
    // An empty word is found at position 0 of any text, so it could otherwise count as present.
    if (word.empty())
        return 0;
    // A rejected hit does not end the search. In "SERVO1 SERVO" the hit at 0 fails because "1"
    // follows it; the next, at 7, ends with the text and gives 1.
    for (size_t p = text.find(word); p != std::u16string_view::npos; p = text.find(word, p + 1)) {
        const size_t after = p + word.size();
        // Testing p == 0 first keeps text[p - 1] from being read before the start.
        const bool startFree = p == 0 || !IsNameChar(text[p - 1]);
        const bool endFree = after >= text.size() || !IsNameChar(text[after]);
        if (startFree && endFree)
            return 1;
    }
    return 0;
}

void ScanUsedModules(std::u16string_view programText, bool webMite) {
    // Port names usually stand inside strings, so they need the copy that keeps them. The other
    // tests use the blanked copy, so PRINT "SERVO" does not count as using a servo.
    const Text quoted = ProgramWords(programText, true);
    const Text b = ProgramWords(programText, false);
    auto &used = ModuleUsed;
    // Only the opening quote is part of the search, so "COM1:9600" matches as well as "COM1".
    // Flags are assigned, not added to, so a new scan clears what the last program set.
    used[ModuleSerialTerminal] = Contains(quoted, u"\"COM1") || Contains(quoted, u"\"COM2") ||
                                 AnyWholeWord(b, {u"COM1", u"COM2"});
    // I2C2 needs its own entry: the digit after I2C is a name character, so the whole-word test
    // for I2C fails there.
    used[ModuleI2cDevices] = AnyWholeWord(b, {u"I2C", u"I2C2"});
    used[ModuleServos] = ContainsWholeWord(b, u"SERVO");
    used[ModuleWs2812] = ContainsWholeWord(b, u"WS2812");
    used[ModuleKeypad] = ContainsWholeWord(b, u"KEYPAD");
    used[ModulePulseDistance] = AnyWholeWord(b, {u"PULSIN", u"DISTANCE"});
    used[ModuleDs18b20] = ContainsWholeWord(b, u"TEMPR");
    used[ModuleIrRemote] = ContainsWholeWord(b, u"IR");
    used[ModuleCamera] = ContainsWholeWord(b, u"CAMERA");
    used[ModuleGps] = Contains(b, u"GPS(") || Contains(b, u"OPTION GPS");
    used[ModuleDisplay] = AnyWholeWord(b, {u"BLIT", u"DEFINEFONT", u"BOX", u"RBOX", u"CIRCLE",
                                           u"PIXEL", u"TRIANGLE", u"POLYGON", u"TEXT"}) ||
                          Contains(b, u"LCDPANEL");
    used[ModuleWifiSim] = webMite && (ContainsWholeWord(b, u"WEB") || Contains(b, u"WIFI") ||
                                      Contains(b, u"IP ADDRESS"));
}

void DetectUsedModules() {
    ScanUsedModules(EditorGetAllText(), WebMite() != 0);
    if (!MenuExists(MenuBarMain) || MenuBarKey() != ModulesMenuKey)
        BuildMainMenu();
}

void OpenUsedModuleWindows() {
    // Strings are blanked so that a question mark in a message is not taken for the short form of
    // PRINT.
    const Text b = ProgramWords(EditorGetAllText(), false);
    const bool console =
        AnyWholeWord(b, {u"PRINT", u"INPUT", u"INKEY$", u"WAITKEY"}) || Contains(b, u"?");
    // This stands before the settings test, so the console opens even when Open Used Modules On
    // Load is off.
    if (console && !ConsoleShownFlag())
        ShowConsoleWindowNow(1, false); // the keys stay where the user types
    if (!Settings.Program.OpenUsedModulesOnLoad)
        return;
    for (int module = 1; module <= ModuleCount; ++module)
        if (ModuleUsed[module] && !ModuleShown(module))
            ShowModuleWindow(module, 1);
}

void ShowWindowsForRun() {
    if (!GadgetExists(GadgetCodeEditor))
        return;
    DetectUsedModules();
    OpenUsedModuleWindows();
}

void DetectAndOpenUsedModules() {
    // The WiFi Sim window must exist too, whatever the board; ShowWindowsForRun has no such
    // condition.
    if (!GadgetExists(GadgetCodeEditor) || !WindowExists(WindowWifiSim))
        return;
    DetectUsedModules();
    OpenUsedModuleWindows();
}

void OpenModulesDialog() {
    // A dialog already open is built afresh, so its rows fit the current board and its boxes the
    // current settings.
    if (WindowExists(WindowModules))
        CloseWindow(WindowModules);
    const bool webMite = WebMite() != 0;
    const int rows = webMite ? ModuleCount : ModuleCount - 1;
    // Must match the rows made below. With 12 rows h is 272 and the window 316 high; y ends at
    // 270, so the button covers 282 to 306.
    const int h = 8 + 22 * rows;
    if (OpenStyledWindow(WindowModules, 200, h + 44, MouseScreenX(), MouseScreenY()) < 0)
        return;
    const GadgetParent parent(WindowModules);
    int y = 6;
    for (int module = 1; module <= ModuleCount; ++module) {
        if (module == ModuleWifiSim && !webMite)
            continue;
        // The id follows the module number, not the row, so a skipped WiFi Sim leaves a gap in the
        // ids but none on screen.
        const int box = GadgetModuleBoxBase + module;
        CreateGadget(GadgetKind::CheckBox, box, parent, 10, y, 180, 20, kModuleNames[module]);
        SetGadgetState(box, Settings.Program.ModulesTicked[module] ? 1 : 0);
        y += 22;
    }
    // The dividing line: a thin grey picture, as a frame two pixels high draws nothing.
    CreateGadget(GadgetKind::Canvas, GadgetModulesLine, parent, 6, y + 4, 188, 2);
    SetGadgetImage(GadgetModulesLine, MakeImage(188, 2, 0xA0A0A0));
    CreateGadget(GadgetKind::Button, GadgetModulesUse, parent, 10, y + 12, 180, 24,
                 u"USE SELECTED");
    AddKeyboardShortcut(WindowModules, KeyEscape, MenuIdModulesEsc);
    AddKeyboardShortcut(WindowModules, KeyReturn, MenuIdModulesEnter);
    HideWindow(WindowModules, false);
    ActivateWindow(WindowModules);
}

void ToggleModuleWindow(int module, int window) {
    if (ModuleShown(module)) {
        ShowModuleWindow(module, 0);
    } else {
        ShowModuleWindow(module, 1);
        if (WindowExists(window))
            ActivateWindowByNumber(window);
    }
    // Done on both paths, so the menu's check marks follow hiding as well as showing.
    UpdateMenuChecks();
}

} // namespace tav

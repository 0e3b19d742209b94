/*
 * Puts together a long plain text of what the simulator can do and shows it in a read-only window.
 * The command and function lists are fetched from the program's own name lists each time, while
 * the other sections come from a fixed table written by hand. BuildWhatWorksText joins these parts
 * in reading order with CR LF line ends and touches no window. ShowWhatWorks opens the window when
 * there is none, turns the line ends into LF for the text gadget, fills it and brings it to the
 * front.
 */
#include "shell/what_works.h"

#include "core/ids.h"
#include "core/text_file.h"
#include "core/word_list.h"
#include "interpreter/executor.h"
#include "language/operands.h"
#include "platform/ui/ui.h"
#include "shell/windows.h"

namespace tav {

namespace {

// The fixed sections: a heading at the left margin, then its lines with their own indent.
struct Section {
    // Heading and lines are bare pointers to string literals, which live for the whole run, so
    // nothing has to be copied or freed.
    const char16_t *Heading;
    // An initializer_list does not own its items; it only refers to an array made for the braces.
    // That array lasts as long as kFixedSections because the table is initialised in place at
    // namespace scope. A Section filled from braces inside a function must not be kept after that
    // function ends, or its lines would dangle.
    std::initializer_list<const char16_t *> Lines;
};

// Sections and lines appear in the window in the order they have here. Each item between commas is
// one line: string literals that follow each other without a comma are joined by the compiler, so
// a long line may be split in the source, but a forgotten comma silently merges two lines. Items
// carry no line end, as AddLine adds it. Most entries start with 4 spaces and a continuation with
// 8; nothing adds or checks this indent. The texts are not tied to the interpreter, so a changed
// feature needs its line changed by hand.
const Section kFixedSections[] = {
    {u"LANGUAGE",
     {
         u"    IF / ELSEIF / ELSE, SELECT CASE, DO / LOOP, WHILE / WEND, FOR / NEXT, GOTO, GOSUB",
         u"    SUB and FUNCTION with arguments passed by reference (variables, elements, arrays)",
         u"    LOCAL and STATIC variables, CONST, DIM with arrays (1 or 2 dimensions)",
         u"    MID$( ) = , BYTE( ) = and BIT( ) = to change part of a variable, EVAL",
         u"    Long strings in integer arrays: LONGSTRING commands, LMID( ) = and the L functions",
         u"    OPTION EXPLICIT / DEFAULT / BASE, DATA / READ / RESTORE",
         u"    ON ERROR SKIP / IGNORE / ABORT / CLEAR, ON n GOTO / GOSUB",
         u"    EXECUTE command$, CLEAR (all variables), ERASE arrays and variables",
         u"    TYPE ... END TYPE structures (nested, arrays of them, DIM with values), a.b "
         u"members,",
         u"        whole-structure assignment, AS type in SUB / FUNCTION arguments",
         u"    STRUCT COPY / CLEAR / SWAP / SORT / EXTRACT / INSERT / PRINT / SAVE / LOAD and the",
         u"        STRUCT(FIND / SIZEOF / OFFSET / TYPE) function",
         u"    Operators: + - * / \\ MOD ^ << >> AND OR XOR NOT, comparisons, string +",
     }},
    {u"PINS AND THE PICO PICTURE",
     {
         u"    SETPIN DOUT / DIN (PULLUP, PULLDOWN) / AIN / PWM / IR / INTH / INTL / INTB / OFF",
         u"    SETPIN pins for COM1 / COM2, I2C / I2C2 and SPI / SPI2 (blue labels)",
         u"    Click an input's label to change it; drag an analogue input's slider",
         u"    PWM duty shown and the LED dims; SERVO angle shown on the label",
         u"    Pin interrupts with IRETURN, SETTICK timers, PULSE, PORT",
         u"    ADC OPEN / FREQUENCY / START / RUN / CLOSE sample the GP26-GP28 sliders",
         u"    Right-click a pin's LED to choose its colour",
         u"    Options > Pin Hover Tips: rest the mouse on a pin label for its details",
     }},
    {u"MODULES (View and Window menus: a module is listed once the program uses it)",
     {
         u"    Console: PRINT output, INPUT / LINE INPUT answers, keys for INKEY$",
         u"    Serial Terminal: COM1 / COM2 opened with OPEN \"COMn:\" AS #n",
         u"    I2C Devices: DS3231 clock, LM75 sensor, PCF8574 I/O, 24C32 EEPROM, generic;",
         u"        live registers you can change, and a log of the bus traffic",
         u"    Servos: a dial for each SERVO pin",
         u"    WS2812 LEDs: a row of coloured LEDs for each WS2812 string",
         u"    Keypad: click the keys of a 4 x 4 (or 4 x 3) KEYPAD; the interrupt runs",
         u"    Pulse / Distance: sliders for what PULSIN() and DISTANCE() (HC-SR04) read",
         u"    DS18B20 Temperature: a slider for TEMPR() and TEMPR START (or no sensor)",
         u"    WiFi Sim (WebMite): the networks WEB SCAN finds (name, password, signal, channel),",
         u"        Connect / Drop WiFi, IP address, signal strength, latency, packet loss and the",
         u"        time WEB NTP gives; WEB CONNECT / OPTION WIFI check the name and password",
         u"    IR Remote: click a key to send its NEC code to IR dev, key, int;",
         u"        IR SEND is logged and can loop back to the receiver",
         u"    RTC GETTIME / SETTIME / GETREG / SETREG use the DS3231 (added at &H68 if needed)",
         u"    Command box (under the Pico, as wide as it): type a statement or expression, Enter "
         u"runs it",
         u"        (a drop-down of the last 20 commands, kept between sessions), with a 4 x 5 "
         u"table",
         u"        under it: pick a variable in each row to watch its value live, and Break On a",
         u"        Value Change / Increase / Decrease, Equals / > / < Target, Rising / Falling "
         u"Edge to stop on",
         u"        the line that did it (Set Conditional Breakpoints)",
         u"        (a red LED marks the row that stopped it; tick On to use a row, x clears it). "
         u"Pins are in the list too, by the",
         u"        name the program gave them, e.g. BUTTON (pin 21, GP16): break when a button is "
         u"pushed",
         u"    SPI: a simulated MCP3008 ADC",
         u"    Files: drive A: is a Windows folder (Options > Drive A: Folder)",
         u"    Pico Device: the three flash slots, the library and the files on drive A:;",
         u"        From PC / To PC transfers, Reset (with OPTION AUTORUN) and a firmware",
         u"        update in BOOTSEL mode (Copy UF2 File)",
     }},
    {u"THE SIMULATED PICO (the code window is the program memory)",
     {
         u"    NEW, LIST, SAVE / LOAD file$ [, R] [, C], RUN file$ [, cmdline$], CHAIN, EDIT",
         u"    AUTOSAVE [CRUNCH | APPEND]: a window to paste a program into",
         u"    FLASH SAVE / OVERWRITE / LOAD / RUN / CHAIN / LIST / ERASE [ALL] / DISK LOAD",
         u"    LIBRARY SAVE / DELETE / LIST / LOAD / DISK SAVE / DISK LOAD (run before every "
         u"program)",
         u"    XMODEM, YMODEM, ZMODEM SEND / RECEIVE / CRUNCH: a file dialog stands in for the PC",
         u"    UPDATE FIRMWARE, CPU RESTART, CPU SLEEP, OPTION AUTORUN, MM.CMDLINE$",
         u"    VAR SAVE / RESTORE / CLEAR (kept in the flash folder across runs and resets)",
         u"    WATCHDOG [HW] ms / OFF: a reset when it runs out; MM.WATCHDOG, MM.INFO(BOOT)",
     }},
    {u"BOARDS (the Hardware button above the Pico picture, or Simulate > Hardware)",
     {
         u"    The board is shown in the title bar; a WebMite shows the Pico W picture",
         u"    PicoMite and WebMite, each with an RP2040 (Pico / Pico W) or RP2350 (Pico 2 / Pico "
         u"2 W)",
         u"    RP2350: its extra commands are known, MM.INFO(CPUSPEED) is 150000000",
         u"    WebMite: GP23, GP24, GP25 and GP29 belong to the WiFi chip; a pretend network at",
         u"        192.168.1.50 (the WiFi Sim window): WEB CONNECT, WEB NTP (sets the clock), WEB "
         u"SCAN.",
         u"        Web server: WiFi Sim > Web Browser sends GET requests to WEB TCP INTERRUPT; TCP "
         u"READ /",
         u"        SEND / CLOSE and TRANSMIT PAGE ({expressions} filled in) / FILE / CODE answer "
         u"them.",
         u"        WiFi Sim > Messages: a pretend MQTT broker, UDP packets, replies for TCP CLIENT "
         u"REQUEST,",
         u"        and a log to save and replay; JSON$( ), MM.INFO(IP ADDRESS / MAX CONNECTIONS),",
         u"        OPTION WIFI. TCP STREAM, SMTP and REQUEST need Check and Deploy",
     }},
    {u"SOUND",
     {
         u"        PLAY TONE l, r [, ms [, int]], PLAY SOUND 1-4, L/R/B, S/Q/T/W/P/N/U/O, freq [, "
         u"vol],",
         u"        PLAY STOP / PAUSE / RESUME / VOLUME l, r, PLAY WAV / FLAC / MP3 file$ [, int], "
         u"PLAY MODFILE,",
         u"        PLAY LOAD SOUND a%(), MM.INFO(SOUND). Options > Mute Sound",
         u"        PLAY SAMPLE l%(), r%(), freq, attack, decay, sustain, release [, ...] and PLAY "
         u"RELEASE;",
         u"        PLAY MIDIFILE, a folder of WAV / FLAC / MP3 / MIDI files with PLAY NEXT / "
         u"PREVIOUS;",
         u"        PLAY MODSAMPLE; PLAY TTS (Windows speech); PLAY MIDI / MIDI CMD / NOTE ON / "
         u"NOTE OFF",
         u"        (Windows' MIDI synth); PLAY HALT / CONTINUE",
     }},
    {u"GRAPHICS",
     {
         u"    View > Display: the panel from OPTION LCDPANEL or chosen there. CLS, PIXEL, LINE, "
         u"BOX, RBOX,",
         u"        CIRCLE, TRIANGLE, POLYGON, COLOUR, FONT, TEXT, RGB( ), MM.HRES / MM.VRES",
         u"    Step 2: LOAD BMP / JPG / PNG, SAVE IMAGE, BLIT (and READ / WRITE / CLOSE), "
         u"DEFINEFONT",
         u"    Step 3: FRAMEBUFFER CREATE / LAYER / WRITE / COPY / MERGE / CLOSE, SPRITE (READ, "
         u"LOADBMP,",
         u"        LOADPNG, LOADARRAY, SHOW, HIDE, MOVE, SCROLL, collisions ...), SPRITE( ), "
         u"PIXEL( ), ARC,",
         u"        TEXT ... \"V\", BACKLIGHT, GUI BITMAP / TEST / INTERRUPT, TOUCH(X / Y) (the "
         u"mouse on the Display)",
     }},
    {u"A REAL PICO",
     {
         u"    Simulate > Check and Deploy (F2): checks the board and the program, then sends it",
         u"        over USB serial (XMODEM or AUTOSAVE), reads it back to compare, and can RUN it;",
         u"        commands Tavrino can't run yet don't stop a deploy",
         u"    Console > Monitor real-world device: a terminal on the real Pico (ticked after a "
         u"RUN)",
     }},
    {u"EDITOR AND DEBUGGING",
     {
         u"    Syntax colouring, check before running (Ctrl+F7), error pop-ups",
         u"    Reserved words in blue capitals; typed keywords become capitals (Options menu)",
         u"    Breakpoints (not on blank or comment lines), Pause, Break / Continue, Stop, Step,",
         u"        Step Over, Step Into, Trace",
         u"    TRACE ON / OFF prints [line] numbers in the console; TRACE LIST n",
         u"    Breakpoints and stepping also work inside a FUNCTION used in an expression",
         u"    Edit while paused, reload when changed on disk",
         u"    Find / Replace (Ctrl+F): history lists, case, whole words, inside a selection,",
         u"        skip comments or strings, AutoWrap; F3 / Shift+F3 find again",
         u"    Variables and Pins In Use lists, filled in before the program starts",
     }},
};

// Appends to text in place. The string_view lets literals and table pointers be passed without
// building a Text first; an empty line gives just the line end, which is how the blank lines
// between sections are made.
void AddLine(Text &text, std::u16string_view line) {
    text += line;
    // CR LF is used throughout the built text, and ShowWhatWorks converts it in one go. A caller
    // that needs the text with LF must convert it likewise.
    text += u"\r\n";
}

} // namespace

// Depends on no window or gadget, so it can be called at any time to get the text alone. The
// result is built afresh on each call and belongs to the caller.
Text BuildWhatWorksText() {
    Text text;
    AddLine(text, u"Tavrino (Ver 1.2a)  -  what works and needs testing");
    AddLine(text, u"Everything here runs in Tavrino but has only been tried by its author.");
    AddLine(text, u"Please try it with your own programs and report anything that behaves");
    AddLine(text, u"differently from a real PicoMite.");
    AddLine(text, u"");
    AddLine(text, u"COMMANDS");
    // Appended without AddLine, so the line breaks within the list are those FormatWordList puts
    // there. Taking the names from SimulatedStatementNames means that a command added to that list
    // shows up here without an edit.
    text += FormatWordList(SimulatedStatementNames());
    AddLine(text, u"");
    AddLine(text, u"FUNCTIONS");
    // The names are one text parted by bars, so the two extra ones are joined on with a bar in
    // front: "ABS|ACOS" would become "ABS|ACOS|MM.ERRNO|MM.ERRMSG$". The addition is made to this
    // call's result and reaches only this text.
    text += FormatWordList(BuiltinFunctionNames() + u"|MM.ERRNO|MM.ERRMSG$");
    AddLine(text, u"");
    // Each section gives its heading, its lines and one blank line: the pins section with 8 lines
    // takes 10 lines of the text. The blank line also follows the last section, which sets off the
    // closing part below.
    for (const Section &section : kFixedSections) {
        AddLine(text, section.Heading);
        for (const char16_t *line : section.Lines)
            AddLine(text, line);
        AddLine(text, u"");
    }
    AddLine(text, u"NOT SIMULATED YET");
    AddLine(text, u"    See commands\\todo.txt for the full list (graphics and displays, sound,");
    AddLine(text, u"    PIO, I2C SLAVE, most MATH sub-commands ...)");
    return text;
}

// Can be called again while the window exists: it is then not opened a second time, only refilled,
// shown and activated.
void ShowWhatWorks() {
    // The order of the two tests matters: opening is tried only when there is no window, and a
    // negative result means it failed, so the gadget is not created without a window to hold it.
    if (!WindowExists(WindowWhatWorks) && OpenStyledWindow(WindowWhatWorks) >= 0) {
        // Made once, together with its window, and sized to the window as it is at that moment. It
        // is read-only because the text is only for reading, and it wraps words because many lines
        // are long.
        CreateGadget(GadgetKind::TextEditor, GadgetWhatWorksText, GadgetParent(WindowWhatWorks), 0,
                     0, WindowWidth(WindowWhatWorks), WindowHeight(WindowWhatWorks), {},
                     GadgetReadOnly | GadgetWordWrap);
        // The console font is optional here: when it has not been created, the gadget keeps the
        // font it has.
        if (FontExists(FontConsole))
            SetGadgetFont(GadgetWhatWorksText, FontConsole);
    }
    // Asked again because the opening above may have failed. Then there is no gadget to fill and
    // the command ends without a message.
    if (!WindowExists(WindowWhatWorks))
        return;
    // The text gadget holds its lines joined with LF.
    SetGadgetText(GadgetWhatWorksText, LineEndsToLf(BuildWhatWorksText()));
    // The window is unhidden only after the text is set, so it appears already filled. The call is
    // also needed for a window that exists but is hidden, since activating alone is not relied on
    // to show it.
    HideWindow(WindowWhatWorks, false);
    ActivateWindow(WindowWhatWorks);
}

} // namespace tav

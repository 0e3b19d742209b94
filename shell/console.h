// The console window (window 1): the simulated board's serial console. Everything a
// program prints goes through the writers below; the input box gives the program its
// keys, its INPUT answers, or (in monitor mode) a real board's keys.
//
// The console keeps its lines itself (the model below) and writes them to the output
// gadget 18 in batches: a program printing thousands of lines in one slice costs one
// widget update, not thousands. FlushConsoleOutput() brings the gadget up to date; the
// main loop calls it after every pass and HandleEvent before every event, so what the
// user sees is the same as if every line had been written at once. Code that reads
// gadget 18 directly, or waits for the user in a loop of its own (the message dialog,
// requesters), calls FlushConsoleOutput() first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/console_state.h"
#include "core/text.h"

namespace tav {

constexpr int kConsoleMaxLines = 2000;     // the output keeps at most this many lines
// While text is selected nothing is trimmed, but never past this many lines, so a
// program printing forever under a selection cannot use up memory.
constexpr int kConsoleHardMaxLines = 20000;
// Lines held while the user drags a selection: the oldest go beyond this many.
constexpr int kConsoleMaxHeldLines = kConsoleMaxLines;

// ConsoleState (globals that live for the whole run; those the engine writes are in
// core/console_state.h).
inline int ConsoleShown = 0;
inline std::vector<Text> HeldConsoleLines; // held while the user drags in the output
// Options (settings group Console).
inline int ConsoleOnTop = 0;
inline int ConsoleWordWrap = 1;
inline int ConsoleTextColour = 58880; // Windows colour value: red + 256 green + 65536 blue
inline int ConsoleBackColour = 0;
inline Text ConsoleFontName = u"Consolas";
inline int ConsoleFontSize = 10;
inline int ConsoleFontStyle = 0; // 256 bold, 512 italic

// Writers. Each takes one line without its line end.
void ConsoleWriteLine(const Text& text);  // a new line (held while the user drags)
void ConsoleAppendLine(const Text& text); // a new line at once, trimming to 2000
void ConsolePrintLine(const Text& text);  // the end of a PRINT line (PRINT @ aware)
void ConsoleWriteNow(const Text& text);   // pending PRINT text, then text, at once
void SetConsoleCursorLine(int n);         // PRINT @ row n (cut to 1999)
void ClearConsole();                      // output, pending text and status field 1
void FlushHeldConsoleLines();             // timer 1: held lines once the drag ended

// The lines as the console holds them (gadget 18 shows the same after a flush).
int ConsoleLineCount();
Text ConsoleLineText(int index); // "" when out of range
void ReplaceConsoleLine(int index, const Text& text); // nothing when out of range
Text ConsoleAllText();           // lines joined with LF
std::vector<Text> ConsoleLines();

// Writes the lines not yet shown to gadget 18 (and status field 1). Cheap when
// nothing changed.
void FlushConsoleOutput();

// Selection of the output: 1 when text is selected (start below end).
int ConsoleSelection(int64_t* start = nullptr, int64_t* end = nullptr);

void CopyConsoleToClipboard();
void CopyConsoleSelection();
void SaveConsoleText();
// The text SaveConsoleText writes: the output (plus pending output) with CR LF ends.
std::string ConsoleSaveText();

// activate false shows it without taking the keyboard from the window that has it (a
// console opened by a command-box line, a run or a statement).
void ShowConsoleWindow(int show, bool activate = true);
void ApplyConsoleOnTop();
void ApplyConsoleWordWrap();
void ApplyConsoleColours();
void ChooseConsoleColours(int id); // pop-up menu 4: ids 216 to 221
void ApplyConsoleFont();
void ChooseConsoleFont();
void LayoutConsoleWindow();
// Timer 1: while the focus is in the output and a program runs (or a real board is
// monitored), with no selection and the left button up, the focus goes to the input
// box so that typing reaches the program.
void ApplyConsoleFocusRule(bool programOrMonitorActive);

// Input row (label 22 and box 23).
void SetConsoleInputLabel(const Text& label); // "Input:", or "Send:" in monitor mode
void EnableConsoleInput(bool enable);         // also empties the box when enabling
Text ConsoleInputText();
void SetConsoleInputText(const Text& text);

// Everything back to the start state (no lines, options at their defaults); tests.
void ResetConsoleState();

} // namespace tav
